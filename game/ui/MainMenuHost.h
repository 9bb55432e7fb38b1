#pragma once

#include <string>
#include <utility>
#include <vector>

namespace Game
{
class DialogListener;

/** What the main menu's widgets and their view-model ask of the menu's
    session state above them: pages shown and hidden by widget name, the
    start of play, the end of the program, the greeting of a newly chosen
    profile, questions in the dialog window, and the few settings the
    options page changes live. The session state implements it. Main
    thread only. */
class MainMenuHost
{
public:
    enum DialogMode
    {
        DM_OK = 0,     ///< one OK button
        DM_YES_NO = 1, ///< yes and no
    };

    virtual ~MainMenuHost() = default;

    /// Opens the registered widget of that name with the menu's activity, not modal.
    virtual void showWidget(const std::string& name) = 0;
    virtual void hideWidget(const std::string& name) = 0;
    /// Plays the loading animation; play starts a moment after it ends.
    virtual void showLoading() = 0;
    /// Fades out and ends the program.
    virtual void exitMenu() = 0;
    /// Shows the active profile's badge and greets the online service for it.
    virtual void selectProfile() = 0;
    /// Asks the player in the dialog window; the listener (may be null) hears the answer.
    virtual void openDialog(DialogMode mode, const std::string& text, DialogListener* listener) = 0;
    /// Opens a file of the data folder with the desktop's program for it.
    virtual void openDataFile(const std::string& relativePath) = 0;

    /// The screen sizes the display offers, and the anti-aliasing levels of the renderer.
    virtual std::vector<std::pair<int, int>> getVideoModes() const = 0;
    virtual std::vector<int> getAntiAliasingLevels() const = 0;
    /// Live changes of the options page, undone when it is left without accepting.
    virtual void setVolume(int percent) = 0;
    virtual void setMouseFactor(float factor) = 0;
};

} // namespace Game
