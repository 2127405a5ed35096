/*
 * Combines the visible windows into one PNG. saveScreenshot joins their frame rectangles into one
 * area, draws each window's grab at its offset within that area over a dark fill, and saves the
 * result. scheduleScreenshot runs this after a delay on the event loop and then ends the loop with
 * the outcome.
 */
#include "app/Screenshot.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>

namespace servoprog::app {

bool saveScreenshot(const QList<QWidget*>& windows, const QString& path) {
    QRect area;
    for (QWidget* w : windows)
        if (w && w->isVisible()) area = area.united(w->frameGeometry());
    if (area.isEmpty()) return false;
    // At a scale factor above 1 the picture keeps every device pixel.
    qreal ratio = 1;
    for (QWidget* w : windows)
        if (w && w->isVisible()) ratio = std::max(ratio, w->devicePixelRatioF());
    // The pixmap is sized in device pixels, the area times the largest ratio, while the painter
    // works in logical coordinates; an area of 800x600 at ratio 2 gives a 1600x1200 picture.
    QPixmap picture(area.size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(QColor(0x40, 0x40, 0x44));
    QPainter p(&picture);
    for (QWidget* w : windows)
        if (w && w->isVisible()) p.drawPixmap(w->pos() - area.topLeft(), w->grab());
    p.end();
    return picture.save(path, "PNG");
}

void scheduleScreenshot(const QList<QWidget*>& windows, const QString& path, int delayMs) {
    QList<QPointer<QWidget>> guarded;
    // A QPointer turns null when its window is destroyed before the timer fires, so that window is
    // left out instead of being grabbed.
    for (QWidget* w : windows) guarded << QPointer<QWidget>(w);
    QTimer::singleShot(delayMs, qApp, [guarded, path] {
        QList<QWidget*> alive;
        for (const auto& w : guarded)
            if (w) alive << w.data();
        const bool ok = saveScreenshot(alive, path);
        if (!ok) std::fprintf(stderr, "servoprog: cannot write the screenshot %s\n", qPrintable(path));
        QCoreApplication::exit(ok ? 0 : 1);
    });
}

}  // namespace servoprog::app
