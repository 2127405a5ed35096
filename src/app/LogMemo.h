#pragma once
// vghdmHudMemo1: the visible message log. It shows MessageLog's visible lines and lets the user
// type into it (the maintenance keywords are typed here). The model's changes arrive line by
// line, so a progress display that appends thousands of lines stays cheap; the user's edits
// become the model's visible text.

#include <QPlainTextEdit>

#include "core/MessageLog.h"

namespace servoprog::app {

class LogMemo : public QPlainTextEdit {
    Q_OBJECT
  public:
    LogMemo(MessageLog& log, QWidget* parent);
    ~LogMemo() override;

  private:
    void modelChanged(MessageLog::Change change);
    void appendLast();
    void resetText();
    void userEdited();

    MessageLog& log_;
};

}  // namespace servoprog::app
