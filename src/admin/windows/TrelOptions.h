#pragma once
// The user-properties viewer: what the DM reports about the logged-on user in the library chosen in
// the window (user id, primary group, any user property), and the user's primary library. Closing it
// connects again the library that was connected when it opened.
#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QStatusBar;

namespace amb {

struct SharedState;

class TrelOptions : public QDialog {
  Q_OBJECT
 public:
  explicit TrelOptions(SharedState& state, QWidget* owner = nullptr);

  void FormLoad();
  void ChooseLibrary(const QString& library);
  void ChooseProperty();
  // Connects the remembered library once.
  void FormUnload();

  QGroupBox* FrameProperties;
  QComboBox* ComboLibList;
  QComboBox* ComboPropertyItem;
  QLabel* LabelPropertyResult;
  QGroupBox* FrameButtons;
  QPushButton* ButtonExit;
  QStatusBar* StatusBarInfo;
  QLabel* StatusPanels[3];

 protected:
  void done(int result) override;

 private:
  void BuildControls();
  void ShowPanels();

  SharedState& state_;
  QString remembered_;
};

}  // namespace amb
