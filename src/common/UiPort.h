#pragma once
// The part of the main window that the logic reads and writes while the program runs: the run
// options, the status line, the counters, the session labels, the menu entries that the logic
// switches, the results list and the progress bar. Controls are addressed by their names
// ("CheckLogMethod", "LabelRead", "MNAmbrellisViewLog"); the main window implements the port,
// tests use a recording fake.
#include <QString>
#include <QStringList>

namespace amb {

class UiPort {
 public:
  virtual ~UiPort() = default;

  // Check boxes: 0 clear, 1 ticked, 2 grey.
  virtual int CheckValue(const QString& control) const = 0;
  virtual void SetCheckValue(const QString& control, int value) = 0;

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

  // Hands pending window events to their handlers.
  virtual void PumpEvents() = 0;
};

}  // namespace amb
