#pragma once
// The control model: every control of the windows is a small object with its value, range,
// enabled and visible state. Two kinds of listeners:
//  - the control's own event (onChange, onClick): the behaviour's handler, fired synchronously
//    and only when the value or check state really changes; a handler that changes another
//    control runs that control's handler at once, nested;
//  - views (watch): the Qt window mirrors the control; called after every property change.
// The Qt layer binds widgets to these objects both ways; tests and the command-line tool use
// them without widgets.

#include <functional>
#include <string>
#include <vector>

namespace servoprog {

class Control {
  public:
    explicit Control(std::string name) : name_(std::move(name)) {}
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const std::string& name() const { return name_; }

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool visible() const { return visible_; }
    void setVisible(bool on);

    // Registers a view callback, run after any property of the control changed.
    // Returns an id for unwatch().
    int watch(std::function<void()> onAnyChange);
    void unwatch(int id);

  protected:
    void notifyViews();

  private:
    std::string name_;
    bool enabled_ = true;
    bool visible_ = true;
    struct Watcher {
        int id;
        std::function<void()> fn;
    };
    std::vector<Watcher> watchers_;
    int nextWatchId_ = 1;
};

class Label : public Control {
  public:
    using Control::Control;
    const std::string& text() const { return text_; }
    void setText(std::string text);

  private:
    std::string text_;
};

// A push button. click() is the user's click: it does nothing while the button is disabled.
class Button : public Control {
  public:
    using Control::Control;
    const std::string& caption() const { return caption_; }
    void setCaption(std::string caption);
    std::function<void()> onClick;
    void click();

  private:
    std::string caption_;
};

// A check box. setChecked fires onChange when the state changes. userClick() is a click by
// the user on an enabled box: onUserClick runs first (seeing the state before the click),
// then the state flips (which fires onChange).
class CheckBox : public Control {
  public:
    using Control::Control;
    bool checked() const { return checked_; }
    void setChecked(bool on);
    void userClick();
    // The text beside the box ("FUTABA SR", "Inversion"); empty for the hidden holders.
    const std::string& caption() const { return caption_; }
    void setCaption(std::string caption);
    std::function<void()> onChange;
    std::function<void()> onUserClick;

  private:
    bool checked_ = false;
    std::string caption_;
};

// A slider of the drawn scene: holds a floating value that setValue rounds to the nearest
// multiple of the step (halves to the even multiple) and then clamps into [min, max].
class Slider : public Control {
  public:
    Slider(std::string name, double min, double max, double step, double value);
    double value() const { return value_; }
    void setValue(double v);
    double min() const { return min_; }
    double max() const { return max_; }
    double step() const { return step_; }
    // Changes the range; a value now outside it is clamped (and fires onChange).
    void setRange(double min, double max);
    void setMin(double min) { setRange(min, max_); }
    void setMax(double max) { setRange(min_, max); }
    std::function<void()> onChange;

  private:
    void store(double v);
    double min_, max_, step_, value_;
};

// A whole-number track bar (the hidden holders and the visible track bars of page four):
// setPosition clamps into [min, max].
class TrackBar : public Control {
  public:
    TrackBar(std::string name, int min, int max, int position);
    int position() const { return position_; }
    void setPosition(int p);
    int min() const { return min_; }
    int max() const { return max_; }
    void setRange(int min, int max);
    void setMin(int min) { setRange(min, max_); }
    void setMax(int max) { setRange(min_, max); }
    std::function<void()> onChange;

  private:
    void store(int p);
    int min_, max_, position_;
};

// A list of text entries with one selected entry (-1: none).
class ListBox : public Control {
  public:
    using Control::Control;
    const std::vector<std::string>& items() const { return items_; }
    void setItems(std::vector<std::string> items);  // selection becomes -1
    void addItem(std::string item);
    void deleteItem(int index);  // a selection past the end becomes -1
    int count() const { return static_cast<int>(items_.size()); }
    int itemIndex() const { return index_; }
    // Selects an entry (out of range: -1); fires onChange only when the selection changes.
    void setItemIndex(int index);
    // A selection by the user or another part of the program: fires onChange even when the
    // entry was already selected.
    void select(int index);
    std::function<void()> onChange;

  private:
    std::vector<std::string> items_;
    int index_ = -1;
};

// A number edit (spin edit or number box): an exact value clamped into [min, max].
// `increment` is what the arrows add; it does not round the value. `format` is how the
// window shows it (for example "0.0 %" or "0 C").
class NumberEdit : public Control {
  public:
    NumberEdit(std::string name, double min, double max, double increment, double value,
               std::string format = "0.0");
    double value() const { return value_; }
    void setValue(double v);
    double min() const { return min_; }
    double max() const { return max_; }
    double increment() const { return increment_; }
    const std::string& format() const { return format_; }
    void setRange(double min, double max);
    std::function<void()> onChange;

  private:
    double min_, max_, increment_, value_;
    std::string format_;
};

// A one-line text box.
class TextBox : public Control {
  public:
    using Control::Control;
    const std::string& text() const { return text_; }
    void setText(std::string text);  // fires onChange when the text changes
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool on);
    std::function<void()> onChange;

  private:
    std::string text_;
    bool readOnly_ = false;
};

// Position, size and visibility of a window.
class WindowModel : public Control {
  public:
    WindowModel(std::string name, int width, int height);
    int left() const { return left_; }
    int top() const { return top_; }
    int width() const { return width_; }
    int height() const { return height_; }
    void setPos(int left, int top);
    void setSize(int width, int height);
    void setHeight(int height) { setSize(width_, height); }
    void show() { setVisible(true); }
    void hide() { setVisible(false); }

  private:
    int left_ = 0, top_ = 0, width_, height_;
};

// Rounds to the nearest whole number, halves to even (the rounding of the sliders).
double roundHalfEven(double v);

}  // namespace servoprog
