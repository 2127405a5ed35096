/*
 * Keeps a dot beside each registered control whose setting differs from the servo, and a count
 * line on each page. The constructor gives every page a label and a transparent overlay, hooks
 * PendingChanges' onStale to scheduleRefresh, and refreshes once. Each stale notice is folded into
 * a single zero-delay timer. refresh() then sets each widget's dynamic property and tooltip and
 * the labels' text, and it repaints the overlays only when a mark appeared or vanished. The
 * overlays read the same multimap by reference, so widgets added later are painted without
 * re-creating them.
 */
#include "app/ChangeMarks.h"

#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include "app/Theme.h"
#include "params/PendingChanges.h"

namespace servoprog::app {

namespace {

// Dot size and gap in pixels: the dot's right edge sits kDotGap pixels left of the control's left
// edge.
constexpr int kDotDiameter = 7;
constexpr int kDotGap = 3;  // between the dot and the control it marks
constexpr const char* kLineTip = "Marked settings differ from what the servo holds: Write sends them";
// The count line's box; its top is kLineFromBottom above the page's bottom, so a 600-pixel page
// puts it at y = 548.
constexpr int kLineLeft = 16, kLineWidth = 380, kLineHeight = 24, kLineFromBottom = 52;

// Lies over a page and paints a dot left of each marked control shown on it. The page's
// mouse and keyboard go through it.
class MarkOverlay : public QWidget {
  public:
    // `widgets` is ChangeMarks' own multimap, held by reference, so controls added after
    // construction are painted too.
    MarkOverlay(QWidget* page, const QSize& size, const std::multimap<std::string, QWidget*>& widgets)
        : QWidget(page), page_(page), widgets_(widgets) {
        setObjectName(QStringLiteral("changeMarks"));
        // Clicks and hovers pass through to the controls underneath, although the overlay covers
        // the whole page.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // No background is filled, so only the dots cover the page.
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(QRect(QPoint(0, 0), size));
        // Put above the page's existing children; children created later stack above it.
        raise();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ChangeMarks::colour());
        for (const auto& [key, w] : widgets_) {
            // Skips unmarked controls and those hidden within the page, such as controls on a
            // hidden tab.
            if (!w->property(ChangeMarks::kProperty).toBool() || !w->isVisibleTo(page_)) continue;
            // Example: a 24-pixel-high control at page (200, 100) gives left = (200, 112), so the
            // dot spans x 190 to 197 and y 108.5 to 115.5.
            const QPoint left = w->mapTo(page_, QPoint(0, w->height() / 2));
            p.drawEllipse(QRectF(left.x() - kDotGap - kDotDiameter, left.y() - kDotDiameter / 2.0,
                                 kDotDiameter, kDotDiameter));
        }
    }

  private:
    QWidget* page_;
    const std::multimap<std::string, QWidget*>& widgets_;
};

}  // namespace

// The theme's ARGB value turned into a QColor, shared by the dots and the count lines.
QColor ChangeMarks::colour() {
    return QColor::fromRgba(theme::kWillChange);
}

ChangeMarks::ChangeMarks(PendingChanges& pending, const std::vector<QWidget*>& pages, const QSize& pageSize)
    : pending_(pending) {
    // Each page gets one label and one overlay, both parented to the page; the vectors keep them
    // for refresh().
    for (QWidget* page : pages) {
        auto* line = new QLabel(page);
        line->setObjectName(QStringLiteral("changesLine"));
        line->setFont(theme::arial(13, true));
        line->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour().name()));
        line->setGeometry(kLineLeft, pageSize.height() - kLineFromBottom, kLineWidth, kLineHeight);
        lines_.push_back(line);
        overlays_.push_back(new MarkOverlay(page, pageSize, widgets_));
    }
    // PendingChanges calls this whenever its comparison may be out of date; the destructor clears
    // it so no call reaches a destroyed object.
    pending_.onStale = [this] { scheduleRefresh(); };
    // widgets_ is still empty here, so this first pass only fills the count lines.
    refresh();
}

ChangeMarks::~ChangeMarks() {
    pending_.onStale = nullptr;
}

void ChangeMarks::add(const std::string& key, QWidget* widget) {
    // A null widget is ignored; one key may mark several widgets, and adding the same pair twice
    // stores it twice.
    if (widget) widgets_.emplace(key, widget);
}

std::vector<QWidget*> ChangeMarks::widgetsOf(const std::string& key) const {
    std::vector<QWidget*> out;
    // Every widget stored under `key`, in insertion order; an unknown key gives an empty vector.
    const auto [first, last] = widgets_.equal_range(key);
    for (auto it = first; it != last; ++it) out.push_back(it->second);
    return out;
}

void ChangeMarks::scheduleRefresh() {
    // Coalesces a burst: ten slider steps in one pass of the event loop schedule a single refresh.
    if (scheduled_) return;
    scheduled_ = true;
    // With `this` as the context object, the queued call is dropped if ChangeMarks is destroyed
    // first.
    QTimer::singleShot(0, this, [this] { refresh(); });
}

void ChangeMarks::refresh() {
    // Cleared first, so a stale notice raised during this refresh schedules another pass.
    scheduled_ = false;
    bool marksMoved = false;
    for (auto& [key, w] : widgets_) {
        const bool changed = pending_.changed(key);
        const QString tip =
            changed
                ? QStringLiteral("The servo holds %1").arg(QString::fromStdString(pending_.servoValue(key)))
                : QString();
        // Only a flip of the property counts as a moved mark; value changes on an already marked
        // widget only touch its tooltip.
        if (w->property(kProperty).toBool() != changed) {
            w->setProperty(kProperty, changed);
            marksMoved = true;
        }
        // Set only when it differs, so an unchanged tooltip is not reset on every step.
        if (w->toolTip() != tip) w->setToolTip(tip);
    }
    // An empty summary gives empty text, which hides the line's content and its tooltip.
    const std::string summary = pending_.summary();
    // The dot before the count ties it to the marks.
    const QString text =
        summary.empty() ? QString() : QStringLiteral("\u25CF  ") + QString::fromStdString(summary);
    for (QLabel* line : lines_) {
        // Labels that already show this text are left alone.
        if (line->text() == text) continue;
        line->setText(text);
        line->setToolTip(summary.empty() ? QString() : QString::fromLatin1(kLineTip));
    }
    // The overlay spans the page: repainting it repaints what lies under it, so only when a
    // mark came or went, not for every step of a slider.
    if (marksMoved)
        for (QWidget* overlay : overlays_) overlay->update();
}

}  // namespace servoprog::app
