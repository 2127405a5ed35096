#pragma once
// TForm3: the power tuning dialog. A borderless window whose whole client area is a drawn scene
// with a linear gradient; its sliders, labels and "OK" button go into scene(). Created hidden;
// position and visibility follow MainWindowModel::Form3.

#include <QWidget>

#include "app/ModelBinding.h"
#include "core/Controls.h"

namespace servoprog::app {

class TForm3 : public QWidget {
    Q_OBJECT
  public:
    explicit TForm3(WindowModel& model);

    // The drawn scene that fills the window: the parent of the dialog's controls.
    QWidget* scene() const { return scene_; }

  private:
    ModelBinding binding_;
    QWidget* scene_;
};

}  // namespace servoprog::app
