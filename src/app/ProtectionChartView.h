#pragma once
// The overload protection drawn beside its three levels: the servo's power over the time an
// overload lasts (ProtectionChart), redrawn whenever the protection box or a level edit changes.

#include <QWidget>

namespace servoprog {
class Editor;
}

namespace servoprog::app {

class ModelBinding;

class ProtectionChartView : public QWidget {
    Q_OBJECT
  public:
    // Follows the editor's protection controls through `binding`; changes nothing in them.
    ProtectionChartView(Editor& editor, ModelBinding& binding, QWidget* parent = nullptr);

    // Low enough that the column still ends above the line under the groups.
    static constexpr int kHeight = 46;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void follow();
    const Editor& editor_;
};

}  // namespace servoprog::app
