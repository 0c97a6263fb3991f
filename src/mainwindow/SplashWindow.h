#pragma once
// The window "TrelSplash": the status window while the program starts, and the About box later.
// Both show the program's build and the installed DM client's version; a key or a click on the
// free part of its frame closes it and hands the focus back to the main window.
#include <QDialog>
#include <QFrame>
#include <QString>

class QLabel;

namespace amb {

struct SharedState;

// The DM client's version as the product name's second line: "(eDOCS <version> build <patch>)"
// after a line break, without the word "(Release)" and the blanks around it; "" when both are
// empty.
QString DmClientText(const QString& version, const QString& patchLevel);

// The frame that carries the window's controls; releasing a mouse button over a part of it that no
// control covers reports MouseUp.
class SplashFrame : public QFrame {
  Q_OBJECT
 public:
  using QFrame::QFrame;
 signals:
  void MouseUp();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
};

class SplashWindow : public QDialog {
  Q_OBJECT
 public:
  static constexpr const char* kProductNameDesign = "Ambrellis for OpenText eDOCS Folder Ruruvidodav Utility";

  // The owner is the main window, which the closing handlers enable and focus.
  explicit SplashWindow(QWidget* owner);

  // ProductName = the design text, `separator`, then the DM client text; the build in TrelVersion.
  void FillVersionTexts(const SharedState& state, const QString& separator = {});

  // Handlers: a typed key (a character, Enter, Esc or Backspace) and a click on the frame.
  void Form_KeyPress();
  void TrelSplashFrame_MouseUp();

  SplashFrame* TrelSplashFrame = nullptr;
  QLabel* TrelLogo = nullptr;
  QLabel* ProductName = nullptr;
  QLabel* TrelVersion = nullptr;
  QLabel* Copyright = nullptr;
  QLabel* LabelNotice = nullptr;
  QLabel* LabelStatus = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void BuildControls();
  void PlaceVersionLabels();
  void FitProductName();
  void ReturnToOwner();
};

// True for the keys that close the window: one that types a character, Enter, Esc or Backspace.
bool IsClosingKey(const QKeyEvent& key);

}  // namespace amb
