/*
 * A widget whose whole look comes from a painter function given at construction. A clickable one
 * takes left presses and emits clicked() when the release falls inside it; other presses and
 * releases are ignored so the parent receives them.
 */
#include "app/DrawnImage.h"

#include <QMouseEvent>
#include <QPainter>

namespace servoprog::app {

DrawnImage::DrawnImage(const QString& name, Painter painter, QWidget* parent, bool clickable)
    : QWidget(parent), painter_(std::move(painter)), clickable_(clickable) {
    setObjectName(name);
    if (clickable_) setCursor(Qt::PointingHandCursor);
}

void DrawnImage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The painter draws into the widget's full rectangle on each paint.
    painter_(p, rect());
}

void DrawnImage::mousePressEvent(QMouseEvent* event) {
    if (clickable_ && event->button() == Qt::LeftButton) {
        pressed_ = true;
        event->accept();
        return;
    }
    // Ignoring lets the press propagate to the parent widget.
    event->ignore();  // the parent (or an event filter) may use it: the window drag
}

void DrawnImage::mouseReleaseEvent(QMouseEvent* event) {
    if (!clickable_) {
        event->ignore();
        return;
    }
    // A release outside the widget cancels the click: press, drag off, then release emits nothing.
    const bool inside = rect().contains(event->position().toPoint());
    if (pressed_ && event->button() == Qt::LeftButton && inside) {
        pressed_ = false;
        emit clicked();
        return;
    }
    // Any other release, such as a right button or one outside, only clears the press.
    pressed_ = false;
}

}  // namespace servoprog::app
