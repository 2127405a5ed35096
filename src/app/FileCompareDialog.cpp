/*
 * Builds the "Compare with file" dialog and wires it to the Open button. addCompareWithFile gives
 * the button a context menu and the window a Ctrl+Shift+O shortcut, both leading to
 * compareWithFileNow. compareWithFileNow either takes a refusal from cannotCompareWithFile or asks
 * for a file and compares it with the editor. It then opens the self-deleting dialog with the
 * changes or the message. The dialog shows a heading, a one-line summary and, only when settings
 * differ, a read-only table sized to its rows up to a cap.
 */
#include "app/FileCompareDialog.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/Theme.h"
#include "core/MainWindowModel.h"
#include "files/FileComparison.h"
#include "program/Programmer.h"

namespace servoprog::app {

namespace {

// Fixed dialog width, table height cap, value column width and row height, in pixels.
constexpr int kWidth = 520;
constexpr int kMaxTableHeight = 420;
constexpr int kValueColumnWidth = 120;
constexpr int kRowHeight = 26;

// Shorthand for turning the model's std::string values into QString.
QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace

FileCompareDialog::FileCompareDialog(const QString& file, const std::vector<SettingChange>& changes,
                                     const QString& message, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("fileCompare"));
    setWindowTitle(QStringLiteral("Compare with file"));
    setStyleSheet(theme::fileCompareStyle());
    // The dialog deletes itself when closed, so callers must not keep the pointer past that.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 12);
    layout->setSpacing(10);

    // With no file name, as on a refusal, the heading is the window title.
    auto* heading =
        new QLabel(file.isEmpty() ? windowTitle() : QStringLiteral("%1 against the editor").arg(file));
    heading->setObjectName(QStringLiteral("compareHeading"));
    heading->setProperty("heading", true);
    heading->setFont(theme::arial(13, true));
    heading->setTextFormat(Qt::PlainText);  // a file name is not markup
    layout->addWidget(heading);

    auto* summary = new QLabel;
    summary->setObjectName(QStringLiteral("compareSummary"));
    summary->setFont(theme::arial(13));
    summary->setTextFormat(Qt::PlainText);
    summary->setWordWrap(true);
    layout->addWidget(summary);
    // A message takes precedence over any changes; otherwise an empty list means the file matches
    // the editor.
    if (!message.isEmpty()) {
        summary->setText(QStringLiteral("Nothing was compared: ") + message);
    } else if (changes.empty()) {
        summary->setText(QStringLiteral("The file holds the settings the editor shows."));
    } else {
        // Example: three changes give "3 settings differ. Nothing was loaded."
        summary->setText(changes.size() == 1
                             ? QStringLiteral("1 setting differs. Nothing was loaded.")
                             : QStringLiteral("%1 settings differ. Nothing was loaded.").arg(changes.size()));
        // One row per change and three columns: caption, editor value, file value.
        auto* table = new QTableWidget(static_cast<int>(changes.size()), 3);
        table->setObjectName(QStringLiteral("compareTable"));
        table->setHorizontalHeaderLabels(
            {QStringLiteral("Setting"), QStringLiteral("Editor"), QStringLiteral("File")});
        table->verticalHeader()->hide();
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        table->setAlternatingRowColors(true);
        table->setFont(theme::arial(13));
        for (std::size_t i = 0; i < changes.size(); ++i) {
            const SettingChange& c = changes[i];
            const int row = static_cast<int>(i);
            table->setItem(row, 0, new QTableWidgetItem(qs(c.label)));
            table->setItem(row, 1,
                           new QTableWidgetItem(c.before.empty() ? QStringLiteral("-") : qs(c.before)));
            table->setItem(row, 2, new QTableWidgetItem(c.after.empty() ? QStringLiteral("-") : qs(c.after)));
        }
        // The caption column takes the spare width; the two value columns stay at
        // kValueColumnWidth.
        table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column : {1, 2}) {
            table->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Fixed);
            table->setColumnWidth(column, kValueColumnWidth);
        }
        table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        table->verticalHeader()->setDefaultSectionSize(kRowHeight);
        // Tall enough for every row up to a limit: the header is not laid out before it is shown,
        // but once in the dialog it has the style sheet's padding.
        layout->addWidget(table);
        table->horizontalHeader()->ensurePolished();
        // Example: a 30-pixel header, 1-pixel frame and 5 rows give 30 + 2 + 2 + 130 = 164; 20
        // rows give 554, capped at 420, and the table scrolls.
        const int height = table->horizontalHeader()->sizeHint().height() + 2 * table->frameWidth() + 2 +
                           kRowHeight * table->rowCount();
        table->setFixedHeight(std::min(height, kMaxTableHeight));
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    buttons->button(QDialogButtonBox::Close)->setMinimumSize(88, 28);
    // Close rejects the dialog, as Escape does.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Only the width is fixed; the height follows the content.
    setFixedWidth(kWidth);
}

