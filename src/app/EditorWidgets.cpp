/*
 * Widgets for the editor pages in a dark theme. parseDisplayFormat splits a format such as "0.0 %"
 * into prefix, decimals and suffix for NumberSpinBox. NumberSpinBox never changes its own value on
 * steps: stepBy and its painted arrows emit stepped(), and committed text that differs from the
 * last showValue() text emits typed(). The model answers by calling showValue(), which blocks
 * signals and records the shown text for that comparison. ThemedCheckBox and ThemedComboBox paint
 * their own indicator and arrow, and GroupPanel stacks a title above an inner layout for the
 * controls.
 */
#include "app/EditorWidgets.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>
#include <QVBoxLayout>

#include "app/Theme.h"
#include "params/NumberText.h"

namespace servoprog::app {

namespace {
// The edit keeps more digits than it shows, so that a shown value is the model's value.
constexpr int kKeptDecimals = 6;
}  // namespace

// Example "0.0 %": the first '0' is at 0 and the number runs to the space at 3, so "0.0" gives one
// decimal, prefix "" and suffix " %". A format without '0' becomes all prefix with no decimals.
DisplayFormat parseDisplayFormat(const std::string& format) {
    DisplayFormat out;
    const auto first = format.find('0');
    if (first == std::string::npos) {
        out.prefix = QString::fromStdString(format);
        return out;
    }
    auto end = format.find_first_not_of("0.", first);
    if (end == std::string::npos) end = format.size();
    const std::string number = format.substr(first, end - first);
    const auto point = number.find('.');
    out.decimals = point == std::string::npos ? 0 : static_cast<int>(number.size() - point - 1);
    out.prefix = QString::fromStdString(format.substr(0, first));
    out.suffix = QString::fromStdString(format.substr(end));
    return out;
}

// ---- NumberSpinBox ----

NumberSpinBox::NumberSpinBox(QWidget* parent) : QDoubleSpinBox(parent) {
    setLocale(QLocale::c());  // "1.5", whatever the user's locale
    // QDoubleSpinBox rounds its value to decimals(), so six kept digits stop a value such as 1.428
    // from being cut to what is displayed.
    setDecimals(kKeptDecimals);
    // valueChanged, and so commit(), fires on Enter or focus loss rather than on each key.
    setKeyboardTracking(false);  // a typed text counts when it is committed
    setAccelerated(true);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The style's buttons are off; paintEvent draws the arrows and mousePressEvent handles clicks
    // on them.
    setButtonSymbols(QAbstractSpinBox::NoButtons);  // drawn by paintEvent
    // Every committed value passes through commit(), which drops text the user did not edit.
    connect(this, &QDoubleSpinBox::valueChanged, this, &NumberSpinBox::commit);
    connect(&repeat_, &QTimer::timeout, this, &NumberSpinBox::repeatStep);
}

void NumberSpinBox::setDisplayFormat(const DisplayFormat& format) {
    displayDecimals_ = format.decimals;
    setPrefix(format.prefix);
    setSuffix(format.suffix);
}

void NumberSpinBox::showValue(double value) {
    // Blocks valueChanged, so showing a model value never comes back as typed().
    const QSignalBlocker block(this);
    setValue(value);
    // An unchanged value may leave a half-typed text in place: the model's value wins.
    const QString shown = prefix() + textFromValue(this->value()) + suffix();
    // Compares the whole text, prefix and suffix included, and overwrites any half-typed text even
    // when setValue left the value unchanged.
    if (text() != shown) lineEdit()->setText(shown);
    // Remembered so commit() can tell a re-read of this text from a real edit.
    shownText_ = shown;
}

QString NumberSpinBox::textFromValue(double value) const {
    // Shows displayDecimals_ digits, although the value keeps kKeptDecimals.
    return QString::fromStdString(fixedNumber(value, displayDecimals_));
}

void NumberSpinBox::stepBy(int steps) {
    // Keys, wheel and the painted arrows all arrive here; the value itself is left for the model
    // to set.
    emit stepped(steps);
}

double NumberSpinBox::stepAmount(int steps, double increment) const {
    constexpr int kPageSteps = 10;  // what QAbstractSpinBox hands over for Page Up and Down
    // With largeStep_ 5, Page Down (steps -10) gives -5; without it, -10 steps at increment 0.1
    // give -1.
    if (largeStep_ > 0 && (steps == kPageSteps || steps == -kPageSteps))
        return steps > 0 ? largeStep_ : -largeStep_;
    return steps * increment;
}

void NumberSpinBox::paintEvent(QPaintEvent* event) {
    QDoubleSpinBox::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // x of the strip's left edge, where a separator line is drawn.
    const qreal left = width() - kArrowStrip;
    p.setPen(QColor(0x4A, 0x38, 0x32));
    p.drawLine(QPointF(left + 0.5, 4), QPointF(left + 0.5, height() - 4));
    // A disabled box shows both arrows in the dim colour.
    const StepEnabled can = isEnabled() ? stepEnabled() : StepEnabled(StepNone);
    const qreal cx = left + kArrowStrip / 2.0;
    const qreal half = 4, tall = 4.5;
    auto arrow = [&](qreal cy, bool up, bool on) {
        QPainterPath path;
        // The up arrow's base lies 2.25 pixels below cy and its tip 2.25 above; the down arrow is
        // the mirror image.
        path.moveTo(cx - half, cy + (up ? tall / 2 : -tall / 2));
        path.lineTo(cx + half, cy + (up ? tall / 2 : -tall / 2));
        path.lineTo(cx, cy + (up ? -tall / 2 : tall / 2));
        path.closeSubpath();
        p.fillPath(path, on ? QColor(0xD8, 0xCE, 0xC8) : QColor(0x5A, 0x4A, 0x44));
    };
    // Arrows sit at 30% and 70% of the height, matching the half-height split in mousePressEvent.
    arrow(height() * 0.3, true, can.testFlag(StepUpEnabled));
    arrow(height() * 0.7, false, can.testFlag(StepDownEnabled));
}

void NumberSpinBox::mousePressEvent(QMouseEvent* event) {
    // Other buttons, and left clicks on the text, keep the spin box's own behaviour.
    if (event->button() != Qt::LeftButton || event->position().x() < width() - kArrowStrip) {
        QDoubleSpinBox::mousePressEvent(event);
        return;
    }
    // The top half steps up, the bottom half down.
    heldStep_ = event->position().y() < height() / 2.0 ? 1 : -1;
    stepBy(heldStep_);
    // The first repeat follows after 400 ms; repeatStep then restarts the timer at 60 ms.
    repeat_.start(400);  // hold an arrow to keep stepping
    event->accept();
}

void NumberSpinBox::mouseReleaseEvent(QMouseEvent* event) {
    heldStep_ = 0;
    repeat_.stop();
    QDoubleSpinBox::mouseReleaseEvent(event);
}

void NumberSpinBox::repeatStep() {
    // Stops when the button was released or the box was disabled mid-hold.
    if (heldStep_ == 0 || !isEnabled()) {
        repeat_.stop();
        return;
    }
    stepBy(heldStep_);
    repeat_.start(60);
}

void NumberSpinBox::commit(double value) {
    // Equal text means Enter on unedited text; nothing is emitted.
    if (text() == shownText_) return;  // the text the edit showed, re-read: no edit
    emit typed(value);
}

// ---- ThemedCheckBox ----

ThemedCheckBox::ThemedCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {
    setCursor(Qt::PointingHandCursor);
}

void ThemedCheckBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    // Half-pixel inset puts the one-pixel border on pixel centres, keeping it sharp under
    // antialiasing.
    const QRectF box = QRectF(style()->subElementRect(QStyle::SE_CheckBoxIndicator, &opt, this))
                           .adjusted(0.5, 0.5, -0.5, -0.5);
    const QRect label = style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, this);
    const bool on = isEnabled();
    const bool hover = on && underMouse();

    QColor border = on ? QColor(0x8A, 0x6A, 0x5C) : QColor(0x4A, 0x3A, 0x34);
    // Hover and keyboard focus share the accent border.
    if (hover || hasFocus()) border = QColor::fromRgba(theme::kAccent);
    p.setPen(QPen(border, 1));
    if (isChecked()) {
        QLinearGradient fill(box.topLeft(), box.bottomLeft());
        fill.setColorAt(0, on ? QColor(0xF0, 0xA0, 0x40) : QColor(0x6A, 0x55, 0x48));
        fill.setColorAt(1, on ? QColor(0xB8, 0x64, 0x1C) : QColor(0x4E, 0x40, 0x38));
        p.setBrush(fill);
    } else {
        p.setBrush(QColor(0x15, 0x10, 0x0E));
    }
    p.drawRoundedRect(box, 3, 3);
    if (isChecked()) {
        QPainterPath tick;
        // Tick points are fractions of the box, so the tick scales with the indicator size the
        // style gives.
        tick.moveTo(box.left() + box.width() * 0.22, box.top() + box.height() * 0.52);
        tick.lineTo(box.left() + box.width() * 0.43, box.top() + box.height() * 0.73);
        tick.lineTo(box.left() + box.width() * 0.79, box.top() + box.height() * 0.29);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(on ? QColor(0x23, 0x18, 0x15) : QColor(0x9A, 0x8A, 0x80), 2.2, Qt::SolidLine,
                      Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(tick);
    }
    // Label text is drawn by hand too, since the base paintEvent is not called.
    p.setPen(on ? QColor::fromRgba(theme::kLabelText) : QColor(0x6E, 0x66, 0x62));
    p.setFont(font());
    p.drawText(label, Qt::AlignLeft | Qt::AlignVCenter, text());
}

