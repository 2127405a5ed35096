/*
 * Tests for the control models: how Slider rounds and clamps, and when the change events of
 * Slider, TrackBar, CheckBox and ListBox fire. Each test builds one control, counts or records its
 * callbacks and drives its setters. It then checks both the resulting value and the number of
 * events. Across these controls a setter raises onChange only when the stored value really
 * differs, while ListBox::select and views on a Button fire on each call or property change.
 */
#include <gtest/gtest.h>

#include "core/Controls.h"

using namespace servoprog;

// Rounding is in units of the step, with ties going to the even unit, before clamping. For
// example, step 5 and 37.5 gives 7.5 units, which rounds to 8, so 40, while 32.5 gives 6.5, which
// rounds to 6, so 30. With step 1, 0.405 rounds to 0 and is then clamped up to the minimum 1.
TEST(Slider, RoundsToStepHalvesToEvenThenClamps) {
    struct Case {
        double step, min, max, in, out;
    } cases[] = {
        {5, 5, 100, 37, 35},    {5, 5, 100, 38, 40},   {5, 5, 100, 37.5, 40}, {5, 5, 100, 32.5, 30},
        {1, 1, 255, 50.5, 50},  {1, 1, 255, 51.5, 52}, {1, 1, 255, 0.405, 1}, {1, 1, 255, 300, 255},
        {1, -25, 25, -28, -25}, {1, -25, 25, -0.4, 0},
    };
    for (const auto& c : cases) {
        // The last argument is the starting value, here the minimum, so each case starts from the
        // bottom of its range.
        Slider s("s", c.min, c.max, c.step, c.min);
        s.setValue(c.in);
        EXPECT_EQ(s.value(), c.out) << "step " << c.step << " in " << c.in;
    }
}

// setValue(100.2) rounds back to the current 100 and so counts as no change. Narrowing the range
// to 130..255 pulls 120 up to 130, which does count as a change.
TEST(Slider, ChangeFiresOnlyOnRealChangeAndRangeReclamps) {
    Slider s("s", 1, 255, 1, 100);
    int changes = 0;
    s.onChange = [&] { ++changes; };
    s.setValue(100.2);  // rounds to the same value
    EXPECT_EQ(changes, 0);
    s.setValue(120);
    EXPECT_EQ(changes, 1);
    s.setRange(130, 255);
    EXPECT_EQ(s.value(), 130);
    EXPECT_EQ(changes, 2);
    s.setRange(1, 255);  // value inside: no event
    EXPECT_EQ(changes, 2);
}

// The initial position is the minimum 5, so setPosition(0) clamps to 5 and raises no event, while
// 250 clamps to 100 and raises one.
TEST(TrackBar, ClampsAndFiresOnlyOnChange) {
    TrackBar t("t", 5, 100, 5);
    int changes = 0;
    t.onChange = [&] { ++changes; };
    t.setPosition(0);
    EXPECT_EQ(t.position(), 5);
    EXPECT_EQ(changes, 0);
    t.setPosition(250);
    EXPECT_EQ(t.position(), 100);
    EXPECT_EQ(changes, 1);
}

// The click handler sees the box still unchecked ("click:off") because it runs before the flip. A
// disabled box ignores userClick completely, so neither handler runs.
TEST(CheckBox, UserClickRunsClickHandlerBeforeTheFlipAndNotWhenDisabled) {
    CheckBox box("b");
    std::vector<std::string> seen;
    box.onUserClick = [&] { seen.push_back(box.checked() ? "click:on" : "click:off"); };
    box.onChange = [&] { seen.push_back(box.checked() ? "change:on" : "change:off"); };
    box.userClick();
    box.setChecked(true);  // no change, no event
    box.setEnabled(false);
    box.userClick();
    EXPECT_EQ(seen, (std::vector<std::string>{"click:off", "change:on"}));
}

// setItemIndex fires only when the index changes, but select fires even for the current index. An
// index out of range, or deleting the selected item, leaves the index at -1.
TEST(ListBox, SelectAlwaysFiresSetItemIndexOnlyOnChange) {
    ListBox list("l");
    list.setItems({"a", "b"});
    int changes = 0;
    list.onChange = [&] { ++changes; };
    list.setItemIndex(1);
    list.setItemIndex(1);
    EXPECT_EQ(changes, 1);
    list.select(1);
    EXPECT_EQ(changes, 2);
    list.setItemIndex(7);
    EXPECT_EQ(list.itemIndex(), -1);
    list.addItem("c");
    list.setItemIndex(2);
    list.deleteItem(2);
    EXPECT_EQ(list.itemIndex(), -1);
}

// Views count three property changes: the caption and two enable changes. The clicks themselves do
// not notify views, and after unwatch the last setCaption is no longer seen.
TEST(Controls, ViewsSeeEveryPropertyChange) {
    Button b("b");
    int views = 0, clicks = 0;
    int id = b.watch([&] { ++views; });
    b.onClick = [&] { ++clicks; };
    b.setCaption("Read");
    b.setEnabled(false);
    b.click();  // disabled: no click
    b.setEnabled(true);
    b.click();
    b.unwatch(id);
    b.setCaption("Write");
    EXPECT_EQ(views, 3);
    EXPECT_EQ(clicks, 1);
}
