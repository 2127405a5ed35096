#pragma once
// TForm3: the power tuning dialog. A borderless window whose whole client area is a drawn scene
// with a linear gradient holding the MinPower slider tb_min and the SysAmp slider tb_samp, each
// with its bold label on the left, and the "OK" button. Created hidden; position and visibility
// follow the dialog's window model; the widgets are bound both ways to PowerTuning.

#include <QPointF>
#include <QWidget>

#include "app/ModelBinding.h"
#include "params/PowerTuning.h"

class QLabel;
class QPushButton;
class QSlider;

namespace servoprog::app {

class TForm3 : public QWidget {
    Q_OBJECT
  public:
    explicit TForm3(PowerTuning& model);

    // The drawn scene that fills the window: the parent of the dialog's controls.
    QWidget* scene() const { return scene_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildRow(Label& label, Slider& slider, int top);

    ModelBinding binding_;
    QWidget* scene_;
    QPointF dragOffset_;  // where the scene was pressed, when the window system cannot move it
    bool dragging_ = false;
};

}  // namespace servoprog::app
