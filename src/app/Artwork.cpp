/*
 * Paints the program's pictures with QPainter from fixed coordinates and colours. Each public
 * function saves and restores the painter, so the caller's pen, brush, font and transform come
 * back unchanged. Two private helpers, a line that fades at both ends and text shrunk to fit a
 * width, are shared by several pictures. servoMark is the common mark and is drawn inside the
 * icon, banner, product link and plate.
 */
#include "app/Artwork.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

#include "app/Theme.h"

namespace servoprog::app::artwork {

namespace {

QColor rgb(QRgb v) {
    return QColor::fromRgba(v);
}

QColor alpha(QRgb v, int a) {
    QColor c = QColor::fromRgba(v);
    c.setAlpha(a);
    return c;
}

// A line that fades out at both ends.
void fadingLine(QPainter& p, QPointF from, QPointF to, QRgb colour, qreal width) {
    // Along the line, alpha climbs from 0 to 220 over the first quarter, holds, and falls back
    // over the last quarter. For an 800 px banner, full strength runs from 200 to 600 px.
    QLinearGradient g(from, to);
    g.setColorAt(0, alpha(colour, 0));
    g.setColorAt(0.25, alpha(colour, 220));
    g.setColorAt(0.75, alpha(colour, 220));
    g.setColorAt(1, alpha(colour, 0));
    p.setPen(QPen(QBrush(g), width));
    p.drawLine(from, to);
}

// Text in the largest Arial size from maxPx down that fits the rectangle's width.
void fittedText(QPainter& p, const QRectF& r, int flags, const QString& text, int maxPx, bool bold) {
    QFont f = theme::arial(maxPx, bold);
    // The loop tries sizes from maxPx down and stops at the first that fits. With maxPx 12 and a
    // fit at 11, it sets 12, then 11, and breaks. If nothing fits, it ends at 9 px and the text
    // may overflow.
    for (int px = maxPx; px > 8; --px) {
        f.setPixelSize(px);
        if (QFontMetricsF(f).horizontalAdvance(text) <= r.width()) break;
    }
    p.setFont(f);
    p.drawText(r, flags, text);
}

}  // namespace

void servoMark(QPainter& p, const QRectF& r) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = r.center();
    // Every size scales with s, half the shorter side. A 44 × 44 rectangle gives s = 22, a ring
    // radius of 19.8 and a ring pen of 2.64.
    const qreal s = std::min(r.width(), r.height()) / 2;
    // Housing ring, then a four-arm horn with a hub, as seen from above.
    p.setPen(QPen(rgb(theme::kAccent), s * 0.12));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, s * 0.9, s * 0.9);
    p.setPen(Qt::NoPen);
    p.setBrush(rgb(theme::kAccent));
    for (int i = 0; i < 4; ++i) {
        p.save();
        p.translate(c);
        // The rotations are 45, 135, 225 and 315 degrees, so the arms form an X. Each arm runs
        // from the centre out to 0.68 s, inside the ring.
        p.rotate(45 + 90 * i);
        p.drawRoundedRect(QRectF(-s * 0.11, -s * 0.68, s * 0.22, s * 0.68), s * 0.1, s * 0.1);
        p.restore();
    }
    // The hub is drawn after the arms so it covers where they meet.
    p.setBrush(QColor(0x1A, 0x1B, 0x1D));
    p.drawEllipse(c, s * 0.2, s * 0.2);
    p.restore();
}

void banner(QPainter& p, const QRect& r) {
    p.save();
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, rgb(theme::kBannerTop));
    g.setColorAt(0.35, QColor(0x22, 0x23, 0x26));
    g.setColorAt(1, rgb(theme::kBannerBottom));
    p.fillRect(r, g);
    // A faint brushed-metal grain in the top strip.
    p.setPen(QColor(255, 255, 255, 6));
    // Eleven faint lines, 3 px apart from 3 to 33 px below the top.
    for (int y = r.top() + 3; y < r.top() + 34; y += 3) p.drawLine(r.left(), y, r.right(), y);
    p.setRenderHint(QPainter::Antialiasing);
    fadingLine(p, QPointF(r.left(), r.top() + 1), QPointF(r.right(), r.top() + 1), theme::kAccent, 2);
    // A soft glow behind the product mark.
    QRadialGradient glow(QPointF(r.left() + 60, r.top() + 70), 90);
    glow.setColorAt(0, QColor(0xE8, 0x89, 0x2B, 40));
    glow.setColorAt(1, QColor(0xE8, 0x89, 0x2B, 0));
    p.fillRect(QRect(r.left(), r.top(), 240, 160), glow);
    // Product mark and name left of the toolbar.
    servoMark(p, QRectF(r.left() + 30, r.top() + 45, 38, 38));
    p.setPen(QColor(0xF2, 0xEE, 0xEA));
    p.setFont(theme::arial(21, true));
    p.drawText(QRect(r.left() + 76, r.top() + 42, 150, 26), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("SERVO"));
    QFont small = theme::arial(10, true);
    small.setLetterSpacing(QFont::AbsoluteSpacing, 2.2);
    p.setFont(small);
    p.setPen(rgb(theme::kAccent));
    p.drawText(QRect(r.left() + 77, r.top() + 67, 150, 16), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("PROGRAMMER"));
    fadingLine(p, QPointF(r.left(), r.bottom()), QPointF(r.right(), r.bottom()), theme::kAccent, 1);
    p.restore();
}

