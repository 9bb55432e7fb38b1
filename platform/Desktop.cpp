#include "platform/Desktop.h"
#include "platform/CrashReporter.h"

#include "qor/QorLog.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <dirent.h>
#include <dlfcn.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <future>
#include <iterator>
#include <system_error>

namespace Desktop
{

const char* const kLocalUserFolder = "../../user/";
const char* const kWindowIconFile = "icons/orvalen.tga";

namespace
{

const char* const kGameFolderName = "Orvalen";
const char* const kMessageTitle = "Exception!";
const char* const kOpenProgram = "xdg-open";
const int kBigIconSize = 48;
const int kSmallIconSize = 16;

// ---------------------------------------------------------------------------
// Folders

/// The absolute path a variable holds, or empty (relative paths don't count).
std::string absolutePathFromEnv(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || value[0] != '/')
        return std::string();
    std::string path(value);
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

/** Creates the folder and every missing parent, from the top down; true
    when it exists afterwards. At the first level that can't be made it
    stops, says which and why in `failure` and removes the levels it made.
    A level longer than the system takes fails whatever is made above it,
    so such a path (a very long $XDG_DATA_HOME) is refused before anything
    is made. */
bool createDirectoryPath(const std::string& path, mode_t mode, FolderFailure& failure)
{
    if (isDirectory(path))
        return true;
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    std::vector<std::string> levels;
    std::string::size_type end = 0;
    do
    {
        const std::string::size_type start = end;
        end = trimmed.find('/', end + 1);
        const std::string level = trimmed.substr(0, end);
        if (level.empty() || level.back() == '/') // the root, or a doubled "/"
            continue;
        const std::string::size_type name = level.size() - (start == 0 && level[0] != '/' ? 0 : start + 1);
        if (level.size() >= PATH_MAX || name > NAME_MAX)
        {
            failure.folder = level;
            failure.reason = std::strerror(ENAMETOOLONG);
            return false;
        }
        levels.push_back(level);
    } while (end != std::string::npos);

    std::vector<std::string> made;
    for (const std::string& level : levels)
    {
        if (::mkdir(level.c_str(), mode) == 0)
        {
            made.push_back(level);
            continue;
        }
        const int code = errno;
        if (code == EEXIST && isDirectory(level))
            continue;
        failure.folder = level;
        failure.reason = std::strerror(code == EEXIST ? ENOTDIR : code);
        for (auto undone = made.rbegin(); undone != made.rend(); ++undone)
            ::rmdir(undone->c_str());
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// The X display

/// Whether display() has opened (or failed to open) the connection.
bool sDisplayTried = false;

/// The connection openDisplayAhead is opening, taken by display().
std::future<Display*>& displayAhead()
{
    static std::future<Display*> sAhead;
    return sAhead;
}

/// The cursor that stands for a hidden one, made once for the game's connection.
Cursor sEmptyCursor = 0;

/// Makes the empty cursor on the connection: a 1 x 1 cursor of no pixel.
void makeEmptyCursor(Display* dpy)
{
    static const char kEmptyBits[1] = {0};
    const Pixmap empty = XCreateBitmapFromData(dpy, DefaultRootWindow(dpy), kEmptyBits, 1, 1);
    if (!empty)
        return;
    XColor black;
    std::memset(&black, 0, sizeof(black));
    sEmptyCursor = XCreatePixmapCursor(dpy, empty, empty, &black, &black, 0, 0);
    XFreePixmap(dpy, empty);
}

/** The game's own connection to the display, opened on first use (or
    ahead) and kept for the life of the process: cursor confinement lasts
    only as long as the connection that made it. Null when there is no display. */
Display* display()
{
    static Display* sDisplay = nullptr;
    if (!sDisplayTried)
    {
        sDisplayTried = true;
        std::future<Display*>& ahead = displayAhead();
        sDisplay = ahead.valid() ? ahead.get() : XOpenDisplay(nullptr);
    }
    return sDisplay;
}

/// The window the error handler watches, and whether an error said it is gone.
Window sWatchedWindow = 0;
bool sWatchedWindowLost = false;

int logDisplayError(Display* dpy, XErrorEvent* error)
{
    char text[256] = "";
    XGetErrorText(dpy, error->error_code, text, sizeof(text));
    char resource[32] = "";
    std::snprintf(resource, sizeof(resource), "0x%lx", static_cast<unsigned long>(error->resourceid));
    QOR::logMessage("Desktop",
                    std::string("X error: ") + text + ", request " +
                        std::to_string(static_cast<int>(error->request_code)) + "." +
                        std::to_string(static_cast<int>(error->minor_code)) + ", resource " + resource,
                    QOR::LL_WARNING);
    const bool noSuchWindow = error->error_code == BadWindow || error->error_code == BadDrawable;
    if (noSuchWindow && sWatchedWindow != 0 && error->resourceid == sWatchedWindow)
        sWatchedWindowLost = true;
    return 0;
}

/** Xlib ends the process with code 1 when this returns, and the connection
    can't be used any more: another program killed it, and the window with
    it. The game ends as when its window is closed, with code 0, only
    without unwinding its objects. */
int endOnLostDisplay(Display*)
{
    QOR::logMessage("Desktop", "X error: the connection to the display was lost", QOR::LL_SYSTEM);
    exitApplication();
}

/** Swallows X errors while it lives, so that a stale or foreign window id
    fails quietly instead of ending the process. */
class XErrorTrap
{
public:
    explicit XErrorTrap(Display* dpy) : mpDisplay(dpy)
    {
        XSync(mpDisplay, False);
        mPrevious = XSetErrorHandler(&XErrorTrap::onError);
    }
    ~XErrorTrap()
    {
        XSync(mpDisplay, False);
        XSetErrorHandler(mPrevious);
    }

private:
    static int onError(Display*, XErrorEvent*) { return 0; }

    Display* mpDisplay;      ///< the connection watched
    XErrorHandler mPrevious; ///< handler restored at the end
};

/// A window's area on the screen.
struct ScreenRect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

bool clientRectOnScreen(Display* dpy, Window window, ScreenRect& rect)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(dpy, window, &attributes))
        return false;
    Window child = 0;
    if (!XTranslateCoordinates(dpy, window, attributes.root, 0, 0, &rect.x, &rect.y, &child))
        return false;
    rect.width = attributes.width;
    rect.height = attributes.height;
    return rect.width > 0 && rect.height > 0;
}

// ---------------------------------------------------------------------------
// Pointer barriers of the XFixes extension, loaded when the system has it

typedef XID PointerBarrier;
const int kBarrierPositiveX = 1 << 0;
const int kBarrierPositiveY = 1 << 1;
const int kBarrierNegativeX = 1 << 2;
const int kBarrierNegativeY = 1 << 3;
const int kBarrierCount = 4;
const int kBarrierMinMajorVersion = 5;

/** The few XFixes calls the confinement needs. Loaded at run time so that
    a system without the library still runs the game, only unconfined. */
class PointerBarriers
{
public:
    static PointerBarriers& get()
    {
        static PointerBarriers sBarriers;
        return sBarriers;
    }

