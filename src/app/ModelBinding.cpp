#include "app/ModelBinding.h"

#include "app/DrawnImage.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QWidget>

namespace servoprog::app {

namespace {

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

void followCommon(const Control& model, QWidget* widget) {
    widget->setEnabled(model.enabled());
    widget->setVisible(model.visible());
}

}  // namespace

ModelBinding::~ModelBinding() {
    for (auto& [control, id] : watches_) control->unwatch(id);
}

void ModelBinding::watch(Control& control, std::function<void()> apply) {
    apply();
    watches_.emplace_back(&control, control.watch(std::move(apply)));
}

void ModelBinding::label(Label& model, QLabel* widget) {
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
    QObject::connect(widget, &QAbstractButton::clicked, widget, [&model] { model.click(); });
}

void ModelBinding::icon(Icon& model, DrawnImage* widget) {
    watch(model, [&model, widget] {
        if (widget->x() != model.left()) widget->move(model.left(), widget->y());
        followCommon(model, widget);
    });
    QObject::connect(widget, &DrawnImage::clicked, widget, [&model] { model.click(); });
}

void ModelBinding::progress(ProgressBar& model, QProgressBar* widget) {
    watch(model, [&model, widget] {
        if (widget->value() != model.percent()) widget->setValue(model.percent());
        followCommon(model, widget);
    });
}

void ModelBinding::pages(PageControl& model, QStackedWidget* widget) {
    watch(model, [&model, widget] {
        const int index = model.activePage() - 1;
        if (index < 0 || index >= widget->count()) return;  // no such page: keep the one shown
        const QSignalBlocker block(widget);
        widget->setCurrentIndex(index);
    });
}

WindowTracker* ModelBinding::window(WindowModel& model, QWidget* widget, bool followVisibility) {
    watch(model, [&model, widget, followVisibility] {
        if (widget->pos() != QPoint(model.left(), model.top())) widget->move(model.left(), model.top());
        if (widget->size() != QSize(model.width(), model.height()))
            widget->setFixedSize(model.width(), model.height());
        if (followVisibility && widget->isVisible() != model.visible()) widget->setVisible(model.visible());
    });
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
            if (p.x() == model_.left() && p.y() == model_.top()) break;  // the model moved it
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
    return false;
}

}  // namespace servoprog::app
