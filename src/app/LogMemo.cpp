#include "app/LogMemo.h"

#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

namespace servoprog::app {

LogMemo::LogMemo(MessageLog& log, QWidget* parent) : QPlainTextEdit(parent), log_(log) {
    setObjectName(QStringLiteral("vghdmHudMemo1"));
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setUndoRedoEnabled(false);  // the program rewrites the text; an undo would mix the two
    resetText();
    log_.onChange = [this](MessageLog::Change c) { modelChanged(c); };
    connect(this, &QPlainTextEdit::textChanged, this, &LogMemo::userEdited);
}

LogMemo::~LogMemo() {
    log_.onChange = nullptr;
}

void LogMemo::modelChanged(MessageLog::Change change) {
    if (change == MessageLog::Change::Appended) {
        ++appendsPending_;
    } else {
        resetPending_ = true;
        appendsPending_ = 0;
    }
    if (!flushQueued_) {
        flushQueued_ = true;
        QTimer::singleShot(0, this, &LogMemo::flush);
    }
}

void LogMemo::flush() {
    flushQueued_ = false;
    // Taken first: the widget's own events during the update come back through event().
    const bool reset = resetPending_;
    const int appends = appendsPending_;
    resetPending_ = false;
    appendsPending_ = 0;
    if (reset)
        resetText();
    else if (appends > 0)
        appendLines(appends);
}

bool LogMemo::event(QEvent* e) {
    if (resetPending_ || appendsPending_) flush();  // input and painting see the model's text
    return QPlainTextEdit::event(e);
}

bool LogMemo::viewportEvent(QEvent* e) {
    if (resetPending_ || appendsPending_) flush();
    return QPlainTextEdit::viewportEvent(e);
}

void LogMemo::appendLines(int appended) {
    const auto& lines = log_.visibleLines();
    const int before = static_cast<int>(lines.size()) - appended;
    // The memo holds as many lines as the model did before the appends (an empty memo is one
    // empty block, and a typed trailing line break is a block of its own): otherwise start over.
    const bool inStep = before > 0 && document()->blockCount() == before;
    if (!inStep) {
        resetText();
        return;
    }
    const QSignalBlocker block(this);
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    for (std::size_t i = static_cast<std::size_t>(before); i < lines.size(); ++i) {
        end.insertBlock();
        end.insertText(QString::fromStdString(lines[i]));
    }
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void LogMemo::resetText() {
    const QSignalBlocker block(this);
    setPlainText(QString::fromStdString(log_.visibleText()));
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void LogMemo::userEdited() {
    log_.setVisibleText(toPlainText().toStdString());
}

}  // namespace servoprog::app