FileCompareDialog* compareWithFileNow(QWidget* window, Programmer& program) {
    QString name;
    FileComparison result;
    // When comparing is refused, no file is asked for and the dialog shows the reason with an
    // empty name.
    if (const std::string why = cannotCompareWithFile(program.state); !why.empty()) {
        result.outcome = Outcome::refused(why);
    } else {
        const auto path = program.user.chooseOpenFile(filter::kParameterFile);
        // Cancelling the file choice shows nothing and returns null.
        if (!path) return nullptr;
        // Only the file's name, without its folder, goes into the heading.
        name = QFileInfo(qs(*path)).fileName();
        result = compareWithFile(*path, program.state, program.editor);  // the servo in the card now
    }
    auto* dialog = new FileCompareDialog(
        name, result.changes, result.outcome.ok() ? QString() : qs(result.outcome.message), window);
    // open() returns at once, so this function returns while the dialog is still showing.
    dialog->open();  // modal to the window, without a loop of its own
    return dialog;
}

void addCompareWithFile(QWidget* window, QPushButton* open, Programmer& program) {
    // The model's state of the Open button; both the menu and the shortcut check it.
    Button& openModel = program.window.vgcrnrbtnCornerButton3;
    // Not while Open is disabled, for the servo or by device work that holds the toolbar.
    auto compare = [window, open, &program, &openModel] {
        // Checks both the model and the button, since either can disable Open.
        if (openModel.enabled() && open->isEnabled()) compareWithFileNow(window, program);
    };
    // Right-clicks now emit customContextMenuRequested instead of a default menu.
    open->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(
        open, &QWidget::customContextMenuRequested, open, [open, &openModel, compare](const QPoint& at) {
            // Shown without a loop of its own; it goes when closed.
            auto* menu = new QMenu(open);
            menu->setObjectName(QStringLiteral("openMenu"));
            menu->setAttribute(Qt::WA_DeleteOnClose);
            // "Open..." clicks the model's button, so it goes the same way as a left click on
            // Open.
            QAction* plain =
                menu->addAction(QStringLiteral("Open..."), open, [&openModel] { openModel.click(); });
            QAction* other = menu->addAction(QStringLiteral("Compare with file..."), open, compare);
            // Both entries follow the model's enabled state when the menu opens; compare still
            // checks again when run.
            plain->setEnabled(openModel.enabled());
            other->setEnabled(openModel.enabled());
            menu->popup(open->mapToGlobal(at));
        });
    const QKeySequence key(QStringLiteral("Ctrl+Shift+O"));
    // Parented to the window, the key works while that window is active.
    auto* shortcut = new QShortcut(key, window);
    QObject::connect(shortcut, &QShortcut::activated, window, compare);
    // The key is shown in the platform's notation, appended to the existing tooltip.
    open->setToolTip(open->toolTip() + QStringLiteral("; right-click to compare a file with the editor (%1)")
                                           .arg(key.toString(QKeySequence::NativeText)));
}

}  // namespace servoprog::app
