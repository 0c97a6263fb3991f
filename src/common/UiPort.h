#pragma once
// The part of the main window that the logic reads and writes while the program runs: the run
// options, the status line, the counters, the session labels, the menu entries that the logic
// switches, the results list and the progress bar. Controls are addressed by their names
// ("CheckLogMethod", "LabelRead", "MNAmbrellisViewLog"); the main window implements the port,
// tests use a recording fake.
#include <QPoint>
#include <QString>
#include <QStringList>
#include <optional>

namespace amb {

class UiPort {
 public:
  virtual ~UiPort() = default;

  // Check boxes: 0 clear, 1 ticked, 2 grey.
  virtual int CheckValue(const QString& control) const = 0;
  virtual void SetCheckValue(const QString& control, int value) = 0;
  // Whether "&Verbose Logging" is ticked (1). The log asks before every line it may write, so a
  // window answers from the box itself rather than by a search for its name.
  virtual bool VerboseLoggingTicked() const { return CheckValue(QStringLiteral("CheckLogMethod")) == 1; }

  // Text boxes and labels.
  virtual QString Text(const QString& control) const = 0;
  virtual void SetText(const QString& control, const QString& text) = 0;
  // A control's tool tip; a window without tool tips may ignore it.
  virtual void SetToolTip(const QString& control, const QString& tip) {
    (void)control;
    (void)tip;
  }

  // Menu entries.
  virtual bool MenuChecked(const QString& entry) const = 0;
  virtual void SetMenuChecked(const QString& entry, bool checked) = 0;
  virtual void SetMenuEnabled(const QString& entry, bool enabled) = 0;
  virtual void SetMenuVisible(const QString& entry, bool visible) = 0;

  // The label "LabelStatus" of the window that currently shows status texts.
  virtual void SetStatusText(const QString& text) = 0;
  virtual QString StatusText() const = 0;

  // The timer window.
  virtual bool TimerVisible() const = 0;
  virtual void SetTimerCaption(const QString& caption) = 0;

  // The results list "ListResults": rows of "#", ["Library",] "DateTime", "Results".
  virtual int AddResultRow(const QStringList& cells) = 0;
  virtual void SetResultCell(int row, int column, const QString& text) = 0;
  virtual int ResultRowCount() const = 0;
  virtual void ClearResults() = 0;
  // Takes the row AddResultRow numbered out of the list; the other rows keep their numbers.
  virtual void RemoveResultRow(int row) { (void)row; }

  // Hands pending window events to their handlers.
  virtual void PumpEvents() = 0;

  // The main window's top-left corner (frame included) in twips; nothing when the port has no
  // window to place.
  virtual std::optional<QPoint> WindowTopLeftTwips() const { return std::nullopt; }

  // --- What a run over the queue shows and reads besides the above; a window without one of these
  // may ignore it (reads give 0 / "" / false).
  virtual QString ToolTip(const QString& control) const {
    (void)control;
    return {};
  }
  virtual void SetControlEnabled(const QString& control, bool enabled) {
    (void)control;
    (void)enabled;
  }
  virtual void SetControlFocus(const QString& control) { (void)control; }
  // The busy (hourglass) mouse pointer on or off.
  virtual void SetBusyPointer(bool busy) { (void)busy; }
  // The text colour of "LabelStatus" on the window that shows status texts.
  virtual void SetStatusColour(int red, int green, int blue) {
    (void)red;
    (void)green;
    (void)blue;
  }
  // Dark red while a run or a long command works, dark blue once it has ended or been cancelled.
  void ShowWorkingColour() { SetStatusColour(192, 0, 0); }
  void ShowRestingColour() { SetStatusColour(0, 0, 192); }
  virtual QString TimerCaption() const { return {}; }
  virtual void SetTimerVisible(bool visible) { (void)visible; }
  // The progress bar "PBar": its value runs from 0 to `maximum`.
  virtual void SetProgressRange(int maximum) { (void)maximum; }
  virtual void SetProgressValue(int value) { (void)value; }
  virtual void SetProgressVisible(bool visible) { (void)visible; }
  // The results list keeps the order rows are added in.
  virtual void SetResultsUnsorted() {}
  // The nodes of a tree with check boxes ("TVRules", "TVPause"), numbered from 1 in the order the
  // tree shows them, every parent before its children; a root node is a node without parent.
  virtual int TreeNodeCount(const QString& tree) const {
    (void)tree;
    return 0;
  }
  virtual QString TreeNodeText(const QString& tree, int index) const {
    (void)tree;
    (void)index;
    return {};
  }
  virtual bool TreeNodeChecked(const QString& tree, int index) const {
    (void)tree;
    (void)index;
    return false;
  }
  virtual void SetTreeNodeChecked(const QString& tree, int index, bool checked) {
    (void)tree;
    (void)index;
    (void)checked;
  }
  virtual bool TreeNodeIsRoot(const QString& tree, int index) const {
    (void)tree;
    (void)index;
    return false;
  }
};

}  // namespace amb
