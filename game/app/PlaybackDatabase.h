#pragma once

#include <string>

namespace Game
{

/** The private copy of a replay's stored profile database that one
    playback runs on. Play writes to the database it runs on (the profile,
    its progress, the year-end saves); run on the stored file itself, every
    playback would leave the next one another start. The copy lies in a new
    folder of its own below the system's temporary folder (TMPDIR), which
    goes with everything in it, the database's journal too, when the object
    goes: at the playback's end, also when it ends by an error. A playback
    that was killed leaves its folder; the folder's name carries the
    process's id, so that a later start can tell it from a running
    playback's and remove it.

    A replay without a stored database plays on a new one made in the
    private folder, and the stored file stays missing. Owned by the run that
    plays the replay, which closes the database before it lets the copy go.
    Main thread only. */
class PlaybackDatabase
{
public:
    /** Copies the stored database. A private folder or a copy that can't
        be made throws QOR::Exception naming the paths, and leaves nothing
        behind. */
    explicit PlaybackDatabase(const std::string& storedPath);
    /// Removes the private folder; a failure is only logged.
    ~PlaybackDatabase();
    PlaybackDatabase(const PlaybackDatabase&) = delete;
    PlaybackDatabase& operator=(const PlaybackDatabase&) = delete;

    /** Removes the private folders in the temporary folder that processes
        which no longer run left behind: only folders of this user, named
        as this class names them, never followed through a link. A folder
        that can't be removed is logged and left. Answers how many went. */
    static int removeStaleFolders();

    /// The copy the playback opens: the stored file's name in the private folder.
    const std::string& getPath() const { return mPath; }
    /// The private folder, without a trailing "/".
    const std::string& getFolder() const { return mFolder; }

private:
    std::string mFolder; ///< made for this copy alone; removed with everything in it
    std::string mPath;   ///< the copy in it, or where a new database is made
};

} // namespace Game
