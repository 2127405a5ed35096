#pragma once
// TForm3: the power tuning dialog. A borderless window whose whole client area is a drawn scene
// with a linear gradient holding the MinPower slider tb_min and the SysAmp slider tb_samp, each
// with its bold label on the left, and the "OK" button. Created hidden; position and visibility
// follow the dialog's window model; the widgets are bound both ways to PowerTuning.

#include <QPointF>
#include <QPointer>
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
    ~TForm3() override;

    // The drawn scene that fills the window: the parent of the dialog's controls.
    QWidget* scene() const { return scene_; }

    // The dialog opens beside this window (right of it, else left of it) where the screen has
    // room, instead of over its toolbar.
    void openBeside(QWidget* mainWindow);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildRow(Label& label, Slider& slider, int top);

    PowerTuning& model_;
    ModelBinding binding_;
    QWidget* scene_;
    QPointer<QWidget> mainWindow_;
    QPointF dragOffset_;  // where the scene was pressed, when the window system cannot move it
    bool dragging_ = false;
};

}  // namespace servoprog::app
