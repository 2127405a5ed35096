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
class QComboBox;
class QProgressBar;
class QSlider;
class QLabel;
class QStackedWidget;
class QWidget;

namespace servoprog::app {

class DrawnImage;
class NumberSpinBox;
class WindowTracker;

class ModelBinding {
  public:
    // Keeps a bound widget disabled while held, whatever its model says; once released it
    // follows the model again.
    static void hold(QWidget* widget, const Control& model, bool held);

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
    // Value, range, enabled and visible of a slider. The widget counts in the slider's steps
    // (a sensitivity slider of 5..100 in steps of 5 has the positions 1..20); the user's moves
    // reach Slider::setValue as they happen, while dragging too.
    void slider(Slider& model, QSlider* widget);
    // Position, range, enabled and visible of a track bar; the user's moves reach
    // TrackBar::setPosition.
    void trackBar(TrackBar& model, QSlider* widget);
    // Check state, enabled, visible and the caption (when the model has one; otherwise the
    // widget keeps its own text). A click reaches CheckBox::userClick(), which runs the box's
    // click rule before the state flips; the widget only ever shows the model's state.
    void checkBox(CheckBox& model, QAbstractButton* widget);
    // Entries, selection, enabled and visible; the user's choice reaches ListBox::select.
    void list(ListBox& model, QComboBox* widget);
    // Value in the model's display format, range, enabled and visible. Arrow steps add the
    // model's increment to its exact value; a typed value reaches NumberEdit::setValue.
    void numberEdit(NumberEdit& model, NumberSpinBox* widget);
    // Position, (with followSize) size and (with followVisibility) visibility of a top-level
    // window; moves, showings and hidings of the window go back to the model through the
    // returned tracker. A window that sizes itself (to fit the screen) passes followSize false.
    WindowTracker* window(WindowModel& model, QWidget* widget, bool followVisibility = true,
                          bool followSize = true);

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
