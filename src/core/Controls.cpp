/*
 * Implements the setters of the control model. Each setter returns early when nothing changes;
 * otherwise it stores the value, calls notifyViews so the watchers refresh, and only then fires
 * the behaviour handler. The range setters notify first and then re-store the value clamped into
 * the new range, which may fire onChange as well. Watchers sit in a vector under increasing ids.
 */
#include "core/Controls.h"

#include <algorithm>
#include <cmath>

namespace servoprog {

double roundHalfEven(double v) {
    // With the default rounding mode, 2.5 becomes 2 and 3.5 becomes 4.
    const double r = std::nearbyint(v);  // the default rounding mode rounds halves to even
    // -0.0 compares equal to 0, so for example -0.4 rounds to -0.0 and comes back as +0.0.
    return r == 0 ? 0.0 : r;             // no negative zero
}

void Control::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    notifyViews();
}

void Control::setVisible(bool on) {
    if (visible_ == on) return;
    visible_ = on;
    notifyViews();
}

int Control::watch(std::function<void()> onAnyChange) {
    watchers_.push_back({nextWatchId_, std::move(onAnyChange)});
    // Ids start at 1 and only increase, so unwatch with an old id does not remove a later watcher.
    return nextWatchId_++;
}

void Control::unwatch(int id) {
    watchers_.erase(
        std::remove_if(watchers_.begin(), watchers_.end(), [id](const Watcher& w) { return w.id == id; }),
        watchers_.end());
}

void Control::notifyViews() {
    // The size is re-read on each step, so a watcher added during the pass is called in that same
    // pass.
    for (std::size_t i = 0; i < watchers_.size(); ++i) watchers_[i].fn();
}

void Label::setText(std::string text) {
    if (text_ == text) return;
    text_ = std::move(text);
    notifyViews();
}

void Button::setCaption(std::string caption) {
    if (caption_ == caption) return;
    caption_ = std::move(caption);
    notifyViews();
}

void Button::click() {
    // A click on a disabled or hidden button does nothing, and so does a click on a button with no
    // onClick set.
    if (!enabled() || !visible()) return;
    if (onClick) onClick();
}

void CheckBox::setChecked(bool on) {
    if (checked_ == on) return;
    checked_ = on;
    notifyViews();
    if (onChange) onChange();
}

void CheckBox::setCaption(std::string caption) {
    if (caption_ == caption) return;
    caption_ = std::move(caption);
    notifyViews();
}

void CheckBox::userClick() {
    if (!enabled() || !visible()) return;
    // onUserClick runs before the flip and sees the old state; setChecked then notifies the views
    // and fires onChange.
    if (onUserClick) onUserClick();
    setChecked(!checked_);
}

Slider::Slider(std::string name, double min, double max, double step, double value)
    : Control(std::move(name)), min_(min), max_(max), step_(step), value_(value) {}

void Slider::store(double v) {
    if (v == value_) return;
    value_ = v;
    notifyViews();
    if (onChange) onChange();
}

void Slider::setValue(double v) {
    // The value is rounded to the step before it is clamped. For example, step 0.5 and v 1.25 give
    // 2.5, which rounds to 2, so the result is 1.0. A step of zero or less keeps v as it is.
    double r = step_ > 0 ? roundHalfEven(v / step_) * step_ : v;
    // Taking max(min_, max_) keeps clamp's low bound no greater than its high bound, so an
    // inverted range yields min_.
    r = std::clamp(r, min_, std::max(min_, max_));
    store(r);
}

void Slider::setRange(double min, double max) {
    if (min == min_ && max == max_) return;
    min_ = min;
    max_ = max;
    notifyViews();
    // onChange fires only when the new range actually moves the value.
    store(std::clamp(value_, min_, std::max(min_, max_)));
}

TrackBar::TrackBar(std::string name, int min, int max, int position)
    : Control(std::move(name)), min_(min), max_(max), position_(position) {}

void TrackBar::store(int p) {
    if (p == position_) return;
    position_ = p;
    notifyViews();
    if (onChange) onChange();
}

void TrackBar::setPosition(int p) {
    // For example, in the range 0 to 100, a position of 150 is stored as 100.
    store(std::clamp(p, min_, std::max(min_, max_)));
}

void TrackBar::setRange(int min, int max) {
    if (min == min_ && max == max_) return;
    min_ = min;
    max_ = max;
    notifyViews();
    store(std::clamp(position_, min_, std::max(min_, max_)));
}

void ListBox::setItems(std::vector<std::string> items) {
    items_ = std::move(items);
    // The selection is reset without firing onChange.
    index_ = -1;
    notifyViews();
}

void ListBox::addItem(std::string item) {
    items_.push_back(std::move(item));
    notifyViews();
}

void ListBox::deleteItem(int index) {
    if (index < 0 || index >= count()) return;
    items_.erase(items_.begin() + index);
    // Only a selection past the new end is cleared. With a, b, c and c selected (index 2),
    // deleting index 0 clears it. With b selected (index 1), deleting index 0 leaves index 1, now
    // pointing at c.
    if (index_ >= count()) index_ = -1;
    notifyViews();
}

void ListBox::setItemIndex(int index) {
    if (index < 0 || index >= count()) index = -1;
    if (index == index_) return;
    index_ = index;
    notifyViews();
    if (onChange) onChange();
}

void ListBox::select(int index) {
    if (index < 0 || index >= count()) index = -1;
    const bool changed = index != index_;
    index_ = index;
    if (changed) notifyViews();
    // onChange fires even when the index is unchanged, while the views are notified only on a
    // change.
    if (onChange) onChange();
}

NumberEdit::NumberEdit(std::string name, double min, double max, double increment, double value,
                       std::string format)
    : Control(std::move(name)),
      min_(min),
      max_(max),
      increment_(increment),
      value_(value),
      format_(std::move(format)) {}

void NumberEdit::setValue(double v) {
    // Unlike Slider, the value is not rounded to the increment.
    v = std::clamp(v, min_, std::max(min_, max_));
    if (v == value_) return;
    value_ = v;
    notifyViews();
    if (onChange) onChange();
}

void NumberEdit::setRange(double min, double max) {
    if (min == min_ && max == max_) return;
    min_ = min;
    max_ = max;
    notifyViews();
    // setValue clamps the value into the new range and fires onChange if the value moved.
    setValue(value_);
}

void TextBox::setText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    notifyViews();
    if (onChange) onChange();
}

void TextBox::setReadOnly(bool on) {
    if (on == readOnly_) return;
    readOnly_ = on;
    notifyViews();
}

WindowModel::WindowModel(std::string name, int width, int height)
    : Control(std::move(name)), width_(width), height_(height) {
    // Windows start hidden; no watcher exists yet, so this notifies no one.
    setVisible(false);
}

void WindowModel::setPos(int left, int top) {
    if (left == left_ && top == top_) return;
    left_ = left;
    top_ = top;
    notifyViews();
}

void WindowModel::setSize(int width, int height) {
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    notifyViews();
}

}  // namespace servoprog
