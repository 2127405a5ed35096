#pragma once
// Where windows go on a screen: the main window fitted into the screen's free area, and a
// dialog placed beside the main window instead of over it. Plain geometry, so that the rules
// can be tried on any screen size.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

namespace servoprog::app {

// The main window's geometry on a screen whose free area is `area`: `wanted` where it fits;
// otherwise no larger than the area in either direction, and moved into the area as far as
// needed so that none of it lies off the screen.
QRect fitIntoArea(const QRect& wanted, const QRect& area);

// Where a window of `size` goes beside the window `main` (frame geometries), `gap` pixels
// apart: right of it, else left of it, level with its top (raised where it would run off the
// area's bottom). Nothing when neither side has room for it within `area`.
std::optional<QPoint> besideWindow(const QRect& main, const QSize& size, const QRect& area, int gap);

}  // namespace servoprog::app
