# Installs the Debian packages the project needs when any is missing.
# Sourced by ./play and ./test.

ORVALEN_BUILD_PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache lld
  libogre-1.12-dev libois-dev libsqlite3-dev sqlite3 libtinyxml-dev libpugixml-dev
  libboost-serialization-dev libboost-program-options-dev libboost-thread-dev
  libboost-random-dev libcurl4-openssl-dev libx11-dev libopenal-dev libsndfile1-dev libfreetype-dev xdg-utils
  fonts-dejavu-core
)
ORVALEN_TEST_PACKAGES=(
  libgtest-dev libgmock-dev libbenchmark-dev xvfb xdotool x11-utils python3 clang-format-14
)

orvalen_install_packages() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# How many jobs the build and the tests run at once: the machine's cores, or
# ORVALEN_JOBS when it is set (several checkouts building on one machine).
orvalen_jobs() {
  if [ -n "${ORVALEN_JOBS:-}" ]; then
    echo "$ORVALEN_JOBS"
  else
    nproc 2>/dev/null || echo 2
  fi
}
