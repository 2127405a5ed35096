#pragma once
// TForm4: the signal generator window, 384 x 735 on black, borderless. Its controls go into
// content(). Created hidden; a tester-capable card shows it docked at the main window's right
// edge (position, size and visibility follow MainWindowModel::Form4).

#include <QWidget>

#include "app/ModelBinding.h"
#include "core/Controls.h"

namespace servoprog::app {

class TForm4 : public QWidget {
    Q_OBJECT
  public:
    explicit TForm4(WindowModel& model);

    // The black client area: the parent of the window's controls.
    QWidget* content() const { return content_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    ModelBinding binding_;
    QWidget* content_;
};

}  // namespace servoprog::app
