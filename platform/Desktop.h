#pragma once

#include <string>
#include <vector>

/** The desktop services the game asks of the system: its folders, folder
    listings, the window icon, opening a document with the user's preferred
    program, the mouse cursor, the warning box, ending the process and the
    high-resolution clock. Plain functions without game state; the ones that
    act on the game window take its X window id (the render window's
    "WINDOW" attribute) and do nothing when there is no window or no
    display. Paths use "/" and folder paths end with "/". */
namespace Desktop
{

/// An X window id; 0 stands for no window.
typedef unsigned long WindowHandle;

/// The user folder kept beside the game, relative to the working folder.
extern const char* const kLocalUserFolder;
/// The window icon image, relative to the data folder.
extern const char* const kWindowIconFile;

/// The outcome of looking for the user folder.
enum UserFolderStatus
{
    UFS_FOUND,       ///< the folder exists, found or just created
    UFS_NOT_FOUND,   ///< the system names no per-user data folder
    UFS_NOT_CREATED, ///< the folder is missing and cannot be created
};

/** The per-user data folder ($XDG_DATA_HOME, else $HOME/.local/share),
    without a trailing "/"; not created when missing. False when neither
    variable gives an absolute path. */
bool getCommonAppDataFolder(std::string& path);

/// getCommonAppDataFolder + "/Orvalen/"; false when that has no folder.
bool getUserDataFolder(std::string& path);

/// The data folder relative to the working folder: "../../".
void getDataFolder(std::string& path);

/// The first folder that could not be made, and the system's reason ("Permission denied").
struct FolderFailure
{
    std::string folder;
    std::string reason;
};

/** The folder for profiles, logs and settings: localFolder when it is an
    existing folder, else getUserDataFolder, created (with any missing
    parent) when missing. When that fails (UFS_NOT_CREATED), `failure` says
    at which folder, and the folders made on the way are removed again. */
UserFolderStatus findUserFolder(std::string& path, const std::string& localFolder = kLocalUserFolder,
                                FolderFailure* failure = nullptr);

/// True when the path exists and is a folder (links are followed).
bool isDirectory(const std::string& path);

/// Creates one folder level; false on failure, also when it exists already.
bool createDirectory(const std::string& path);

/** Appends folder + "/" + name for every sub-folder of the folder except
    ".", ".." and ".svn", in the order the system lists them. Files are
    skipped; a folder that can't be read adds nothing. */
void listSubdirectories(const std::string& folder, std::vector<std::string>& list);

/** Gives the window the image file as its icon, in 48 x 48 and 16 x 16
    pixels (_NET_WM_ICON). The image is an uncompressed 24- or 32-bit TGA
    file; a file that can't be read is ignored. */
void setWindowIcon(WindowHandle window, const std::string& imageFile);

/** Starts opening the game's own connection to the display on a thread
    of its own, for its first use (fillWindowBlack, the cursor, the icon)
    not to wait for it. Does nothing once the connection is open or opening. */
void openDisplayAhead();

/** Paints the window black now and whenever the display uncovers it
    before the game draws it, instead of leaving what lay under it. */
void fillWindowBlack(WindowHandle window);

/** Opens a document or web address with the desktop's preferred program
    (xdg-open), without waiting for it. The target is passed as a single
    argument, never through a shell. Failures are ignored. */
void shellOpen(const std::string& target);

/// Shows or hides the mouse cursor over the window.
void showCursor(WindowHandle window, bool show);

/** Confines the mouse cursor to the window's client area, as it lies on
    the screen now; a cursor outside is moved to the nearest point inside.
    A later call replaces the earlier confinement. */
void clipCursorToWindow(WindowHandle window);

/// Lets the cursor leave the window again; nothing when it is not confined.
void releaseCursorClip();

/// Whether the window has the keyboard focus.
bool hasInputFocus(WindowHandle window);

/** Where the window reports the pointer: (x, y) from the top-left corner of
    its client area, outside it when the pointer is. False without a
    display or window. */
bool getCursorPosInWindow(WindowHandle window, int& x, int& y);

/** Moves the cursor to (x, y) from the top-left corner of the window's
    client area, where getCursorPosInWindow counts from. */
void setCursorPosInClient(WindowHandle window, int x, int y);

/** Puts the game's handlers in place of Xlib's for every display
    connection of the process (the engine's, the input devices', these
    helpers'). Xlib's own handler ends the process on the first protocol
    error, as when another client destroys the game window; the game's logs
    each error as a warning ("X error: BadWindow (invalid Window
    parameter), request 4, resource 0x...") and goes on. A connection that
    is lost altogether (another program killed it) is logged and ends the
    process with exitApplication, as no Xlib call may follow. Once for the
    process, before the first window; main thread only. */
void installDisplayErrorHandler();

/// The window whose loss the error handler watches for (0 for none); the
/// window counts as not lost until the next error names it.
void watchWindow(WindowHandle window);

/** True once an error said that the watched window no longer exists
    (BadWindow or BadDrawable naming it): another client destroyed it. */
bool isWatchedWindowLost();

/** Lets a write past the process's file-size limit (ulimit -f) fail with
    an error (EFBIG) the writer hears, as a full disk does, instead of the
    system ending the process without a word. Once for the process, as it
    starts. */
void failWritesPastFileSizeLimit();

/** The value GLIBC_TUNABLES takes to put the C library's heap on the
    kernel's transparent huge pages, from the variable's value now (null
    when unset) and the kernel's setting (the text of
    /sys/kernel/mm/transparent_hugepage/enabled, empty when there is none);
    empty when nothing is to change: the heap's huge pages are asked for
    already or refused in the variable (the player's choice holds), or the
    kernel gives none. */
std::string hugePageTunables(const char* tunables, const std::string& kernelSetting);

/** Sets GLIBC_TUNABLES for the programs this one starts (itself again
    included) as hugePageTunables gives it; false when nothing changed. */
bool askHeapOnHugePages();

/// False when a sanitizer's or valgrind's heap stands in for the C library's.
bool heapIsTheCLibrarys();

/** Starts the program again with its heap on huge pages when
    hugePageTunables asks for it, the C library reading the setting only as
    a program starts; the process keeps its number, arguments and the rest
    of its environment. A large farm's objects spread over hundreds of
    megabytes, and each frame's walks over its workers, tasks and animations
    would otherwise miss the processor's address cache at nearly every
    object. Returns when the program goes on in this process: nothing to
    change, another heap in place of the library's (heapIsTheCLibrarys), or
    the start failed. First thing in main, before any thread; ./play sets
    the variable before it starts the game, which then need not start
    again. */
void startWithHeapOnHugePages(char** argv);

/// Shows a warning with the title "Exception!" (on standard error).
void showErrorMessage(const std::string& text);

/// Logs "Exitting from app" and ends the process with exit code 0.
[[noreturn]] void exitApplication();

/// Seconds of the high-resolution monotonic clock from an arbitrary start.
double getPerformanceSeconds();

} // namespace Desktop
