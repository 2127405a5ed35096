/*
 * Keeps the hidden and visible line lists and tells listeners of each change. LogMessage feeds
 * both lists and every listener. clearVisible, appendVisible and setVisibleText touch the visible
 * list alone, so the hidden list keeps all lines logged since the last ClearLog.
 */
#include "core/MessageLog.h"

namespace servoprog {

void MessageLog::LogMessage(std::string_view text) {
    hidden_.emplace_back(text);
    visible_.emplace_back(text);
    if (onRecord) onRecord(text);
    if (onLogMessage) onLogMessage(text);
    changed(Change::Appended);
}

void MessageLog::LogProgress(std::string_view text) {
    // The flag is true only while LogMessage calls the listeners, so they can ask
    // loggingProgress().
    loggingProgress_ = true;
    LogMessage(text);
    loggingProgress_ = false;
}

void MessageLog::ClearLog() {
    hidden_.clear();
    visible_.clear();
    changed(Change::Reset);
}

void MessageLog::clearVisible() {
    visible_.clear();
    changed(Change::Reset);
}

void MessageLog::appendVisible(std::string_view text) {
    visible_.emplace_back(text);
    changed(Change::Appended);
}

std::string MessageLog::visibleText() const {
    std::string all;
    for (std::size_t i = 0; i < visible_.size(); ++i) {
        if (i) all += '\n';
        all += visible_[i];
    }
    return all;
}

void MessageLog::setVisibleText(std::string_view text) {
    visible_.clear();
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        visible_.emplace_back(line);
        start = end + 1;
    }
    // Splitting "a\nb\n" gives a, b and an empty last line, which a trailing line feed drops. An
    // empty text gives one empty line, which the next step removes.
    if (!visible_.empty() && visible_.back().empty() && !text.empty() && text.back() == '\n')
        visible_.pop_back();
    if (text.empty()) visible_.clear();
    // No view callback: the view itself made this change.
}

bool MessageLog::visibleContains(std::string_view word) const {
    return visibleText().find(word) != std::string::npos;
}

}  // namespace servoprog
