#pragma once
// The date-range dialog: start and end date and the profile date to compare, remembered for the
// next time; the answers go to the caller's ReportOptions.
#include <QDialog>

#include "pickers/ReportOptions.h"

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace amb {

struct SharedState;

class TrelDBReport : public QDialog {
  Q_OBJECT
 public:
  TrelDBReport(SharedState& state, ReportOptions& options, QWidget* owner = nullptr);

  QLineEdit* TextStartDate = nullptr;
  QLineEdit* TextEndDate = nullptr;
  QRadioButton* OptionLastEditDate;
  QRadioButton* OptionLastAccessDate;
  QPushButton* ButtonOK;
  QPushButton* ButtonCancel;

  void accept() override;
  void reject() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void BuildControls();
  void FormLoad();
  void LeaveDateBox(QLineEdit* box);
  void FormUnload();

  SharedState& state_;
  ReportOptions& options_;
  QString statusAtOpening_;
  QString startAtFocus_;
  QString endAtFocus_;
  bool checkingDate_ = false;

  void PlaceControls();
};

}  // namespace amb
