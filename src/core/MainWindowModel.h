#pragma once
// The main window (TForm1) as a model: its geometry, link icons, identity captions, page
// selection and toolbar, plus the geometry and visibility of the other three windows. The
// editor controls of the parameter pages live in params/Editor.

#include <array>
#include <functional>
#include <string>

#include "core/Controls.h"

namespace servoprog {

// A picture with a position (the link icons).
class Icon : public Control {
  public:
    Icon(std::string name, int left, int top) : Control(std::move(name)), left_(left), top_(top) {}
    int left() const { return left_; }
    int top() const { return top_; }
    void setLeft(int left) {
        if (left == left_) return;
        left_ = left;
        notifyViews();
    }
    // The behaviour's click handler (imgConnClick, imgNoConnClick).
    std::function<void()> onClick;
    // A click by the user: does nothing while the icon is hidden or disabled.
    void click() {
        if (enabled() && visible() && onClick) onClick();
    }

  private:
    int left_, top_;
};

// A progress bar: shown while a firmware update runs, with the percentage done.
class ProgressBar : public Control {
  public:
    explicit ProgressBar(std::string name) : Control(std::move(name)) { setVisible(false); }
    int percent() const { return percent_; }
    void setPercent(int percent) {
        if (percent == percent_) return;
        percent_ = percent;
        notifyViews();
    }

  private:
    int percent_ = 0;
};

// A page control whose tabs are hidden: which page shows.
class PageControl : public Control {
  public:
    using Control::Control;
    int activePage() const { return page_; }
    void setActivePage(int page) {
        if (page == page_) return;
        page_ = page;
        notifyViews();
    }

  private:
    int page_ = 1;
};

// What device work the user started is running now. The window disables what would conflict
// with it while it runs; closing the window during a firmware update asks first.
class DeviceWork : public Control {
  public:
    enum class Kind { None, Flow, FirmwareUpdate };
    using Control::Control;
    Kind kind() const { return kind_; }
    bool running() const { return kind_ != Kind::None; }
    void set(Kind kind) {
        if (kind == kind_) return;
        kind_ = kind;
        notifyViews();
    }

  private:
    Kind kind_ = Kind::None;
};

// The parameter pages of cxpgcntrl1 that are ever shown.
inline constexpr int kPageOne = 1;   // cxtbsht1: Orin, Pavo, Quill
inline constexpr int kPageFour = 4;  // cxtbsht4: Rune

struct MainWindowModel {
    MainWindowModel();

    // Windows: the main window and the three others (created hidden).
    WindowModel Form1{"TForm1", 995, 720};  // main window
    WindowModel Form2{"TForm2", 442, 196};  // firmware-model confirmation dialog
    WindowModel Form3{"TForm3", 536, 269};  // power tuning dialog
    WindowModel Form4{"TForm4", 384, 735};  // signal generator window

    // Link state icons; the one shown always sits at 16,692.
    Icon imgConn{"imgConn", 16, 692};      // card connected (click: card firmware update)
    Icon imgNoConn{"imgNoConn", 40, 692};  // no card (click: forced card update)

    // Progress of a firmware update (servo or card), in the bottom bar; hidden otherwise.
    ProgressBar firmwareProgress{"firmwareProgress"};

    // The device work the user started (toolbar, link icons), while it runs.
    DeviceWork deviceWork{"deviceWork"};

    // Parameter pages: 1 = cxtbsht1 (Orin, Pavo, Quill), 4 = cxtbsht4 (Rune).
    PageControl cxpgcntrl1{"cxpgcntrl1"};

    // Identity captions: page one's and page four's copies.
    Label cxlblServoName{"cxlblServoName"};  // "Servo Name: ..."
    Label cxlblManuf{"cxlblManuf"};          // "Manufacture: ..." (production date)
    Label cxlblFirm{"cxlblFirm"};            // "Firmware: ..."
    Label cxlbl5{"cxlbl5"};                  // page four: servo name
    Label cxlbl6{"cxlbl6"};                  // page four: production date
    Label cxlbl7{"cxlbl7"};                  // page four: firmware

    // Toolbar, left to right.
    Button vgcrnrbtnCornerButton1{"vgcrnrbtnCornerButton1"};  // "Read"
    Button vgcrnrbtnCornerButton2{"vgcrnrbtnCornerButton2"};  // "Write"
    Button vgcrnrbtnCornerButton3{"vgcrnrbtnCornerButton3"};  // "Open"
    Button vgcrnrbtnCornerButton4{"vgcrnrbtnCornerButton4"};  // "Save"
    Button vgcrnrbtnCornerButton5{"vgcrnrbtnCornerButton5"};  // "UPF" (servo firmware update)
    Button vgcrnrbtnCornerButton9{"vgcrnrbtnCornerButton9"};  // "Default" (factory settings)
    Button vgcrnrbtnCornerButton6{"vgcrnrbtnCornerButton6"};  // "Exit"

    struct ToolbarSlot {
        Button* button;
        int left;  // in the scene vgscn1
        int top;
    };
    // The toolbar as laid out by FormCreate (empty until then).
    std::array<ToolbarSlot, 7> toolbar{};

    // The three identity captions of a parameter page: page four (Rune) has its own copies.
    struct IdentityCaptions {
        Label& name;      // "Servo Name: ..."
        Label& date;      // "Manufacture: ..."
        Label& firmware;  // "Firmware: ..."
    };
    IdentityCaptions identityCaptions(int page);
    // Each caption shows its prefix followed directly by the value.
    void showServoName(int page, const std::string& name);
    void showProductionDate(int page, const std::string& date);
    void showFirmware(int page, const std::string& version);

    // Shows the icon of the link state at 16,692 and hides the other.
    void ShowLinkState(bool connected);
    // Puts the six identity captions back to their bare prefixes.
    void resetIdentityCaptions();
    // Lays out the toolbar: first button at 213,7, each next one 105 pixels further.
    void layOutToolbar();
};

// Fixed texts of the main window.
namespace text {
inline constexpr const char* kServoNamePrefix = "Servo Name: ";
inline constexpr const char* kManufacturePrefix = "Manufacture: ";
inline constexpr const char* kFirmwarePrefix = "Firmware: ";
inline constexpr const char* kVersion = "V3.6.0";
inline constexpr const char* kApplicationTitle = "Program Software";
inline constexpr const char* kOpenFilter =
    "Servo config file(*.svo)|*.svo|Servo firewire file(*.sfw)|*.sfw|Servo config "
    "file(*.svc)|*.svc|Program card firewire file(*.pcf)|*.pcf";
inline constexpr const char* kSaveFilter = "Servo config file(*.svo)|*.svo|Servo config file(*.svc)|*.svc";
}  // namespace text

// Entries of the open dialog's filter list.
namespace filter {
inline constexpr int kParameterFile = 1;  // *.svo (open and save)
inline constexpr int kServoFirmware = 2;  // *.sfw
inline constexpr int kSealedConfig = 3;   // *.svc
inline constexpr int kCardFirmware = 4;   // *.pcf
}  // namespace filter

}  // namespace servoprog