    bool available(Display* dpy)
    {
        if (!mpCreate || !mpDestroy || !mpQueryExtension || !mpQueryVersion)
            return false;
        int eventBase = 0;
        int errorBase = 0;
        int major = kBarrierMinMajorVersion;
        int minor = 0;
        return mpQueryExtension(dpy, &eventBase, &errorBase) && mpQueryVersion(dpy, &major, &minor) &&
               major >= kBarrierMinMajorVersion;
    }

    /// Replaces the current barriers by four around the rectangle.
    void confine(Display* dpy, const ScreenRect& rect)
    {
        release(dpy);
        const Window root = DefaultRootWindow(dpy);
        const int x1 = rect.x;
        const int y1 = rect.y;
        const int x2 = rect.x + rect.width;
        const int y2 = rect.y + rect.height;
        // Each barrier lets the cursor cross only inwards.
        mBarriers[0] = mpCreate(dpy, root, x1, y1, x1, y2, kBarrierPositiveX, 0, nullptr);
        mBarriers[1] = mpCreate(dpy, root, x2, y1, x2, y2, kBarrierNegativeX, 0, nullptr);
        mBarriers[2] = mpCreate(dpy, root, x1, y1, x2, y1, kBarrierPositiveY, 0, nullptr);
        mBarriers[3] = mpCreate(dpy, root, x1, y2, x2, y2, kBarrierNegativeY, 0, nullptr);
    }