void bottomBar(QPainter& p, const QRect& r) {
    p.save();
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(0x24, 0x25, 0x28));
    g.setColorAt(1, QColor(0x10, 0x11, 0x12));
    p.fillRect(r, g);
    p.setPen(QColor(0x3C, 0x3C, 0x42));
    p.drawLine(r.topLeft(), r.topRight());
    p.restore();
}

void linkIcon(QPainter& p, const QRect& r, bool connected) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(r).adjusted(1.5, 1.5, -1.5, -1.5);
    // Every colour here depends on the connected flag: green tones when connected, greys
    // otherwise.
    const QColor ring = connected ? rgb(theme::kConnected) : QColor(0x7A, 0x7A, 0x80);
    QRadialGradient fill(box.center(), box.width() / 2);
    fill.setColorAt(0, connected ? QColor(0x2C, 0x6E, 0x3A) : QColor(0x3A, 0x3A, 0x3F));
    fill.setColorAt(1, connected ? QColor(0x15, 0x35, 0x1C) : QColor(0x1E, 0x1E, 0x22));
    p.setBrush(fill);
    p.setPen(QPen(ring, 1.6));
    p.drawEllipse(box);
    // The plug: two prongs, a body and the cable.
    const qreal u = box.width() / 22.0;
    const QPointF c = box.center();
    const QColor glyph = connected ? QColor(0xE8, 0xFF, 0xEC) : QColor(0xB0, 0xB0, 0xB6);
    p.setPen(Qt::NoPen);
    p.setBrush(glyph);
    // The prongs sit above the body, from −8 to −4 units. The body spans −4.5 to 2.5, so the
    // prongs overlap it slightly, and the cable runs on down to 7.5.
    p.drawRect(QRectF(c.x() - 3.5 * u, c.y() - 8 * u, 1.8 * u, 4 * u));
    p.drawRect(QRectF(c.x() + 1.7 * u, c.y() - 8 * u, 1.8 * u, 4 * u));
    p.drawRoundedRect(QRectF(c.x() - 5.5 * u, c.y() - 4.5 * u, 11 * u, 7 * u), 1.5 * u, 1.5 * u);
    p.drawRect(QRectF(c.x() - 1 * u, c.y() + 2 * u, 2 * u, 5.5 * u));
    if (!connected) {
        // A round-capped stroke from bottom-left to top-right, inset 4 units, crosses out the
        // plug.
        p.setPen(QPen(rgb(theme::kNotConnected), 2.2 * u, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(box.left() + 4 * u, box.bottom() - 4 * u),
                   QPointF(box.right() - 4 * u, box.top() + 4 * u));
    }
    p.restore();
}

