#pragma once
// The marks of what a write would change on the parameter pages: a dot beside every control
// whose setting differs from what the servo holds (its tooltip tells the servo's value), and
// one line under the groups that counts them ("3 settings will change"). The comparison is the
// editor's (PendingChanges); a burst of edits is gathered into one update when the event loop
// next runs, so dragging a slider costs one comparison per repaint at most.

#include <QColor>
#include <QObject>
#include <QSize>
#include <map>
#include <string>
#include <vector>

class QLabel;
class QWidget;

namespace servoprog {
class PendingChanges;
}

namespace servoprog::app {

class ChangeMarks : public QObject {
    Q_OBJECT
  public:
    // `pages`: the parameter pages, each `pageSize` large; each gets its dots and its line.
    ChangeMarks(PendingChanges& pending, const std::vector<QWidget*>& pages, const QSize& pageSize);
    ~ChangeMarks() override;

    // Marks `widget` when the setting `key` (the editor's name of it) will change.
    void add(const std::string& key, QWidget* widget);
    // The widgets that carry the mark of `key`.
    std::vector<QWidget*> widgetsOf(const std::string& key) const;

    // Brings the marks up to date now (they follow on their own when the event loop runs).
    void refresh();

    // The dynamic property a marked widget carries.
    static constexpr const char* kProperty = "settingWillChange";
    // The colour of the marks.
    static QColor colour();

  private:
    void scheduleRefresh();

    PendingChanges& pending_;
    std::multimap<std::string, QWidget*> widgets_;
    std::vector<QWidget*> overlays_;  // one per page: paints the dots
    std::vector<QLabel*> lines_;      // one per page: the count
    bool scheduled_ = false;
};

}  // namespace servoprog::app