    void release(Display* dpy)
    {
        for (PointerBarrier& barrier : mBarriers)
        {
            if (barrier)
                mpDestroy(dpy, barrier);
            barrier = 0;
        }
    }

private:
    typedef PointerBarrier (*CreateFn)(Display*, Window, int, int, int, int, int, int, int*);
    typedef void (*DestroyFn)(Display*, PointerBarrier);
    typedef Bool (*QueryExtensionFn)(Display*, int*, int*);
    typedef Status (*QueryVersionFn)(Display*, int*, int*);

    PointerBarriers()
    {
        // Kept loaded for the life of the process.
        void* library = dlopen("libXfixes.so.3", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return;
        mpCreate = reinterpret_cast<CreateFn>(dlsym(library, "XFixesCreatePointerBarrier"));
        mpDestroy = reinterpret_cast<DestroyFn>(dlsym(library, "XFixesDestroyPointerBarrier"));
        mpQueryExtension = reinterpret_cast<QueryExtensionFn>(dlsym(library, "XFixesQueryExtension"));
        mpQueryVersion = reinterpret_cast<QueryVersionFn>(dlsym(library, "XFixesQueryVersion"));
    }

    CreateFn mpCreate = nullptr;                  ///< XFixesCreatePointerBarrier
    DestroyFn mpDestroy = nullptr;                ///< XFixesDestroyPointerBarrier
    QueryExtensionFn mpQueryExtension = nullptr;  ///< XFixesQueryExtension
    QueryVersionFn mpQueryVersion = nullptr;      ///< XFixesQueryVersion
    PointerBarrier mBarriers[kBarrierCount] = {}; ///< the barriers in place, 0 where none
};

// ---------------------------------------------------------------------------
// The icon

const size_t kTgaHeaderSize = 18;
const unsigned char kTgaTrueColour = 2;
const unsigned char kTgaTopLeftOrigin = 0x20;
const unsigned char kTgaRightToLeft = 0x10;

/// An image as 0xAARRGGBB pixels, rows top to bottom.
struct ArgbImage
{
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

/** Reads an uncompressed 24- or 32-bit TGA file; false for anything else,
    including a file shorter than its header promises. */
bool readTga(const std::string& file, ArgbImage& image)
{
    std::ifstream in(file.c_str(), std::ios::in | std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < kTgaHeaderSize || bytes[1] != 0 || bytes[2] != kTgaTrueColour)
        return false;
    const int width = bytes[12] | (bytes[13] << 8);
    const int height = bytes[14] | (bytes[15] << 8);
    const int pixelBytes = bytes[16] / 8;
    const unsigned char descriptor = bytes[17];
    const size_t start = kTgaHeaderSize + bytes[0];
    if ((pixelBytes != 3 && pixelBytes != 4) || width == 0 || height == 0 ||
        bytes.size() <
            start + static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(pixelBytes))
        return false;

    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    for (int row = 0; row < height; ++row)
    {
        const int y = (descriptor & kTgaTopLeftOrigin) ? row : height - 1 - row;
        for (int column = 0; column < width; ++column)
        {
            const int x = (descriptor & kTgaRightToLeft) ? width - 1 - column : column;
            const unsigned char* p =
                &bytes[start + (static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(column)) *
                                   static_cast<size_t>(pixelBytes)];
            const uint32_t alpha = pixelBytes == 4 ? p[3] : 0xff;
            image.pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                (alpha << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | uint32_t(p[0]);
        }
    }
    return true;
}

/// Appends the image scaled to size x size (each pixel the mean of the
/// source pixels it covers) in the _NET_WM_ICON layout: width, height, rows.
void appendIcon(const ArgbImage& image, int size, std::vector<unsigned long>& data)
{
    data.push_back(static_cast<unsigned long>(size));
    data.push_back(static_cast<unsigned long>(size));
    for (int y = 0; y < size; ++y)
    {
        const int y0 = y * image.height / size;
        const int y1 = std::max(y0 + 1, (y + 1) * image.height / size);
        for (int x = 0; x < size; ++x)
        {
            const int x0 = x * image.width / size;
            const int x1 = std::max(x0 + 1, (x + 1) * image.width / size);
            unsigned long sums[4] = {0, 0, 0, 0};
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx)
                    for (int channel = 0; channel < 4; ++channel)
                        sums[channel] += (image.pixels[static_cast<size_t>(sy) * static_cast<size_t>(image.width) +
                                                       static_cast<size_t>(sx)] >>
                                          (channel * 8)) &
                                         0xff;
            const unsigned long count = static_cast<unsigned long>((y1 - y0) * (x1 - x0));
            unsigned long pixel = 0;
            for (int channel = 0; channel < 4; ++channel)
                pixel |= ((sums[channel] + count / 2) / count) << (channel * 8);
            data.push_back(pixel);
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------

bool getCommonAppDataFolder(std::string& path)
{
    std::string folder = absolutePathFromEnv("XDG_DATA_HOME");
    if (folder.empty())
    {
        const std::string home = absolutePathFromEnv("HOME");
        if (home.empty())
            return false;
        folder = (home == "/" ? std::string() : home) + "/.local/share";
    }
    path = folder;
    return true;
}

bool getUserDataFolder(std::string& path)
{
    if (!getCommonAppDataFolder(path))
        return false;
    if (path == "/")
        path.clear();
    path += std::string("/") + kGameFolderName + "/";
    return true;
}

void getDataFolder(std::string& path)
{
    path = "../../";
}

UserFolderStatus findUserFolder(std::string& path, const std::string& localFolder, FolderFailure* failure)
{
    if (isDirectory(localFolder))
    {
        path = localFolder;
        return UFS_FOUND;
    }
    std::string folder;
    if (!getUserDataFolder(folder))
        return UFS_NOT_FOUND;
    path = folder;
    // Missing levels of the per-user data folder are private to the user.
    const mode_t privateMode = S_IRWXU;
    FolderFailure ignored;
    return createDirectoryPath(folder, privateMode, failure ? *failure : ignored) ? UFS_FOUND : UFS_NOT_CREATED;
}

bool isDirectory(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool createDirectory(const std::string& path)
{
    const mode_t mode = S_IRWXU | S_IRWXG | S_IRWXO; // narrowed by the umask
    return ::mkdir(path.c_str(), mode) == 0;
}

void listSubdirectories(const std::string& folder, std::vector<std::string>& list)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir))
    {
        const char* name = entry->d_name;
        if (!std::strcmp(name, ".") || !std::strcmp(name, "..") || !std::strcmp(name, ".svn"))
            continue;
        const std::string path = folder + "/" + name;
        const bool folderEntry =
            entry->d_type == DT_DIR || ((entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) && isDirectory(path));
        if (folderEntry)
            list.push_back(path);
    }
    ::closedir(dir);
}

void setWindowIcon(WindowHandle window, const std::string& imageFile)
{
    Display* dpy = display();
    if (!dpy || !window)
        return;
    ArgbImage image;
    if (!readTga(imageFile, image))
        return;
    std::vector<unsigned long> data;
    appendIcon(image, kBigIconSize, data);
    appendIcon(image, kSmallIconSize, data);

    XErrorTrap trap(dpy);
    const Atom iconAtom = XInternAtom(dpy, "_NET_WM_ICON", False);
    // Format 32 property data is handed to Xlib as an array of longs.
    XChangeProperty(dpy, window, iconAtom, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
}

void openDisplayAhead()
{
    if (sDisplayTried || displayAhead().valid())
        return;
    // Opened on one thread and used on another: Xlib locks its connections.
    XInitThreads();
    try
    {
        // The game hides the pointer first thing: its empty cursor is made here too.
        displayAhead() = std::async(std::launch::async, [] {
            const CrashReporter::ThreadSignalStack signalStack;
            Display* dpy = XOpenDisplay(nullptr);
            if (dpy)
                makeEmptyCursor(dpy);
            return dpy;
        });
    }
    catch (const std::system_error&)
    {
        // No thread to be had: the first use opens it.
    }
}

void fillWindowBlack(WindowHandle window)
{
    Display* dpy = display();
    if (!dpy || !window)
        return;
    XErrorTrap trap(dpy);
    XSetWindowBackground(dpy, window, BlackPixel(dpy, DefaultScreen(dpy)));
    XClearWindow(dpy, window);
}

void shellOpen(const std::string& target)
{
    if (target.empty())
        return;
    // A name starting with "-" would be read as an option.
    const std::string argument = target[0] == '-' ? "./" + target : target;
    std::vector<char> program(kOpenProgram, kOpenProgram + std::strlen(kOpenProgram) + 1);
    std::vector<char> operand(argument.begin(), argument.end());
    operand.push_back('\0');
    char* const argv[] = {program.data(), operand.data(), nullptr};

    // The opener runs in a grandchild, so nobody has to wait for it and no
    // zombie is left behind.
    const pid_t child = ::fork();
    if (child < 0)
        return;
    if (child == 0)
    {
        const pid_t grandchild = ::fork();
        if (grandchild == 0)
        {
            ::execvp(argv[0], argv);
            ::_exit(127);
        }
        ::_exit(grandchild < 0 ? 1 : 0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }
}

void showCursor(WindowHandle window, bool show)
{
    Display* dpy = display();
    if (!dpy || !window)
        return;
    XErrorTrap trap(dpy);
    if (show)
    {
        XUndefineCursor(dpy, window);
        return;
    }
    if (!sEmptyCursor)
        makeEmptyCursor(dpy);
    if (sEmptyCursor)
        XDefineCursor(dpy, window, sEmptyCursor);
}

void clipCursorToWindow(WindowHandle window)
{
    Display* dpy = display();
    if (!dpy || !window)
        return;
    XErrorTrap trap(dpy);
    ScreenRect rect;
    if (!clientRectOnScreen(dpy, window, rect))
        return;

    Window root = 0;
    Window child = 0;
    int x = 0;
    int y = 0;
    int windowX = 0;
    int windowY = 0;
    unsigned int buttons = 0;
    if (XQueryPointer(dpy, DefaultRootWindow(dpy), &root, &child, &x, &y, &windowX, &windowY, &buttons))
    {
        const int insideX = std::min(std::max(x, rect.x), rect.x + rect.width - 1);
        const int insideY = std::min(std::max(y, rect.y), rect.y + rect.height - 1);
        if (insideX != x || insideY != y)
            XWarpPointer(dpy, None, DefaultRootWindow(dpy), 0, 0, 0, 0, insideX, insideY);
    }

    PointerBarriers& barriers = PointerBarriers::get();
    if (barriers.available(dpy))
        barriers.confine(dpy, rect);
}

void releaseCursorClip()
{
    Display* dpy = display();
    if (!dpy)
        return;
    XErrorTrap trap(dpy);
    PointerBarriers::get().release(dpy);
    XFlush(dpy);
}

bool hasInputFocus(WindowHandle window)
{
    Display* dpy = display();
    if (!dpy || !window)
        return false;
    XErrorTrap trap(dpy);
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(dpy, &focus, &revert);
    if (focus == None || focus == PointerRoot)
        return false;
    // A window manager may give the focus to the frame it put around the window.
    const Window root = DefaultRootWindow(dpy);
    for (Window w = window; w && w != root;)
    {
        if (w == focus)
            return true;
        Window parentRoot = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(dpy, w, &parentRoot, &parent, &children, &count))
            return false;
        if (children)
            XFree(children);
        w = parent;
    }
    return false;
}

bool getCursorPosInWindow(WindowHandle window, int& x, int& y)
{
    Display* dpy = display();
    if (!dpy || !window)
        return false;
    XErrorTrap trap(dpy);
    Window root = 0;
    Window child = 0;
    int rootX = 0;
    int rootY = 0;
    unsigned int buttons = 0;
    return XQueryPointer(dpy, window, &root, &child, &rootX, &rootY, &x, &y, &buttons) != False;
}

void setCursorPosInClient(WindowHandle window, int x, int y)
{
    Display* dpy = display();
    if (!dpy || !window)
        return;
    XErrorTrap trap(dpy);
    XWarpPointer(dpy, None, window, 0, 0, 0, 0, x, y);
}

void installDisplayErrorHandler()
{
    XSetErrorHandler(&logDisplayError);
    XSetIOErrorHandler(&endOnLostDisplay);
}

void watchWindow(WindowHandle window)
{
    sWatchedWindow = window;
    sWatchedWindowLost = false;
}

bool isWatchedWindowLost()
{
    return sWatchedWindowLost;
}

void failWritesPastFileSizeLimit()
{
    signal(SIGXFSZ, SIG_IGN);
}

namespace
{

const char* const kHugePageTunable = "glibc.malloc.hugetlb";

} // namespace

std::string hugePageTunables(const char* tunables, const std::string& kernelSetting)
{
    const std::string current = tunables ? tunables : "";
    if (current.find(kHugePageTunable) != std::string::npos)
        return "";
    // The kernel marks its setting in brackets: "always [madvise] never".
    if (kernelSetting.find("[always]") == std::string::npos && kernelSetting.find("[madvise]") == std::string::npos)
        return "";
    const std::string setting = std::string(kHugePageTunable) + "=1";
    return current.empty() ? setting : current + ":" + setting;
}

bool heapIsTheCLibrarys()
{
    const char* preload = std::getenv("LD_PRELOAD");
    const bool valgrind = preload && std::strstr(preload, "vgpreload");
    const bool sanitizer = dlsym(RTLD_DEFAULT, "__asan_init") || dlsym(RTLD_DEFAULT, "__tsan_init");
    return !valgrind && !sanitizer;
}

bool askHeapOnHugePages()
{
    std::ifstream kernel("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string kernelSetting;
    std::getline(kernel, kernelSetting);
    const std::string tunables = hugePageTunables(std::getenv("GLIBC_TUNABLES"), kernelSetting);
    return !tunables.empty() && setenv("GLIBC_TUNABLES", tunables.c_str(), 1) == 0;
}

void startWithHeapOnHugePages(char** argv)
{
    if (!argv || !argv[0] || !heapIsTheCLibrarys())
        return;
    const char* before = std::getenv("GLIBC_TUNABLES");
    const std::string previous = before ? before : "";
    const bool wasSet = before != nullptr;
    // The program's own file by its name, which the process then keeps in
    // the system's lists ("exe" were it started as /proc/self/exe).
    char program[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", program, sizeof(program) - 1);
    if (length <= 0 || length >= static_cast<ssize_t>(sizeof(program) - 1) || !askHeapOnHugePages())
        return;
    execv(program, argv);
    // Not started again: the program goes on here as it was.
    if (wasSet)
        setenv("GLIBC_TUNABLES", previous.c_str(), 1);
    else
        unsetenv("GLIBC_TUNABLES");
}

void showErrorMessage(const std::string& text)
{
    std::fprintf(stderr, "%s\n%s\n", kMessageTitle, text.c_str());
    std::fflush(stderr);
}

void exitApplication()
{
    QOR::logMessage("Exitting from app", QOR::LL_REPORT);
    std::exit(0);
}

double getPerformanceSeconds()
{
    const std::chrono::steady_clock::duration now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double>(now).count();
}

} // namespace Desktop
