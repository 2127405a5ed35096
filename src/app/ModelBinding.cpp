/*
 * Binds the model's controls to Qt widgets in both directions. Each binding registers a refresh
 * function through watch(), which shows the model's state at once and again on every change. The
 * returned ids are kept in watches_ and unwatched in the destructor, so the controls must outlive
 * the binding. Refreshes write with the widget's signals blocked, so showing a model value never
 * comes back as user input. User input goes to the model through connected signals, and the widget
 * is then re-shown from the model, so a refused value springs back. hold() marks a widget so that
 * followCommon keeps it disabled whatever the model says. WindowTracker reports the user's moves
 * and explicit show or hide back to the WindowModel.
 */
#include "app/ModelBinding.h"

#include "app/DrawnImage.h"
#include "app/EditorWidgets.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QStackedWidget>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace servoprog::app {

namespace {

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// Marks a widget as held; followCommon reads it, so a later refresh of an enabled model does not
// undo a hold.
constexpr const char* kHeldProperty = "servoprogHeld";

void followCommon(const Control& model, QWidget* widget) {
    // Enabled only when the model is enabled and the widget is not held; model enabled but held
    // gives disabled.
    widget->setEnabled(model.enabled() && !widget->property(kHeldProperty).toBool());
    widget->setVisible(model.visible());
}

// A slider widget counts whole steps of its model.
double stepOf(const Slider& model) {
    // A step of zero or less counts as 1, so the divisions below never divide by zero.
    return model.step() > 0 ? model.step() : 1.0;
}
int toSteps(double value, double step) {
    // Rounds to the nearest whole step: value 2.5 with step 0.5 gives 5.
    return static_cast<int>(std::lround(value / step));
}

// Range, page step and position of a slider widget, with its signals blocked.
void showOnSlider(QSlider* widget, int min, int max, int position) {
    const QSignalBlocker block(widget);
    if (widget->minimum() != min || widget->maximum() != max) {
        widget->setRange(min, max);
        // The page step is a tenth of the range, at least 1: a range of 0..25 gives 2, and 0..5
        // gives 1.
        widget->setPageStep(std::max(1, (max - min) / 10));
    }
    if (widget->value() != position) widget->setValue(position);
}

void showSlider(const Slider& model, QSlider* widget) {
    const double step = stepOf(model);
    // The minimum rounds up and the maximum rounds down, with a 1e-9 margin for floating error, so
    // every step lies inside the model's range. For example, min 0.25, max 10 and step 0.5 give
    // steps 1..20. The maximum is never below the minimum.
    const int min = static_cast<int>(std::ceil(model.min() / step - 1e-9));
    const int max = std::max(min, static_cast<int>(std::floor(model.max() / step + 1e-9)));
    showOnSlider(widget, min, max, toSteps(model.value(), step));
}

void showNumber(const NumberEdit& model, NumberSpinBox* widget) {
    {
        const QSignalBlocker block(widget);
        // The range is set only when it differs, with the maximum raised to the minimum if it lies
        // below it.
        if (widget->minimum() != model.min() || widget->maximum() != model.max())
            widget->setRange(model.min(), std::max(model.min(), model.max()));
        widget->setSingleStep(model.increment());
    }
    // Shown after the range is updated, so the value is not clamped to the old range.
    widget->showValue(model.value());
}

}  // namespace

void ModelBinding::hold(QWidget* widget, const Control& model, bool held) {
    // Kept as a property so that later refreshes through followCommon honour it; held false gives
    // the model's own enabled state back.
    widget->setProperty(kHeldProperty, held);
    widget->setEnabled(model.enabled() && !held);
}

ModelBinding::~ModelBinding() {
    for (auto& [control, id] : watches_) control->unwatch(id);
}

void ModelBinding::watch(Control& control, std::function<void()> apply) {
    // Applied once before registering, so the widget matches the model even if the model never
    // changes.
    apply();
    watches_.emplace_back(&control, control.watch(std::move(apply)));
}

void ModelBinding::label(Label& model, QLabel* widget) {
    // Labels show the servo's name and other text from outside: never as rich text.
    widget->setTextFormat(Qt::PlainText);
    watch(model, [&model, widget] {
        const QSignalBlocker block(widget);
        const QString text = qs(model.text());
        if (widget->text() != text) widget->setText(text);
        followCommon(model, widget);
    });
}

void ModelBinding::button(Button& model, QAbstractButton* widget) {
    watch(model, [&model, widget] {
        const QSignalBlocker block(widget);
        const QString caption = qs(model.caption());
        if (widget->text() != caption) widget->setText(caption);
        followCommon(model, widget);
    });
    // The widget is the connection's context, so the handler goes when the widget is deleted; the
    // model must outlive the widget.
    QObject::connect(widget, &QAbstractButton::clicked, widget, [&model] { model.click(); });
}

void ModelBinding::icon(Icon& model, DrawnImage* widget) {
    watch(model, [&model, widget] {
        // Only x follows the model; y stays where the layout put the icon.
        if (widget->x() != model.left()) widget->move(model.left(), widget->y());
        followCommon(model, widget);
    });
    QObject::connect(widget, &DrawnImage::clicked, widget, [&model] { model.click(); });
}

void ModelBinding::progress(ProgressBar& model, QProgressBar* widget) {
    watch(model, [&model, widget] {
        if (widget->value() != model.percent()) {
            // QProgressBar paints a new value at once; a flow moves it while it runs, so the
            // paint is left to the event loop, with the window's other paints.
            widget->setUpdatesEnabled(false);
            widget->setValue(model.percent());
            widget->setUpdatesEnabled(true);
        }
        followCommon(model, widget);
    });
}

