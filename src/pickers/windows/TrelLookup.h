#pragma once
// The lookup window: a modal pick list over one table of the connected library. The caller fills
// a LookupRequest, opens the window and reads the request's results once it has closed.
#include <QDialog>

#include "pickers/LookupQuery.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace amb {

struct SharedState;
class TextScaledForm;

class TrelLookup : public QDialog {
  Q_OBJECT
 public:
  TrelLookup(SharedState& state, LookupRequest& request, QWidget* owner = nullptr);

  // Loads the list as the window opens; false when it could not, and the window must not be shown.
  bool FormLoad();
  // Loads the list again with the Max Rows box's limit.
  bool PlaceForm();
  // Opens the window modally once its list is loaded; a list that cannot be loaded closes it unseen.
  int Open();

  QComboBox* ComboFilterList;
  QLineEdit* TextFilter;
  QPushButton* ButtonSearch;
  QTableView* LookupList;
  QGroupBox* FrameStatus;
  QLabel* LabelStatus;
  QLabel* LabelTotal;
  QLabel* LabelSelected;
  QLineEdit* TextLookupRows;
  QPushButton* Button_OK;
  QPushButton* ButtonCancel;

  void reject() override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void BuildControls();
  void BuildSearchRow();
  void BuildList();
  void BuildStatusAndButtons();
  void ConnectControls();
  void ShowList();
  void Search();
  void Ok();
  void CountSelected();
  // A row of the list is as tall as its text.
  void FitRowsToText();

  SharedState& state_;
  LookupRequest& request_;
  LookupQuery query_;
  TextScaledForm* textScale_ = nullptr;
};

// Opens the lookup window for `request`; the results are in `request` once it returns.
void ShowLookup(SharedState& state, LookupRequest& request, QWidget* owner = nullptr);

}  // namespace amb
