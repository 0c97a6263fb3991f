#pragma once
// The template help window: two fixed pages, the template variables and the security variables,
// switched with PgUp and PgDn, standing where the user last left it.
#include <QWidget>

class QGroupBox;
class QLabel;

namespace amb {

struct SharedState;

class FormHelpText : public QWidget {
  Q_OBJECT
 public:
  explicit FormHelpText(SharedState& state);

  void Form_Load();
  void Form_KeyDown(int key);
  // Keeps the window's place for the next time.
  void Form_Unload();
  bool ShowingTemplatePage() const { return showingTemplatePage_; }

  QLabel* LabelTitle;
  QGroupBox* FrameHelpText;
  QLabel* LabelHelpText;
  QLabel* LabelPrompt;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  SharedState& state_;
  bool showingTemplatePage_ = true;
  bool unloaded_ = false;
};

}  // namespace amb
