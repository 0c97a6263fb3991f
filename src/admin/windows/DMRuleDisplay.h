#pragma once
// The rule display ("Rule Settings"): the rules of the library chosen in the window, each rule's
// settings shown one per line when its node is opened. Read-only.
#include <QDialog>

#include "admin/RuleDisplay.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace amb {

class TextScaledForm;

class DMRuleDisplay : public QDialog {
  Q_OBJECT
 public:
  explicit DMRuleDisplay(SharedState& state, QWidget* owner = nullptr);

  void FormLoad();
  // Lists the rules of the library chosen in the list.
  void ListChosenLibrary();
  // A rule node's placeholder gives way to its setting lines on its first opening.
  void ExpandRule(QTreeWidgetItem* node);

  QGroupBox* FrameSummary;
  QLabel* LabelRuleLibList;
  QComboBox* ComboRuleLibList;
  QGroupBox* FrameRuleTree;
  QTreeWidget* TreeRuleList;
  QGroupBox* FrameStatus;
  QLabel* LabelStatus;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void BuildControls();
  void ShowRules();
  // The designed size, as much larger as the text is.
  void FitToText();
  // A distance in twips, as much larger as the text is.
  int Scaled(int twips) const;

  SharedState& state_;
  RuleDisplay display_;
  TextScaledForm* textScale_ = nullptr;
};

}  // namespace amb
