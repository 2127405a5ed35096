// screenshot_tour OUTDIR: drives the window program against the simulator through the states
// the user guide shows, and saves one PNG per window and state into OUTDIR. Run it on a real
// display server (scripts/screenshots uses Xvfb); QT_SCALE_FACTOR gives the pictures at other
// scales. Exit 0 when every picture was written, 1 otherwise.
//
// screenshot_tour --whole-screen FILE: the whole screen after a read of a Pavo servo, to see
// how the main window fits the screen at the display's size and scale.

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <exception>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "TourSession.h"
#include "app/Application.h"
#include "app/FileCompareDialog.h"
#include "app/FirmwareModelDialog.h"
#include "app/MainWindow.h"
#include "app/PowerTuningDialog.h"
#include "app/SignalGeneratorWindow.h"
#include "app/SimulatorWindow.h"
#include "firmware/FirmwareFiles.h"
#include "firmware/ServoUpdate.h"
#include "params/ParamCodecs.h"
#include "params/ParameterFlows.h"
#include "sim/SimServos.h"

using namespace servoprog;
using namespace servoprog::tour;

namespace {

struct Tour {
    QDir out;
    std::string scratch;  // firmware images and backups of the tour

    QString path(const char* name) const { return out.filePath(QString::fromLatin1(name)); }
};

bool fail(const char* scene, const char* what) {
    std::fprintf(stderr, "screenshot_tour: %s: %s\n", scene, what);
    return false;
}

// The toolbar's "Read" and "UPF", clicked as the user would.
void clickRead(TourSession& s) {
    s.runToEnd(s.program().window.vgcrnrbtnCornerButton1);
}

void clickUpf(TourSession& s) {
    s.runToEnd(s.program().window.vgcrnrbtnCornerButton5);
}

// A servo firmware file for the simulated boot loader (identity 0102): 240 records of 16
// bytes from 0x0400, after an erase of pages 1..5, sealed with the built-in key.
std::string servoImage(TourSession& s, const std::string& folder, const std::string& model) {
    std::mt19937 random(7);
    std::vector<std::string> records;
    for (int i = 0; i < 240; ++i) {
        const auto address = static_cast<std::uint16_t>(0x0400 + 16 * i);
        std::uint8_t data[16];
        for (auto& b : data) b = static_cast<std::uint8_t>(random());
        char line[48];
        int n = std::snprintf(line, sizeof line, ":10%04X00", address);
        for (std::uint8_t b : data) n += std::snprintf(line + n, sizeof line - n, "%02X", b);
        std::snprintf(line + n, sizeof line - n, "%02X", hexChecksum(16, address, 0, data));
        records.emplace_back(line);
    }
    std::string text, error;
    if (!servoImageText(0x0102, model, {0x0105}, records, text, error)) return {};
    const std::string path = folder + "/" + model + ".sfw";
    return writeWholeFile(path, sealServoImage(s.program().aes, s.program().keys, text)) ? path
                                                                                         : std::string();
}

bool mainWithoutCard(Tour& t) {
    TourSession s("pavo,card=unplugged", t.scratch);
    settle(300);
    return savePicture(s.mainWindow(), t.path("main-no-card.png"));
}

// A card with a servo of the family, after a click on "Read".
bool readServo(TourSession& s, const char* scene) {
    if (!waitUntil([&] { return s.servoSettled(); })) return fail(scene, "the servo was not recognised");
    clickRead(s);
    if (!waitUntil([&] { return s.logShows(text::kSuccessRead) && s.servoSettled(); }))
        return fail(scene, "the read did not succeed");
    settle();
    return true;
}

bool mainAfterRead(Tour& t, const char* family) {
    const std::string scene = std::string("main-") + family;
    TourSession s(family, t.scratch);
    return readServo(s, scene.c_str()) && savePicture(s.mainWindow(), t.path((scene + ".png").c_str()));
}

// After a Read, three settings edited: their marks, the count of what a write would change and
// the protection chart with a level moved.
bool pendingChanges(Tour& t) {
    TourSession s("pavo", t.scratch);
    if (!readServo(s, "main-changes")) return false;
    Editor& e = s.program().editor;
    e.vgtrckbrNeutral.setValue(6);
    e.vgtrckbrDamping.setValue(240);
    e.edtL2Time.setValue(4);
    settle();
    return savePicture(s.mainWindow(), t.path("main-changes.png"));
}

// Open's "Compare with file...": a file with another neutral and damping against the editor.
bool compareWithFile(Tour& t) {
    TourSession s("pavo", t.scratch);
    if (!readServo(s, "compare-file")) return false;
    Editor& e = s.program().editor;
    auto block = sim::FamilyServo::defaultBlock(ServoFamily::Pavo, sim::defaultIdentity(ServoFamily::Pavo));
    const double neutral = e.vgtrckbrNeutral.value(), damping = e.vgtrckbrDamping.value();
    e.vgtrckbrNeutral.setValue(-4);
    e.vgtrckbrDamping.setValue(180);
    encodeForFamily(e, ServoFamily::Pavo, block.data(), block.size());
    e.vgtrckbrNeutral.setValue(neutral);
    e.vgtrckbrDamping.setValue(damping);
    const std::string path = t.scratch + "/tail-left.svo";
    if (!writeWholeFile(path, std::vector<std::uint8_t>(block.begin(), block.end())))
        return fail("compare-file", "cannot write the file");
    s.ports().openFile = path;
    app::FileCompareDialog* dialog = app::compareWithFileNow(&s.mainWindow(), s.program());
    if (!dialog) return fail("compare-file", "no dialog");
    settle();
    const bool saved = savePicture(*dialog, t.path("compare-file.png"));
    dialog->close();
    return saved;
}

// Shift + "Read" with "tolmy" typed into the log.
bool powerTuning(Tour& t) {
    TourSession s("pavo", t.scratch);
    if (!readServo(s, "power-tuning")) return false;
    s.program().log.setVisibleText(s.program().log.visibleText() + "\ntolmy");
    s.ports().shift = true;
    clickRead(s);
    s.ports().shift = false;
    if (!waitUntil([&] { return s.powerTuningDialog().isVisible(); }))
        return fail("power-tuning", "the dialog did not open");
    settle();
    return savePicture(s.powerTuningDialog(), t.path("power-tuning.png"));
}

// "UPF" with a matching image; the picture is taken at the first repaint past 40 %.
bool servoUpdate(Tour& t) {
    TourSession s("pavo", t.scratch);
    if (!readServo(s, "servo-update")) return false;
    s.ports().openFile = servoImage(s, t.scratch, "PAVO-S1");
    if (s.ports().openFile->empty()) return fail("servo-update", "cannot write the firmware image");
    bool saved = false;
    s.ports().afterRepaint = [&] {
        if (!saved && s.program().window.firmwareProgress.percent() >= 40)
            saved = savePicture(s.mainWindow(), t.path("servo-update.png"));
    };
    clickUpf(s);
    s.ports().afterRepaint = nullptr;
    if (!s.logShows(text::kSuccessUpdate)) return fail("servo-update", "the update did not succeed");
    return saved;
}

// "UPF" for a servo whose model cannot be told (a Vexo): the firmware-model question.
bool modelQuestion(Tour& t) {
    TourSession s("vexo", t.scratch);
    if (!waitUntil([&] { return s.program().state.AdapterConnected; }))
        return fail("model-question", "no card");
    settle(500);
    s.ports().openFile = servoImage(s, t.scratch, "VEXO-V2");
    bool saved = false;
    s.ports().onModelQuestion = [&](const std::string& question) {
        QTimer::singleShot(400, &s.firmwareModelDialog(), [&] {
            saved = savePicture(s.firmwareModelDialog(), t.path("firmware-model.png"));
            s.firmwareModelDialog().noButton()->click();
        });
        return s.firmwareModelDialog().ask(QString::fromStdString(question));
    };
    clickUpf(s);
    if (!s.logShows(text::kError1032)) return fail("model-question", "the question was not asked");
    return saved;
}

// The tester card: the signal generator window in mode NORMAL.
bool signalGenerator(Tour& t) {
    TourSession s("none,adapter=vrq", t.scratch);
    if (!waitUntil([&] { return s.signalGeneratorWindow().isVisible(); }))
        return fail("signal-generator", "the window did not open");
    s.program().signalGenerator.vghdcmbtxtbxHudComboTextBox1.select(1);  // NORMAL
    settle();
    return savePicture(s.signalGeneratorWindow(), t.path("signal-generator.png"));
}

bool simulatorWindow(Tour& t) {
    TourSession s("pavo", t.scratch);
    s.simulatorWindow().show();
    if (!waitUntil([&] { return s.servoSettled(); }))
        return fail("simulator", "the servo was not recognised");
    settle();
    return savePicture(s.simulatorWindow(), t.path("simulator.png"));
}

// The screen as the user sees it, the main window where it went, after a read.
bool wholeScreen(const QString& path) {
    const QTemporaryDir scratch;
    if (!scratch.isValid()) return fail("whole-screen", "cannot make a temporary folder");
    TourSession s("pavo", scratch.path().toStdString());
    if (!readServo(s, "whole-screen")) return false;
    QScreen* screen = s.mainWindow().screen();
    if (!screen) return fail("whole-screen", "no screen");
    const QPixmap picture = screen->grabWindow(0);
    if (picture.isNull() || !picture.save(path, "PNG"))
        return fail("whole-screen", "cannot write the picture");
    std::printf("%s\n", qPrintable(path));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    app::Application application(argc, argv);
    if (argc == 3 && std::string(argv[1]) == "--whole-screen") {
        try {
            return wholeScreen(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "screenshot_tour: %s\n", e.what());
            return 1;
        }
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: screenshot_tour OUTDIR | --whole-screen FILE\n");
        return 2;
    }
    Tour tour{QDir(QString::fromLocal8Bit(argv[1])), {}};
    const QTemporaryDir scratch;  // never inside OUTDIR: nothing but pictures lands there
    if (!tour.out.mkpath(QStringLiteral(".")) || !scratch.isValid()) {
        std::fprintf(stderr, "screenshot_tour: cannot make %s or a temporary folder\n", argv[1]);
        return 1;
    }
    tour.scratch = scratch.path().toStdString();

    const std::vector<std::function<bool(Tour&)>> scenes = {
        mainWithoutCard,
        [](Tour& t) { return mainAfterRead(t, "pavo"); },
        [](Tour& t) { return mainAfterRead(t, "quill"); },
        [](Tour& t) { return mainAfterRead(t, "orin"); },
        [](Tour& t) { return mainAfterRead(t, "rune"); },
        pendingChanges,
        compareWithFile,
        powerTuning,
        servoUpdate,
        modelQuestion,
        signalGenerator,
        simulatorWindow,
    };
    int failed = 0;
    for (const auto& scene : scenes) {
        try {
            if (!scene(tour)) ++failed;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "screenshot_tour: %s\n", e.what());
            ++failed;
        }
    }
    return failed == 0 ? 0 : 1;
}
