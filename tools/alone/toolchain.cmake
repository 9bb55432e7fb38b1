# Writes the alone checks' toolchain stamp, OUT: the compiler's version and
# the versions of the Debian packages whose headers the build reads: those
# tools/deps.sh installs, the C++ library's and Boost's. A step checked with
# another stamp is checked again. The C library's and the kernel's headers
# are left out: their security updates come often, and no source of ours
# compiles alone or not by them. Run at every build, since an upgraded
# package changes the stamp without a new configuration; the file is
# rewritten only when it changes.
#   cmake -DOUT=stamp -DCOMPILER=c++ -DDEPS=tools/deps.sh -P toolchain.cmake
execute_process(COMMAND ${COMPILER} --version OUTPUT_VARIABLE _compiler ERROR_QUIET)
file(READ ${DEPS} _deps)
set(_packages libstdc++-12-dev libboost1.74-dev)
string(REGEX MATCHALL "ORVALEN_[A-Z]+_PACKAGES=\\(([^)]*)\\)" _lists "${_deps}")
foreach(_list ${_lists})
  string(REGEX REPLACE "^[^(]*\\(|\\)$" "" _list "${_list}")
  string(REGEX MATCHALL "[a-z0-9][a-z0-9.+-]*-dev" _names "${_list}")
  list(APPEND _packages ${_names})
endforeach()
list(SORT _packages)
list(REMOVE_DUPLICATES _packages)
execute_process(COMMAND dpkg-query -W -f=\${Package}=\${Version}\\n ${_packages}
  OUTPUT_VARIABLE _versions ERROR_QUIET)
set(_stamp "${_compiler}${_versions}")
set(_before "")
if(EXISTS ${OUT})
  file(READ ${OUT} _before)
endif()
if(NOT _stamp STREQUAL _before)
  file(WRITE ${OUT} "${_stamp}")
endif()
