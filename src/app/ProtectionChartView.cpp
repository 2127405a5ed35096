/*
 * Draws the overload protection chart: a power-over-time step line taken from
 * protectionChart(editor_). The constructor watches the protection check box and the six level
 * edits. On each change, follow rebuilds the chart's description and repaints only if that text
 * differs. paintEvent rebuilds the chart, maps time across the width by chart.span and power 0 to
 * 100 up the height, then draws the filled step line and its figures.
 */
#include "app/ProtectionChartView.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <initializer_list>

#include "app/ModelBinding.h"
#include "app/Theme.h"
#include "params/Editor.h"
#include "params/NumberText.h"
#include "params/ProtectionChart.h"

namespace servoprog::app {

namespace {
constexpr int kTop = 12;     // room for the power figures above the highest step
constexpr int kBottom = 12;  // room for the times under the axis
constexpr int kSide = 4;
// Below this width, in pixels, a step shows no power figure, as the figure would not fit.
constexpr int kFigureMinWidth = 34;  // a step narrower than this shows no power figure
constexpr int kLabelGap = 4;

// fixedNumber writes the value with the given number of decimals, and the unit is appended.
QString figure(double v, int decimals, const char* unit) {
    return QString::fromStdString(fixedNumber(v, decimals)) + QString::fromLatin1(unit);
}
}  // namespace

ProtectionChartView::ProtectionChartView(Editor& editor, ModelBinding& binding, QWidget* parent)
    : QWidget(parent), editor_(editor) {
    setObjectName(QStringLiteral("protectionChart"));
    setFixedHeight(kHeight);
    setAttribute(Qt::WA_TranslucentBackground);
    Editor& e = editor;
    for (Control* c : std::initializer_list<Control*>{&e.vgchckbxCheckBox5, &e.edtL1PWM, &e.edtL1Time,
                                                      &e.edtL2PWM, &e.edtL2Time, &e.edtL3PWM, &e.edtL3Time})
        binding.watch(*c, [this] { follow(); });
}

void ProtectionChartView::follow() {
    const QString words = QString::fromStdString(describe(protectionChart(editor_)));
    // The description doubles as the change check: an edit that leaves the chart the same causes
    // no repaint.
    if (accessibleDescription() != words) {
        setAccessibleDescription(words);
        setToolTip(QStringLiteral("Power while an overload lasts: ") + words);
        update();
    }
}

void ProtectionChartView::paintEvent(QPaintEvent*) {
    const ProtectionChart chart = protectionChart(editor_);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area(kSide, kTop, width() - 2 * kSide, height() - kTop - kBottom);
    // Time 0 maps to the left edge and chart.span to the right. With a span of 10 and a width of
    // 200, t = 2.5 lands 50 pixels in.
    auto x = [&](double t) { return area.left() + area.width() * t / chart.span; };
    // Power 100 maps to the top of the area and 0 to the axis.
    auto y = [&](double power) { return area.bottom() - area.height() * power / 100.0; };

    QFont small = theme::arial(10);
    p.setFont(small);
    const QFontMetrics metrics(small);
    p.setPen(QPen(QColor::fromRgba(theme::kChartAxis), 1));
    p.drawLine(QPointF(area.left(), area.bottom()), QPointF(area.right(), area.bottom()));

    // With protection off, a dashed line at full power replaces the steps.
    if (!chart.on) {
        p.setPen(QPen(QColor::fromRgba(theme::kChartOff), 2, Qt::DashLine));
        p.drawLine(QPointF(area.left(), y(100)), QPointF(area.right(), y(100)));
        p.setPen(QColor::fromRgba(theme::kChartText));
        p.drawText(area, Qt::AlignCenter, QStringLiteral("Off: full power"));
        return;
    }

    QPainterPath line;
    const std::size_t n = chart.steps.size();
    for (std::size_t i = 0; i < n; ++i) {
        const double from = x(chart.steps[i].from);
        // The last step runs on to the right edge.
        const double to = i + 1 < n ? x(chart.steps[i + 1].from) : area.right();
        const double level = y(chart.steps[i].power);
        // After the first point, lineTo at the step's start draws the vertical riser from the
        // previous level.
        if (i == 0)
            line.moveTo(from, level);
        else
            line.lineTo(from, level);
        line.lineTo(to, level);
    }
    QPainterPath fill = line;
    // The fill closes the line down to the axis so the gradient shades the area under it.
    fill.lineTo(area.right(), area.bottom());
    fill.lineTo(area.left(), area.bottom());
    fill.closeSubpath();
    QColor shade = QColor::fromRgba(theme::kChartLine);
    QLinearGradient gradient(area.topLeft(), area.bottomLeft());
    // The shade fades from alpha 90 at the top to 15 at the axis.
    shade.setAlpha(90);
    gradient.setColorAt(0, shade);
    shade.setAlpha(15);
    gradient.setColorAt(1, shade);
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawPath(fill);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor::fromRgba(theme::kChartLine), 2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    p.drawPath(line);

    // The power of each step above it, the time each level starts under the axis.
    p.setPen(QColor::fromRgba(theme::kChartText));
    // Starts one gap left of the area, so the first time label always passes the overlap test.
    double timesEnd = area.left() - kLabelGap;
    for (std::size_t i = 0; i < n; ++i) {
        const PowerStep& s = chart.steps[i];
        const double from = x(s.from);
        const double to = i + 1 < n ? x(chart.steps[i + 1].from) : area.right();
        if (to - from >= kFigureMinWidth) {
            // No decimals at exactly 100 percent, one decimal otherwise.
            const QString power = figure(s.power, s.power == 100 ? 0 : 1, " %");
            p.drawText(QRectF(from, y(s.power) - kTop, to - from, kTop - 1), Qt::AlignCenter, power);
        }
        // A level 0 step gets no time label under the axis.
        if (s.level == 0) continue;
        const QString time = figure(s.from, 1, " s");
        const double w = metrics.horizontalAdvance(time);
        // The label is centred on the step's start and clamped so it stays inside the area.
        const double left = std::clamp(from - w / 2, area.left(), area.right() - w);
        // timesEnd moves only when a label is drawn, so a skipped label never blocks the next one.
        if (left < timesEnd + kLabelGap) continue;  // would overlap the one before
        p.drawText(QRectF(left, area.bottom() + 1, w, kBottom - 1), Qt::AlignCenter, time);
        timesEnd = left + w;
    }
}

}  // namespace servoprog::app
