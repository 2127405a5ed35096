#include "app/WindowPlacement.h"

#include <algorithm>

namespace servoprog::app {

namespace {

// The start of a span of `length` placed at `wanted`, moved into [low, low + room) as far as
// it can be; a span longer than the room starts at low.
int clampSpan(int wanted, int length, int low, int room) {
    return std::max(low, std::min(wanted, low + room - length));
}

}  // namespace

QRect fitIntoArea(const QRect& wanted, const QRect& area) {
    if (area.isEmpty()) return wanted;  // no screen to fit: leave the window as it is
    const QSize size = wanted.size().boundedTo(area.size());
    return QRect(clampSpan(wanted.left(), size.width(), area.left(), area.width()),
                 clampSpan(wanted.top(), size.height(), area.top(), area.height()), size.width(),
                 size.height());
}

std::optional<QPoint> besideWindow(const QRect& main, const QSize& size, const QRect& area, int gap) {
    if (area.isEmpty() || size.height() > area.height()) return std::nullopt;
    const int top = clampSpan(main.top(), size.height(), area.top(), area.height());
    const int right = main.left() + main.width() + gap;
    if (right >= area.left() && right + size.width() <= area.left() + area.width()) return QPoint(right, top);
    const int left = main.left() - gap - size.width();
    if (left >= area.left() && left + size.width() <= area.left() + area.width()) return QPoint(left, top);
    return std::nullopt;
}

}  // namespace servoprog::app
