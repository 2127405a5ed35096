/*
 * Builds the editor's widgets into the two parameter pages and binds each one to its Editor
 * control through the single binding_ member. Each helper creates a widget, gives it its model's
 * name as object name, styles it, binds it and returns it for a group builder to place in a grid
 * or column. The constructor builds page one, then page four, then the change marks. The marks
 * must come last because markChanges finds its widgets by those object names.
 */
#include "app/ParameterPages.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include "app/ChangeMarks.h"
#include "app/EditorWidgets.h"
#include "app/ProtectionChartView.h"
#include "app/Theme.h"

namespace servoprog::app {

namespace {

// The page size: the body's geometry is cut from it and ChangeMarks gets it as the area it covers.
constexpr int kPageWidth = 995;
constexpr int kPageHeight = 467;
// Minimum width of a value label, so that the slider column beside it does not shift as the value
// text grows or shrinks.
constexpr int kValueLabelWidth = 168;  // "Damping Factor: 600", "PWM Power: 100.0 %"
constexpr int kRowHeight = 28;
constexpr int kEditWidth = 104;
constexpr int kListWidth = 190;
// Set on the limit edits through setLargeStep; the small step stays the model's own increment.
constexpr double kTemperatureLargeStep = 5;  // Page Up / Page Down on the limits, in C
constexpr double kCurrentLargeStep = 1;      // in A

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// No outer margins: the spacing around a grid comes from the group panel that holds it.
QGridLayout* newGrid() {
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    return grid;
}

// The editor's area of a page: three columns of groups below the identity captions.
QHBoxLayout* pageBody(QWidget* page) {
    // The body is placed by fixed geometry, not by a layout of the page, leaving the top kBodyTop
    // pixels to the captions above. With a page height of 467 that leaves 421 pixels.
    auto* body = new QWidget(page);
    body->setObjectName(QStringLiteral("editorBody"));
    body->setGeometry(0, ParameterPages::kBodyTop, kPageWidth, kPageHeight - ParameterPages::kBodyTop);
    auto* columns = new QHBoxLayout(body);
    columns->setContentsMargins(16, 0, 16, 14);
    columns->setSpacing(12);
    return columns;
}

// The stretch shares the body's width between the columns. Page one uses 11, 6 and 7, so the first
// column gets 11/24 of the width left after margins and spacing.
QVBoxLayout* column(QHBoxLayout* columns, int stretch) {
    auto* col = new QVBoxLayout;
    col->setSpacing(12);
    columns->addLayout(col, stretch);
    return col;
}

// A caption of the page's own (not a model label): column heads of the protection levels.
QLabel* caption(const QString& text) {
    // Created without a parent; the grid it is added to reparents it.
    auto* l = new QLabel(text);
    l->setProperty("columnHead", true);
    l->setFont(theme::arial(11, true));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

}  // namespace

// Both pages must be built before markChanges, which looks their widgets up by name.
ParameterPages::ParameterPages(Editor& editor, QWidget* pageOne, QWidget* pageFour) : editor_(editor) {
    buildPageOne(pageOne);
    buildPageFour(pageFour);
    markChanges(pageOne, pageFour);
}

ParameterPages::~ParameterPages() = default;

void ParameterPages::markChanges(QWidget* pageOne, QWidget* pageFour) {
    // The marks read the editor's pending changes and draw over both pages.
    marks_ = std::make_unique<ChangeMarks>(editor_.pendingChanges, std::vector<QWidget*>{pageOne, pageFour},
                                           QSize(kPageWidth, kPageHeight));
    // The control that shows each setting, by the setting's name in the editor; a slider's
    // mark goes on its value label. The power tuning values are in their own dialog: the
    // count includes them.
    struct Mark {
        const char* key;
        const char* widget;
    };
    // Each key is paired with the object name a helper gave the widget, which is the model
    // control's name.
    const Mark pageOneMarks[] = {
        {"travel_left", "lbl2"},
        {"travel_right", "lbl11"},
        {"neutral", "lbl6"},
        {"inversion", "vgchckbxCheckBox2"},
        {"pwm_power", "lbl3"},
        {"damping", "lbl4"},
        {"sensitivity", "lbl5"},
        {"soft_start", "vgchckbxCheckBox1"},
        {"soft_start_level", "vghdcmbtxtbxSoftst"},
        {"futaba_sr", "vgckNB"},
        {"sanwa_sr", "vgckSSR"},
        {"futaba_ur", "vgckUR"},
        {"signal_loss", "vghdcmbtxtbxHudComboTextBox1"},
        {"overload_protection", "vgchckbxCheckBox5"},
        {"level1_power", "edtL1PWM"},
        {"level1_time", "edtL1Time"},
        {"level2_power", "edtL2PWM"},
        {"level2_time", "edtL2Time"},
        {"level3_power", "edtL3PWM"},
        {"level3_time", "edtL3Time"},
        {"temperature_limit", "cxSpinEditTemp"},
        {"current_limit", "cxSpinEditCurr"},
    };
    const Mark pageFourMarks[] = {{"pwm_power", "lbl13"}, {"pro_ptl", "lbl12"}, {"inversion", "ck1"}};
    // findChild searches all descendants of the page by object name and returns nullptr when none
    // has that name.
    for (const auto& m : pageOneMarks)
        marks_->add(m.key, pageOne->findChild<QWidget*>(QString::fromLatin1(m.widget)));
    for (const auto& m : pageFourMarks)
        marks_->add(m.key, pageFour->findChild<QWidget*>(QString::fromLatin1(m.widget)));
    // Draws the marks once for the pending changes as they stand now.
    marks_->refresh();
}

void ParameterPages::buildPageOne(QWidget* page) {
    QHBoxLayout* columns = pageBody(page);
    QVBoxLayout* motion = column(columns, 11);
    motion->addWidget(travelGroup());
    motion->addWidget(powerGroup());
    motion->addStretch(1);
    QVBoxLayout* signal = column(columns, 6);
    signal->addWidget(softStartGroup());
    signal->addWidget(signalGroup());
    signal->addWidget(signalLossGroup());
    signal->addStretch(1);
    QVBoxLayout* protection = column(columns, 7);
    protection->addWidget(protectionGroup());
    protection->addWidget(limitsGroup());
    protection->addStretch(1);
}

void ParameterPages::buildPageFour(QWidget* page) {
    QHBoxLayout* columns = pageBody(page);
    QVBoxLayout* settings = column(columns, 11);
    auto* power = new GroupPanel(QStringLiteral("POWER & PROPTL"));
    QGridLayout* grid = newGrid();
    // The two track bar rows land in grid rows 0 and 1, since trackBarRow counts the widgets
    // already in the grid.
    trackBarRow(grid, editor_.lbl13, editor_.rztr3);
    trackBarRow(grid, editor_.lbl12, editor_.rztr2);
    power->content()->addLayout(grid);
    settings->addWidget(power);
    auto* direction = new GroupPanel(QStringLiteral("DIRECTION"));
    direction->content()->addWidget(checkBox(editor_.ck1));
    settings->addWidget(direction);
    settings->addStretch(1);
    // The Rune has three settings: the other columns of page one stay empty, so that the
    // group keeps the width it has there.
    column(columns, 6)->addStretch(1);
    column(columns, 7)->addStretch(1);
}

GroupPanel* ParameterPages::travelGroup() {
    auto* group = new GroupPanel(QStringLiteral("TRAVEL & NEUTRAL"));
    QGridLayout* grid = newGrid();
    // Each sliderRow adds two widgets, so these three rows land in grid rows 0, 1 and 2.
    sliderRow(grid, editor_.lbl2, editor_.vgtrckbrAngle);
    sliderRow(grid, editor_.lbl11, editor_.vgtrckbrTrackBar2);
    sliderRow(grid, editor_.lbl6, editor_.vgtrckbrNeutral);
    group->content()->addLayout(grid);
    group->content()->addWidget(checkBox(editor_.vgchckbxCheckBox2));
    return group;
}

GroupPanel* ParameterPages::powerGroup() {
    auto* group = new GroupPanel(QStringLiteral("POWER, DAMPING & SENSITIVITY"));
    QGridLayout* grid = newGrid();
    sliderRow(grid, editor_.lbl3, editor_.vgtrckbrPWM);
    sliderRow(grid, editor_.lbl4, editor_.vgtrckbrDamping);
    sliderRow(grid, editor_.lbl5, editor_.vgtrckbrSensi);
    group->content()->addLayout(grid);
    return group;
}

GroupPanel* ParameterPages::softStartGroup() {
    auto* group = new GroupPanel(QStringLiteral("SOFT START"));
    // The own text is shown only while the model has no caption of its own.
    group->content()->addWidget(checkBox(editor_.vgchckbxCheckBox1, QStringLiteral("Enabled")));
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(label(editor_.vglblLabel1SoftStart));
    auto* levels = new ThemedComboBox;
    // The object name is the model's name, so that the soft start level's change mark finds this
    // combo box.
    levels->setObjectName(qs(editor_.vghdcmbtxtbxSoftst.name()));
    levels->setFixedHeight(kRowHeight);
    binding_.list(editor_.vghdcmbtxtbxSoftst, levels);
    row->addWidget(levels, 1);
    group->content()->addLayout(row);
    return group;
}

GroupPanel* ParameterPages::signalGroup() {
    auto* group = new GroupPanel(QStringLiteral("SIGNAL MODE"));
    // The three signal mode boxes are stacked in this order, each bound to its own CheckBox.
    for (CheckBox* box : {&editor_.vgckNB, &editor_.vgckSSR, &editor_.vgckUR})
        group->content()->addWidget(checkBox(*box));
    return group;
}

GroupPanel* ParameterPages::signalLossGroup() {
    auto* group = new GroupPanel(QStringLiteral("ON SIGNAL LOSS"));
    auto* loss = new ThemedComboBox;
    loss->setObjectName(qs(editor_.vghdcmbtxtbxHudComboTextBox1.name()));
    loss->setFixedHeight(kRowHeight);
    loss->setMinimumWidth(kListWidth);
    binding_.list(editor_.vghdcmbtxtbxHudComboTextBox1, loss);
    group->content()->addWidget(loss);
    return group;
}

GroupPanel* ParameterPages::protectionGroup() {
    auto* group = new GroupPanel(QStringLiteral("OVERLOAD PROTECTION"));
    group->content()->addWidget(checkBox(editor_.vgchckbxCheckBox5, QStringLiteral("Enabled")));
    QGridLayout* grid = newGrid();
    // Row 0 holds the column heads over the power and time columns; the level labels fill column 0
    // in rows 1 to 3.
    grid->addWidget(caption(QStringLiteral("Power")), 0, 1);
    grid->addWidget(caption(QStringLiteral("Time")), 0, 2);
    Label* captions[3] = {&editor_.lbl8, &editor_.lbl9, &editor_.lbl10};
    // Power and time alternate: level 0 takes entries 0 and 1, level 2 takes entries 4 and 5.
    auto edits = editor_.protectionEdits();  // L1 power, L1 time, L2 power, ...
    for (int level = 0; level < 3; ++level) {
        grid->addWidget(label(*captions[level]), level + 1, 0);
        grid->addWidget(numberEdit(*edits[2 * level]), level + 1, 1);
        grid->addWidget(numberEdit(*edits[2 * level + 1]), level + 1, 2);
    }
    // Only column 0 stretches, so the edits keep to the right edge of the group.
    grid->setColumnStretch(0, 1);
    group->content()->addLayout(grid);
    // The chart watches its controls through this page's binding, so those watches end when
    // binding_ does.
    group->content()->addWidget(new ProtectionChartView(editor_, binding_));
    return group;
}

GroupPanel* ParameterPages::limitsGroup() {
    auto* group = new GroupPanel(QStringLiteral("TEMPERATURE & CURRENT LIMITS"));
    QGridLayout* grid = newGrid();
    // The edit is created and bound first, then given its large step before being placed in the
    // grid.
    NumberSpinBox* temperature = numberEdit(editor_.cxSpinEditTemp);
    temperature->setLargeStep(kTemperatureLargeStep);
    NumberSpinBox* current = numberEdit(editor_.cxSpinEditCurr);
    current->setLargeStep(kCurrentLargeStep);
    grid->addWidget(label(editor_.lbOTP), 0, 0);
    grid->addWidget(temperature, 0, 1);
    grid->addWidget(label(editor_.lbOCV), 1, 0);
    grid->addWidget(current, 1, 1);
    grid->setColumnStretch(0, 1);
    group->content()->addLayout(grid);
    return group;
}

void ParameterPages::sliderRow(QGridLayout* grid, Label& labelModel, Slider& model) {
    // This holds only while the grid contains nothing but two-widget rows. On the first call the
    // count is 0, giving row 0; after one row it is 2, giving row 1.
    const int row = grid->count() / 2;  // two widgets a row
    QLabel* value = label(labelModel);
    value->setMinimumWidth(kValueLabelWidth);
    grid->addWidget(value, row, 0);
    QSlider* widget = newSlider(model.name());
    binding_.slider(model, widget);
    grid->addWidget(widget, row, 1);
    // The slider column takes all extra width, so the value labels keep their minimum width.
    grid->setColumnStretch(1, 1);
}

void ParameterPages::trackBarRow(QGridLayout* grid, Label& labelModel, TrackBar& model) {
    const int row = grid->count() / 2;  // two widgets a row
    QLabel* value = label(labelModel);
    value->setMinimumWidth(kValueLabelWidth);
    grid->addWidget(value, row, 0);
    QSlider* widget = newSlider(model.name());
    binding_.trackBar(model, widget);
    grid->addWidget(widget, row, 1);
    grid->setColumnStretch(1, 1);
}

// The value label's text, enabled state and visibility come from the model through the binding.
QLabel* ParameterPages::label(Label& model) {
    auto* l = new QLabel;
    l->setObjectName(qs(model.name()));
    l->setProperty("editorLabel", true);
    l->setFont(theme::arial(13, true));
    l->setMinimumHeight(kRowHeight);
    binding_.label(model, l);
    return l;
}

QSlider* ParameterPages::newSlider(const std::string& name) {
    auto* s = new QSlider(Qt::Horizontal);
    s->setObjectName(qs(name));
    s->setTracking(true);  // the model follows while the handle is dragged
    s->setFixedHeight(kRowHeight);
    s->setCursor(Qt::PointingHandCursor);
    return s;
}

// An empty ownText leaves the box without text of its own whenever the model has no caption.
ThemedCheckBox* ParameterPages::checkBox(CheckBox& model, const QString& ownText) {
    auto* box = new ThemedCheckBox(ownText);
    box->setObjectName(qs(model.name()));
    box->setFont(theme::arial(13));
    binding_.checkBox(model, box);
    return box;
}

// A fixed size keeps every number edit the same width in the grids of both groups.
NumberSpinBox* ParameterPages::numberEdit(NumberEdit& model) {
    auto* edit = new NumberSpinBox;
    edit->setObjectName(qs(model.name()));
    edit->setFont(theme::arial(13));
    edit->setFixedSize(kEditWidth, kRowHeight);
    binding_.numberEdit(model, edit);
    return edit;
}

}  // namespace servoprog::app
