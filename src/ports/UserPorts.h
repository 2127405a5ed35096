#pragma once
// What the flows need from the person at the computer. The Qt window implements it with
// dialogs and the keyboard; tests use scripted fakes; the command-line tool answers from its
// options.

#include <optional>
#include <string>

namespace servoprog {

class UserPorts {
  public:
    virtual ~UserPorts() = default;

    // The open dialog dlgOpen1 with filter entry `filterEntry` (counted from 1) selected.
    // Returns the chosen path, or nullopt when the user cancelled.
    virtual std::optional<std::string> chooseOpenFile(int filterEntry) = 0;
    // The save dialog dlgSave1, likewise. The path is used exactly as chosen.
    virtual std::optional<std::string> chooseSaveFile(int filterEntry) = 0;

    // Is the Shift key held down at this moment?
    virtual bool shiftHeld() = 0;

    // A modal error box with one OK button; returns when the user closed it.
    virtual void showError(const std::string& caption, const std::string& text) = 0;

    // One line of debug trace (never shown in the message log).
    virtual void debugTrace(const std::string& line) = 0;

    // Opens a web page or document in the default viewer.
    virtual void openDocument(const std::string& address) = 0;

    // Shows the main window's drawn scene as it now is (progress displays in long flows): a
    // window paints it at its loop's next turn.
    virtual void repaintNow() = 0;

    // The firmware-model dialog: shows `text` modally with "Yes" and "No".
    // Returns true for Yes; false for No or when the dialog was closed otherwise.
    virtual bool confirmFirmwareModel(const std::string& text) = 0;
};

}  // namespace servoprog