void ModelBinding::pages(PageControl& model, QStackedWidget* widget) {
    watch(model, [&model, widget] {
        // The model numbers pages from 1: active page 1 is index 0.
        const int index = model.activePage() - 1;
        if (index < 0 || index >= widget->count()) return;  // no such page: keep the one shown
        const QSignalBlocker block(widget);
        widget->setCurrentIndex(index);
    });
}

void ModelBinding::slider(Slider& model, QSlider* widget) {
    watch(model, [&model, widget] {
        showSlider(model, widget);
        followCommon(model, widget);
    });
    QObject::connect(widget, &QSlider::valueChanged, widget, [&model, widget](int steps) {
        // Steps become a model value again: 5 steps of 0.5 give 2.5.
        model.setValue(steps * stepOf(model));
        showSlider(model, widget);  // a value the model refused shows as it stands
    });
}

void ModelBinding::trackBar(TrackBar& model, QSlider* widget) {
    watch(model, [&model, widget] {
        showOnSlider(widget, model.min(), std::max(model.min(), model.max()), model.position());
        followCommon(model, widget);
    });
    QObject::connect(widget, &QSlider::valueChanged, widget, [&model, widget](int position) {
        model.setPosition(position);
        // The model's own position is shown again, so a refused or clamped position springs back.
        showOnSlider(widget, model.min(), std::max(model.min(), model.max()), model.position());
    });
}

void ModelBinding::checkBox(CheckBox& model, QAbstractButton* widget) {
    // Needed for isChecked and setChecked to hold a state.
    widget->setCheckable(true);
    watch(model, [&model, widget] {
        const QSignalBlocker block(widget);
        const QString caption = qs(model.caption());
        // An empty model caption leaves the widget's text as it is.
        if (!caption.isEmpty() && widget->text() != caption) widget->setText(caption);
        if (widget->isChecked() != model.checked()) widget->setChecked(model.checked());
        followCommon(model, widget);
    });
    QObject::connect(widget, &QAbstractButton::clicked, widget, [&model, widget] {
        {
            // A standard check box has flipped itself already: only the model decides.
            const QSignalBlocker block(widget);
            widget->setChecked(model.checked());
        }
        // Called after the widget is reset; if the model's checked state changes, its watcher
        // shows the new state.
        model.userClick();
    });
}

void ModelBinding::list(ListBox& model, QComboBox* widget) {
    watch(model, [&model, widget] {
        const QSignalBlocker block(widget);
        QStringList items;
        for (const std::string& item : model.items()) items << qs(item);
        bool same = widget->count() == items.size();
        // The list is rebuilt only when an item differs, since clear() would also drop the current
        // selection.
        for (int i = 0; same && i < items.size(); ++i) same = widget->itemText(i) == items[i];
        if (!same) {
            widget->clear();
            widget->addItems(items);
        }
        if (widget->currentIndex() != model.itemIndex()) widget->setCurrentIndex(model.itemIndex());
        followCommon(model, widget);
    });
    // activated fires only on the user's choice, not on setCurrentIndex, so refreshes do not call
    // select().
    QObject::connect(widget, &QComboBox::activated, widget, [&model, widget](int index) {
        model.select(index);
        const QSignalBlocker block(widget);
        if (widget->currentIndex() != model.itemIndex()) widget->setCurrentIndex(model.itemIndex());
    });
}

void ModelBinding::numberEdit(NumberEdit& model, NumberSpinBox* widget) {
    // The display format is set once, when binding; later refreshes do not change it.
    widget->setDisplayFormat(parseDisplayFormat(model.format()));
    watch(model, [&model, widget] {
        showNumber(model, widget);
        followCommon(model, widget);
    });
    QObject::connect(widget, &NumberSpinBox::stepped, widget, [&model, widget](int steps) {
        // The new value is the current value plus the amount stepAmount gives for the step count
        // and the model's increment.
        model.setValue(model.value() + widget->stepAmount(steps, model.increment()));
        showNumber(model, widget);
    });
    QObject::connect(widget, &NumberSpinBox::typed, widget, [&model, widget](double value) {
        model.setValue(value);
        showNumber(model, widget);
    });
}

WindowTracker* ModelBinding::window(WindowModel& model, QWidget* widget, bool followVisibility,
                                    bool followSize) {
    watch(model, [&model, widget, followVisibility, followSize] {
        // The window is moved only when its position differs, so a Move event matching the model
        // reads as the model's own move.
        if (widget->pos() != QPoint(model.left(), model.top())) widget->move(model.left(), model.top());
        if (followSize && widget->size() != QSize(model.width(), model.height()))
            widget->setFixedSize(model.width(), model.height());
        if (followVisibility && widget->isVisible() != model.visible()) widget->setVisible(model.visible());
    });
    // The tracker is parented to the widget and is deleted with it.
    auto* tracker = new WindowTracker(model, widget);
    widget->installEventFilter(tracker);
    return tracker;
}

WindowTracker::WindowTracker(WindowModel& model, QWidget* window)
    : QObject(window), model_(model), window_(window) {}

bool WindowTracker::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_) return false;
    switch (event->type()) {
        case QEvent::Move: {
            const QPoint p = window_->pos();
            // A move to the model's own position came from the binding above: it is not reported
            // as a user move.
            if (p.x() == model_.left() && p.y() == model_.top()) break;  // the model moved it
            // The model is updated before the signal, so listeners read the new position.
            model_.setPos(p.x(), p.y());
            emit movedByUser();
            break;
        }
        case QEvent::Show:
            // Minimising and restoring are the window system's own showings: the model keeps them.
            if (!event->spontaneous()) model_.setVisible(true);
            break;
        case QEvent::Hide:
            if (!event->spontaneous()) model_.setVisible(false);
            break;
        default:
            break;
    }
    // Always false: the window still gets every event.
    return false;
}

}  // namespace servoprog::app
