#pragma once
// TForm4: the signal generator window, 384 x 735 on black, borderless. Five group boxes stacked
// from the top, each 337 pixels wide: the mode and width (GroupBox5), the fixed outputs
// (GroupBox1), stepping (GroupBox2), the slow return (GroupBox4) and the empty "Signal Test"
// frame (GroupBox6). Every widget is bound both ways to the SignalGenerator model; keys on the
// focused track bar go to the model's key handler. Created hidden; a tester card shows it docked
// at the main window's right edge (position, size and visibility follow MainWindowModel::Form4).

#include <QWidget>

#include "app/ModelBinding.h"
#include "core/Controls.h"
#include "core/MainWindowModel.h"
#include "tester/SignalGenerator.h"

class QGroupBox;
class QLineEdit;
class QSlider;

namespace servoprog::app {

class TForm4 : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kGroupWidth = 337;

    TForm4(WindowModel& model, SignalGenerator& generator);
    // The signal generator talks to the same card as the main window: its controls are disabled
    // while device work the user started there runs.
    void followDeviceWork(DeviceWork& work);

    // The black client area: the parent of the window's controls.
    QWidget* content() const { return content_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The bare frame, before the generator's controls are built into it.
    explicit TForm4(WindowModel& model);
    void buildControls(SignalGenerator& g);
    QGroupBox* groupBox(GroupBox& model);
    void buildOutputSetup(SignalGenerator& g, QGroupBox* box);
    void buildFixedOutput(SignalGenerator& g, QGroupBox* box);
    void buildStepping(SignalGenerator& g, QGroupBox* box);
    void buildSlowReturn(SignalGenerator& g, QGroupBox* box);
    void bindTextBox(TextBox& model, QLineEdit* widget);

    ModelBinding binding_;
    QWidget* content_;
    SignalGenerator* generator_ = nullptr;
    QSlider* trackBar_ = nullptr;  // vgtrckbrTrackBar1: its keys go to the model
    bool stepEdited_ = false;      // the step text was typed into since its last commit
};

}  // namespace servoprog::app
