#pragma once
// TForm1: the main window. Borderless, 995 x 720: the banner img1 with the drawn scene vgscn1
// (toolbar and message log memo), the parameter panel rzpnl1 with its page control, the bottom
// bar img2 with the link icons and link images. Every widget is bound to the program's
// MainWindowModel and MessageLog; creating the window runs FormCreate.

#include <QTimer>
#include <QWidget>
#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "app/ModelBinding.h"
#include "program/Programmer.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace servoprog::app {

class DrawnImage;
class LogMemo;
class ParameterPages;

class TForm1 : public QWidget {
    Q_OBJECT
  public:
    explicit TForm1(Programmer& program);
    ~TForm1() override;

    // The parameter pages cxtbsht1..cxtbsht4 (n from 1), where the editor's widgets go.
    QWidget* page(int n) const;
    QWidget* scene() const { return vgscn1_; }                         // vgscn1: toolbar and memo
    LogMemo* memo() const { return vghdmHudMemo1_; }                   // vghdmHudMemo1: the visible log
    const ParameterPages& parameterPages() const { return *editor_; }  // the editor's widgets
    // The toolbar buttons, left to right (0: "Read" .. 6: "Exit").
    QPushButton* toolbarButton(int index) const { return toolbar_.at(index); }
    // Brings the log up to date at once and has the scene and the firmware progress painted at
    // the loop's next turn (a flow's progress, shown as it moves).
    void repaintNow();

    // The window keeps its designed size (995 x 720) and place where the screen's free area
    // holds them. Otherwise it is made no larger than that area and moved into it, and its
    // content scrolls (scrollArea()). Runs at start and when the window changes screens.
    void fitToScreen();
    void fitInto(const QRect& area);
    QScrollArea* scrollArea() const { return scroll_; }

  signals:
    void closed();  // the main window was closed: the program ends

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildBanner(QWidget* background);
    void buildPanel(QWidget* background);
    void buildBottomBar(QWidget* background);
    void buildLinks(QWidget* background);
    QLabel* identityLabel(Label& model, QWidget* page, int left, int width);
    void layOutToolbar();

    void img1MouseDown(const QPointF& globalPos);  // window drag from the banner or bottom bar
    void dragMove(const QPointF& globalPos);
    void finishDrag();
    void movedByUser();
    void imgExitClick();  // "Exit": closes the main window
    void showDeviceWork();
    void trace(const char* line);

    Programmer& program_;
    MainWindowModel& model_;
    ModelBinding binding_;

    QScrollArea* scroll_ = nullptr;  // holds the window's content at its designed size

    DrawnImage* img1_ = nullptr;  // top banner
    QWidget* vgscn1_ = nullptr;   // the drawn scene on the banner
    LogMemo* vghdmHudMemo1_ = nullptr;
    std::array<QPushButton*, 7> toolbar_{};
    std::vector<std::pair<QWidget*, Control*>> heldDuringWork_;  // disabled while device work runs
    QWidget* rzpnl1_ = nullptr;                                  // parameter panel
    QStackedWidget* cxpgcntrl1_ = nullptr;                       // parameter pages, tabs hidden
    std::array<QWidget*, 4> pages_{};                            // cxtbsht1..cxtbsht4
    std::unique_ptr<ParameterPages> editor_;                     // the editor's widgets on pages one and four
    DrawnImage* img2_ = nullptr;                                 // bottom bar
    QProgressBar* firmwareProgress_ = nullptr;  // firmware update progress, in the bottom bar

    // The window drag: handed to the window system when it can move windows, else done here.
    bool dragging_ = false;
    bool systemMove_ = false;
    QPointF dragOffset_;
    QTimer dragSettled_;  // a system move reports no end: the drag is over when moves stop
};

}  // namespace servoprog::app
