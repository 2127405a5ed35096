#pragma once
// Binds widgets to the control model. Model to widget: every change of the control is copied
// to the widget at once, with the widget's signals blocked so that nothing echoes back. Widget
// to model: clicks and the user's moves of a window. The binding forgets its controls when it
// is destroyed; it must die before the widgets it binds (a member of their window does).

#include <QObject>
#include <functional>
#include <utility>
#include <vector>

#include "core/Controls.h"
#include "core/MainWindowModel.h"

class QAbstractButton;
class QProgressBar;
class QLabel;
class QStackedWidget;
class QWidget;

namespace servoprog::app {

class DrawnImage;
class WindowTracker;

class ModelBinding {
  public:
    ModelBinding() = default;
    ~ModelBinding();
    ModelBinding(const ModelBinding&) = delete;
    ModelBinding& operator=(const ModelBinding&) = delete;

    // Runs `apply` now and after every change of the control.
    void watch(Control& control, std::function<void()> apply);

    // Text, enabled and visible.
    void label(Label& model, QLabel* widget);
    // Caption, enabled and visible; a click reaches Button::click().
    void button(Button& model, QAbstractButton* widget);
    // Visible, enabled and left position (the top stays where the widget is); a click reaches
    // Icon::click().
    void icon(Icon& model, DrawnImage* widget);
    // Percentage and visibility.
    void progress(ProgressBar& model, QProgressBar* widget);
    // The page shown: the model counts pages from 1.
    void pages(PageControl& model, QStackedWidget* widget);
    // Position, size and (with followVisibility) visibility of a top-level window; moves,
    // showings and hidings of the window go back to the model through the returned tracker.
    WindowTracker* window(WindowModel& model, QWidget* widget, bool followVisibility = true);

  private:
    std::vector<std::pair<Control*, int>> watches_;
};

// Keeps a window model in step with what happens to its window (moves by the window system or
// the user, showing and hiding). Lives as a child of the window.
class WindowTracker : public QObject {
    Q_OBJECT
  public:
    WindowTracker(WindowModel& model, QWidget* window);
    bool eventFilter(QObject* watched, QEvent* event) override;

  signals:
    // The window system (a drag, for example) moved the window: the model has the new place.
    void movedByUser();

  private:
    WindowModel& model_;
    QWidget* window_;
};

}  // namespace servoprog::app
