#pragma once

// What the tests of the running farm share: the test's own connection to the
// display (finds the game's window, pictures it, closes it as a window
// manager would), waiting for the game's log, a look into profiles.db and
// replay files written as the game reads them.

#include "tests/game/app/GameProcess.h"
#include "tests/support/ScreenImage.h"

#include <X11/Xlib.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace OrvalenTest
{

/// The line the play state logs once the farm stands and the loop begins.
const char* const kFarmReadyLine = "Building complete. Entering loop...";

/** The test's own connection to the display and the game's window on it. */
class PlayDisplay
{
public:
    PlayDisplay() : mDisplay(XOpenDisplay(nullptr))
    {
        if (mDisplay)
        {
            // Made before the game starts, so the game finds the close
            // request's name on a bare display without a window manager.
            mDeleteWindow = XInternAtom(mDisplay, "WM_DELETE_WINDOW", False);
            mProtocols = XInternAtom(mDisplay, "WM_PROTOCOLS", False);
        }
    }
    ~PlayDisplay()
    {
        if (mDisplay)
            XCloseDisplay(mDisplay);
    }
    PlayDisplay(const PlayDisplay&) = delete;
    PlayDisplay& operator=(const PlayDisplay&) = delete;

    bool ok() const { return mDisplay != nullptr; }
    Display* display() const { return mDisplay; }

    /// The game's shown window, or 0 when there is none (or more than one).
    Window findGameWindow()
    {
        const std::vector<Window> windows = gameWindows();
        return windows.size() == 1 ? windows[0] : 0;
    }
    /// Every shown window of the game on the display.
    std::vector<Window> gameWindows()
    {
        std::vector<Window> found;
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(mDisplay, DefaultRootWindow(mDisplay), &root, &parent, &children, &count))
            return found;
        for (unsigned i = 0; i < count; ++i)
        {
            char* name = nullptr;
            XWindowAttributes attributes;
            if (XFetchName(mDisplay, children[i], &name) && name && std::strcmp(name, "Orvalen") == 0 &&
                XGetWindowAttributes(mDisplay, children[i], &attributes) && attributes.map_state == IsViewable)
                found.push_back(children[i]);
            if (name)
                XFree(name);
        }
        if (children)
            XFree(children);
        return found;
    }

    ScreenImage capture(Window window) { return captureWindow(mDisplay, window); }
    /** Asks the window to close, as a window manager's close button does;
        the display has taken the request when this returns, so that the
        game finds it as soon as it next reads its events. */
    void close(Window window)
    {
        XEvent event;
        std::memset(&event, 0, sizeof(event));
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = mProtocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(mDeleteWindow);
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(mDisplay, window, False, NoEventMask, &event);
        XSync(mDisplay, False);
    }

private:
    Display* mDisplay;
    Atom mDeleteWindow = 0;
    Atom mProtocols = 0;
};

/// Waits until the file holds the text; false when the game ended first or the time ran out.
inline bool waitForLogLine(GameProcess& game, const std::string& path, const std::string& line, int seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline)
    {
        if (contains(readFile(path), line))
            return true;
        if (!game.running())
            return contains(readFile(path), line);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

/// The rows of a query on a read-only connection of its own, columns joined by '|'; empty on any error.
inline std::vector<std::string> databaseRows(const std::string& path, const std::string& sql)
{
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK)
        {
            while (sqlite3_step(statement) == SQLITE_ROW)
            {
                std::string row;
                for (int c = 0; c < sqlite3_column_count(statement); ++c)
                {
                    const unsigned char* text = sqlite3_column_text(statement, c);
                    row += (c > 0 ? "|" : "") + std::string(text ? reinterpret_cast<const char*>(text) : "NULL");
                }
                rows.push_back(row);
            }
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return rows;
}

/// Whether the database file is whole: SQLite's own check says "ok".
inline bool databaseIsWhole(const std::string& path)
{
    return databaseRows(path, "PRAGMA integrity_check") == std::vector<std::string>{"ok"};
}

/** A replay file as the game reads it: the profile id, then the records,
    each a frame time (type 0) or a key press or release (types 1 and 2). */
class ReplayWriter
{
public:
    void frame(float dt) { mRecords.push_back("0 " + number(dt)); }
    void keyPressed(int key) { mRecords.push_back("1 " + std::to_string(key)); }
    void keyReleased(int key) { mRecords.push_back("2 " + std::to_string(key)); }

    std::string text(int profileId) const
    {
        std::string out = "22 serialization::archive 18 0 0 " + std::to_string(profileId) + " 0 0 " +
                          std::to_string(mRecords.size()) + " 0";
        if (!mRecords.empty())
            out += " 0 0"; // the record class's tracking level and version, before its first record
        for (const std::string& record : mRecords)
            out += " " + record;
        return out + "\n";
    }

private:
    static std::string number(float value)
    {
        std::ostringstream text;
        text.precision(9);
        text << value;
        return text.str();
    }
    std::vector<std::string> mRecords;
};

} // namespace OrvalenTest
