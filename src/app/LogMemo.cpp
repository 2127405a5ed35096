#include "app/LogMemo.h"

#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>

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
    if (change == MessageLog::Change::Appended)
        appendLast();
    else
        resetText();
}

void LogMemo::appendLast() {
    const auto& lines = log_.visibleLines();
    const int before = static_cast<int>(lines.size()) - 1;
    // The memo holds as many lines as the model did before the append (an empty memo is one
    // empty block, and a typed trailing line break is a block of its own): otherwise start over.
    const bool inStep = before > 0 && document()->blockCount() == before;
    if (!inStep) {
        resetText();
        return;
    }
    const QSignalBlocker block(this);
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    end.insertBlock();
    end.insertText(QString::fromStdString(lines.back()));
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