void productLink(QPainter& p, const QRect& r) {
    // Only the part below the parameter panel shows (the lowest 31 pixels of the window).
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRect strip(r.left(), r.top() + 22, r.width(), 31);
    // The 17 px mark is centred in the 31 px strip, with 7 px above and below. The text starts 27
    // px in, 6 px after the mark.
    servoMark(p, QRectF(strip.left() + 4, strip.top() + 7, 17, 17));
    p.setPen(QColor(0xC8, 0xC8, 0xCC));
    fittedText(p, strip.adjusted(27, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Servo Programmer"), 12, true);
    p.restore();
}

void projectLink(QPainter& p, const QRect& r) {
    p.save();
    // Unlike productLink, this text keeps a fixed 12 px size and is right-aligned with a 6 px
    // margin.
    const QRect strip(r.left(), r.top() + 9, r.width(), 31);
    p.setFont(theme::arial(12, true));
    p.setPen(rgb(theme::kAccent));
    p.drawText(strip.adjusted(0, 0, -6, 0), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("Project page  \u203A"));
    p.restore();
}

void documentIcon(QPainter& p, const QRect& r) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF page = QRectF(r).adjusted(5, 2.5, -5, -2.5);
    // The outline cuts the top-right corner by fold pixels, and the two lines after the path draw
    // the crease.
    const qreal fold = 5;
    QPainterPath path;
    path.moveTo(page.topLeft());
    path.lineTo(page.right() - fold, page.top());
    path.lineTo(page.right(), page.top() + fold);
    path.lineTo(page.bottomRight());
    path.lineTo(page.bottomLeft());
    path.closeSubpath();
    p.setPen(QPen(QColor(0xD0, 0xD0, 0xD4), 1.2));
    p.setBrush(QColor(0x2E, 0x2F, 0x33));
    p.drawPath(path);
    p.drawLine(QPointF(page.right() - fold, page.top()), QPointF(page.right() - fold, page.top() + fold));
    p.drawLine(QPointF(page.right() - fold, page.top() + fold), QPointF(page.right(), page.top() + fold));
    p.setPen(QPen(rgb(theme::kAccent), 1.4));
    for (int i = 0; i < 3; ++i) {
        // The three text lines lie 8, 11.5 and 15 px below the page top.
        const qreal y = page.top() + 8 + i * 3.5;
        p.drawLine(QPointF(page.left() + 3, y), QPointF(page.right() - 3, y));
    }
    p.restore();
}

void productPlate(QPainter& p, const QRect& r) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF plate = QRectF(r).adjusted(2.5, 4.5, -2.5, -4.5);
    QLinearGradient g(plate.topLeft(), plate.bottomLeft());
    g.setColorAt(0, QColor(0x3A, 0x2B, 0x26));
    g.setColorAt(1, QColor(0x1C, 0x13, 0x11));
    p.setBrush(g);
    p.setPen(QPen(QColor(0x6A, 0x52, 0x47), 1));
    p.drawRoundedRect(plate, 6, 6);
    // The mark is a square as tall as the plate minus 10 px, and the text begins plate height + 2
    // px from the left edge, 5 px past the mark.
    servoMark(p, QRectF(plate.left() + 7, plate.top() + 5, plate.height() - 10, plate.height() - 10));
    p.setPen(QColor(0xEE, 0xE6, 0xE0));
    fittedText(p, plate.adjusted(plate.height() + 2, 0, -6, 0), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("About the program"), 12, true);
    p.restore();
}

void dialogBackground(QPainter& p, const QRect& r) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(0x33, 0x34, 0x38));
    g.setColorAt(1, QColor(0x17, 0x18, 0x1A));
    p.fillRect(r, g);
    p.setPen(QPen(QColor(0x55, 0x55, 0x5C), 1));
    p.setBrush(Qt::NoBrush);
    // The half-pixel inset puts the 1 px border on pixel centres so it stays sharp with
    // antialiasing.
    p.drawRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5));
    fadingLine(p, QPointF(r.left(), r.top() + 1), QPointF(r.right(), r.top() + 1), theme::kAccent, 2);
    // A warning mark and the dialog's heading.
    QPainterPath triangle;
    // The triangle's apex is 27 px in, and its base spans 14 to 40 px at 35 px down. The
    // round-capped line and point inside it form the exclamation mark.
    triangle.moveTo(r.left() + 27, r.top() + 12);
    triangle.lineTo(r.left() + 40, r.top() + 35);
    triangle.lineTo(r.left() + 14, r.top() + 35);
    triangle.closeSubpath();
    p.setPen(QPen(rgb(theme::kAccent), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(0xE8, 0x89, 0x2B, 40));
    p.drawPath(triangle);
    p.drawLine(QPointF(r.left() + 27, r.top() + 19), QPointF(r.left() + 27, r.top() + 28));
    p.drawPoint(QPointF(r.left() + 27, r.top() + 32));
    p.setPen(QColor(0xF0, 0xEA, 0xE6));
    p.setFont(theme::arial(14, true));
    // The heading starts right of the triangle and leaves a 10 px right margin.
    p.drawText(QRect(r.left() + 50, r.top() + 12, r.width() - 60, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Firmware model"));
    p.restore();
}

}  // namespace servoprog::app::artwork