// ---- ThemedComboBox ----

ThemedComboBox::ThemedComboBox(QWidget* parent) : QComboBox(parent) {
    setCursor(Qt::PointingHandCursor);
}

void ThemedComboBox::paintEvent(QPaintEvent* event) {
    QComboBox::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Chevron centred in the drop-down strip, 2 pixels in from its centre toward the left.
    const qreal cx = width() - kArrowStrip / 2.0 - 2;
    const qreal cy = height() / 2.0;
    QPainterPath chevron;
    chevron.moveTo(cx - 4, cy - 2);
    chevron.lineTo(cx, cy + 2);
    chevron.lineTo(cx + 4, cy - 2);
    p.setPen(QPen(isEnabled() ? QColor(0xD8, 0xCE, 0xC8) : QColor(0x5A, 0x4A, 0x44), 1.6, Qt::SolidLine,
                  Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(chevron);
}

// ---- GroupPanel ----

GroupPanel::GroupPanel(const QString& title, QWidget* parent) : QFrame(parent) {
    // Dynamic property that style sheet selectors can match.
    setProperty("group", true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(14, 10, 14, 12);
    outer->setSpacing(8);
    auto* heading = new QLabel(title, this);
    heading->setProperty("groupTitle", true);
    heading->setFont(theme::arial(11, true));
    outer->addWidget(heading);
    // The inner layout has no margins of its own, so controls line up with the heading inside the
    // outer margins.
    content_ = new QVBoxLayout;
    content_->setContentsMargins(0, 0, 0, 0);
    content_->setSpacing(8);
    outer->addLayout(content_);
}

}  // namespace servoprog::app
