#pragma once
// vghdmHudMemo1: the visible message log. It shows MessageLog's visible lines and lets the user
// type into it (the maintenance keywords are typed here); the user's edits become the model's
// visible text. The model's changes are noted and brought into the widget before it is next
// painted or handles input (or when the event loop next runs): a firmware update that clears
// the log and writes its percentage after every record costs one widget update per repaint,
// not one per record.

#include <QPlainTextEdit>

#include "core/MessageLog.h"

namespace servoprog::app {

class LogMemo : public QPlainTextEdit {
    Q_OBJECT
  public:
    LogMemo(MessageLog& log, QWidget* parent);
    ~LogMemo() override;

    // Brings the widget up to date with the model now.
    void flush();

  protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;

  private:
    void modelChanged(MessageLog::Change change);
    void appendLines(int appended);  // the model's last `appended` lines
    void resetText();
    void userEdited();

    MessageLog& log_;
    bool resetPending_ = false;  // the model started over since the last flush
    int appendsPending_ = 0;     // lines appended since the last flush
    bool flushQueued_ = false;
};

}  // namespace servoprog::app
