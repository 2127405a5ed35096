#pragma once
// The editor's widgets on the parameter pages of the main window: page cxtbsht1 (Orin, Pavo,
// Quill) and page cxtbsht4 (Rune), each bound both ways to its control in the Editor model.
// The controls are grouped as a user thinks of them: travel and neutral; power, damping and
// sensitivity; soft start; signal mode; signal loss; overload protection levels; temperature
// and current limits. The hidden holders (rztr... of page one, ck...) have no widget.

#include <QString>
#include <memory>

#include "app/ModelBinding.h"
#include "params/Editor.h"

class QGridLayout;
class QLabel;
class QSlider;
class QWidget;

namespace servoprog::app {

class ChangeMarks;
class GroupPanel;
class NumberSpinBox;
class ThemedCheckBox;

class ParameterPages {
  public:
    // Builds the widgets into the two pages, below the identity captions along their top.
    ParameterPages(Editor& editor, QWidget* pageOne, QWidget* pageFour);
    ~ParameterPages();
    ParameterPages(const ParameterPages&) = delete;
    ParameterPages& operator=(const ParameterPages&) = delete;

    // Where the editor starts on a page (the identity captions and img8 are above).
    static constexpr int kBodyTop = 46;

    // The marks of what a write would change.
    const ChangeMarks& changeMarks() const { return *marks_; }

  private:
    void buildPageOne(QWidget* page);
    void buildPageFour(QWidget* page);
    GroupPanel* travelGroup();
    GroupPanel* powerGroup();
    GroupPanel* softStartGroup();
    GroupPanel* signalGroup();
    GroupPanel* signalLossGroup();
    GroupPanel* protectionGroup();
    GroupPanel* limitsGroup();

    // A value label with its slider beside it, as one row of a group's grid.
    void sliderRow(QGridLayout* grid, Label& label, Slider& slider);
    void trackBarRow(QGridLayout* grid, Label& label, TrackBar& trackBar);
    QLabel* label(Label& model);
    QSlider* newSlider(const std::string& name);
    ThemedCheckBox* checkBox(CheckBox& model, const QString& ownText = QString());
    NumberSpinBox* numberEdit(NumberEdit& model);
    // The marks of what a write would change, on the controls of both pages.
    void markChanges(QWidget* pageOne, QWidget* pageFour);

    Editor& editor_;
    ModelBinding binding_;
    std::unique_ptr<ChangeMarks> marks_;
};

}  // namespace servoprog::app
