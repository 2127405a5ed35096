#pragma once
// --screenshot FILE: a picture of the program's shown windows, placed as they stand on the
// screen, saved as PNG; then the program ends (exit code 0, or 1 when the file could not be
// written). Works on any platform plugin, the offscreen one included.

#include <QList>
#include <QString>

class QWidget;

namespace servoprog::app {

// Renders the visible windows among `windows` into one picture and saves it. True on success.
bool saveScreenshot(const QList<QWidget*>& windows, const QString& path);

// Takes the screenshot after delayMs of event-loop time, then ends the event loop.
void scheduleScreenshot(const QList<QWidget*>& windows, const QString& path, int delayMs);

}  // namespace servoprog::app
