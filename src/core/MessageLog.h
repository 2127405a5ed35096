#pragma once
// The message log: two ordered lists of lines. The visible one (vghdmHudMemo1) is the memo the
// user reads and can type into; the hidden one (cxm1) is a second copy that is never shown.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace servoprog {

class MessageLog {
  public:
    // What a view needs to know to follow a change cheaply.
    enum class Change { Appended, Reset };

    // Appends the text as one new line to both lists. Never fails, never clears.
    void LogMessage(std::string_view text);
    // The same for a progress line of a long flow ("37%"); listeners can tell it from the
    // others by loggingProgress() while they are told of it.
    void LogProgress(std::string_view text);
    bool loggingProgress() const { return loggingProgress_; }
    // Empties both lists.
    void ClearLog();
    // Empties the visible list alone (progress displays).
    void clearVisible();
    // Appends one line to the visible list alone.
    void appendVisible(std::string_view text);

    const std::vector<std::string>& visibleLines() const { return visible_; }
    const std::vector<std::string>& hiddenLines() const { return hidden_; }
    // The visible memo's text: its lines joined with line feeds.
    std::string visibleText() const;
    // The user typed into the memo: its text becomes the visible lines.
    void setVisibleText(std::string_view text);
    // Does the visible text contain `word` (case-sensitive)?
    bool visibleContains(std::string_view word) const;

    // View callback: after every change, with what changed (Appended: one line was added
    // at the end of the visible list).
    std::function<void(Change)> onChange;
    // Extra listener for the command-line tool: every line given to LogMessage.
    std::function<void(std::string_view)> onLogMessage;
    // The log file's listener: every line given to LogMessage (progress lines too).
    std::function<void(std::string_view)> onRecord;

  private:
    void changed(Change c) {
        if (onChange) onChange(c);
    }
    std::vector<std::string> visible_;
    std::vector<std::string> hidden_;
    bool loggingProgress_ = false;
};

}  // namespace servoprog
