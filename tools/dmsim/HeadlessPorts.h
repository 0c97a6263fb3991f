#pragma once
// What the system's own set-up code needs of a window and of its boxes when it runs without a
// window: a main window that keeps what is written to it and shows nothing, and boxes that take
// their default answer and write what they said to the console.
#include <QHash>
#include <QTextStream>
#include <functional>
#include <optional>

#include "common/Dialogs.h"
#include "common/UiPort.h"

namespace amb::dmsim::tool {

class HeadlessUi : public UiPort {
 public:
  int CheckValue(const QString& control) const override { return checks_.value(control); }
  void SetCheckValue(const QString& control, int value) override { checks_[control] = value; }
  QString Text(const QString& control) const override { return texts_.value(control); }
  void SetText(const QString& control, const QString& text) override { texts_[control] = text; }
  bool MenuChecked(const QString& entry) const override { return menuChecks_.value(entry); }
  void SetMenuChecked(const QString& entry, bool checked) override { menuChecks_[entry] = checked; }
  void SetMenuEnabled(const QString&, bool) override {}
  void SetMenuVisible(const QString&, bool) override {}
  void SetStatusText(const QString& text) override { status_ = text; }
  QString StatusText() const override { return status_; }
  bool TimerVisible() const override { return false; }
  void SetTimerCaption(const QString&) override {}
  int AddResultRow(const QStringList&) override { return ++results_; }
  void SetResultCell(int, int, const QString&) override {}
  int ResultRowCount() const override { return results_; }
  void ClearResults() override { results_ = 0; }
  void PumpEvents() override {}

 private:
  QHash<QString, int> checks_;
  QHash<QString, QString> texts_;
  QHash<QString, bool> menuChecks_;
  QString status_;
  int results_ = 0;
};

// Every box takes its default button (the first: OK or Yes), except a Retry/Cancel box, which is
// cancelled: nobody is there to mend what a retry waits for, and a box the command answers itself.
// Input boxes take their default text; file dialogs are cancelled.
class DefaultAnswerDialogs : public Dialogs {
 public:
  // The command's own answer to a box; none leaves it the default.
  using OwnAnswer = std::function<std::optional<BoxAnswer>(const MessageBoxRequest&)>;

  explicit DefaultAnswerDialogs(QTextStream& out, OwnAnswer ownAnswer = {})
      : out_(out), ownAnswer_(std::move(ownAnswer)) {}

  BoxAnswer MessageBox(const MessageBoxRequest& request) override;
  std::optional<QString> InputBox(const QString& prompt, const QString& title,
                                  const QString& defaultText) override;
  std::optional<QString> PasswordBox(const QString& prompt, const QString& title,
                                     const QString& defaultText) override;
  std::optional<QString> OpenFile(const FileDialogRequest& request) override;
  std::optional<QString> SaveFile(const FileDialogRequest& request) override;
  std::optional<QString> ChooseFolder(const FileDialogRequest& request) override;

  // The text of the last message box shown.
  const QString& LastMessage() const { return last_; }

 private:
  QTextStream& out_;
  OwnAnswer ownAnswer_;
  QString last_;
};

}  // namespace amb::dmsim::tool
