#pragma once
// Texts and values a run writes into the window many times a second, held until the window is next
// brought up to date: each one written lays out and queues a paint of its widget, and nobody reads
// a counter at the pace of a run. Reads through here see the latest write at once.
#include <QPointer>
#include <QString>
#include <algorithm>
#include <optional>
#include <vector>

class QLabel;
class QObject;
class QProgressBar;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace amb {

class PacedWrites {
 public:
  // The writes held are made on the next pass of `owner`'s event loop, if Apply has not made them.
  explicit PacedWrites(QObject* owner) : owner_(owner) {}
  ~PacedWrites();
  PacedWrites(const PacedWrites&) = delete;
  PacedWrites& operator=(const PacedWrites&) = delete;

  void SetText(QLabel* label, const QString& text);
  void SetToolTip(QWidget* widget, const QString& tip);
  void SetTitle(QWidget* window, const QString& title);
  void SetValue(QProgressBar* bar, int value);

  // A row for `list`, which keeps it once it is shown; a row taken back before then is never shown.
  void AddRow(QTreeWidget* list, QTreeWidgetItem* row);
  // Whether `row` was held; it is no longer.
  bool TakeRow(QTreeWidgetItem* row);
  void DeleteRows();
  int HeldRows() const { return static_cast<int>(rows_.size()); }

  QString Text(const QLabel* label) const;
  QString ToolTip(const QWidget* widget) const;
  QString Title(const QWidget* window) const;

  // Makes every write held, in the order of the widgets' first writes.
  void Apply();

 private:
  enum class Field { Text, ToolTip, Title };
  struct Held {
    QPointer<QWidget> widget;
    Field field;
    QString text;
  };

  static QString Shown(const QWidget* widget, Field field);
  QString Latest(const QWidget* widget, Field field) const;
  void Hold(QWidget* widget, Field field, const QString& text);
  // Where `widget`'s write of `field` is held in `held`, or its end.
  template <class Writes>
  static auto Place(Writes& held, const QWidget* widget, Field field) {
    return std::find_if(held.begin(), held.end(),
                        [&](const Held& write) { return write.widget == widget && write.field == field; });
  }
  const Held* Find(const QWidget* widget, Field field) const;
  void Schedule();

  QObject* owner_;
  std::vector<Held> held_;
  QPointer<QTreeWidget> list_;
  std::vector<QTreeWidgetItem*> rows_;
  QPointer<QProgressBar> bar_;
  std::optional<int> value_;
  bool scheduled_ = false;
};

}  // namespace amb
