/*
 * Shows a modal window with one tree of rules for a library chosen in the combo box; display_
 * supplies the libraries, each library's rules and each rule's setting lines. Each rule node
 * carries its number and starts with a lone "+" child so it shows as expandable. The first
 * expansion replaces that child with the rule's setting lines, so settings are read only for rules
 * that get opened. TextScaledForm calls FitToText when the text size changes, and resizeEvent then
 * lays out the frames to the new window size.
 */
#include "admin/windows/DMRuleDisplay.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPalette>
#include <QSignalBlocker>
#include <QTreeWidget>

#include "admin/AdminLibrary.h"
#include "admin/windows/AdminControls.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "widgets/TextScaledForm.h"

namespace amb {

namespace {

constexpr int kWidthTwips = 8325;
constexpr int kHeightTwips = 5325;
const QString kPlaceholder = QStringLiteral("+");
constexpr int kRuleNumberRole = Qt::UserRole;

// A size that would come out negative is left as it was.
void SetWidth(QWidget* widget, int width) {
  if (width >= 0) widget->resize(width, widget->height());
}
void SetHeight(QWidget* widget, int height) {
  if (height >= 0) widget->resize(widget->width(), height);
}

}  // namespace

DMRuleDisplay::DMRuleDisplay(SharedState& state, QWidget* owner)
    : QDialog(owner), state_(state), display_(state) {
  setObjectName(QStringLiteral("DMRuleDisplay"));
  setWindowTitle(QStringLiteral("Rule Settings"));
  setModal(true);
  setFont(DialogFont());
  BuildControls();
  // Created after the controls exist. Until then Scaled falls back to plain twips-to-pixel sizes.
  textScale_ = new TextScaledForm(*this, [this] { FitToText(); });
  FitToText();
}

void DMRuleDisplay::FitToText() {
  // The resize this causes runs resizeEvent, which lays out the frames to the scaled size.
  resize(Scaled(kWidthTwips), Scaled(kHeightTwips));
}

int DMRuleDisplay::Scaled(int twips) const {
  return textScale_ ? textScale_->Scaled(TwipsToPixels(twips)) : TwipsToPixels(twips);
}

void DMRuleDisplay::BuildControls() {
  FrameSummary = MakeFrame(this, QStringLiteral("FrameSummary"), Twips(0, 0, 8295, 4740));
  LabelRuleLibList = MakeLabel(FrameSummary, QStringLiteral("LabelRuleLibList"),
                               QStringLiteral("Show Rules for Library:"), Twips(120, 300, 1815, 255));
  LabelRuleLibList->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // A palette colour, not a style sheet: a label with a style sheet of its own no longer takes the
  // window's font, and stays small when the text is made larger.
  QPalette blue = LabelRuleLibList->palette();
  blue.setColor(QPalette::WindowText, Qt::blue);
  LabelRuleLibList->setPalette(blue);
  LabelRuleLibList->setToolTip(QStringLiteral(
      "If specified, The Master Library will be the library where all folders are created/maintained."));
  ComboRuleLibList = new QComboBox(FrameSummary);
  ComboRuleLibList->setObjectName(QStringLiteral("ComboRuleLibList"));
  ComboRuleLibList->setGeometry(Twips(2040, 240, 2415, 315));
  FrameRuleTree = MakeFrame(FrameSummary, QStringLiteral("FrameRuleTree"), Twips(40, 600, 8205, 4100));
  TreeRuleList = new QTreeWidget(FrameRuleTree);
  TreeRuleList->setObjectName(QStringLiteral("TreeRuleList"));
  TreeRuleList->setGeometry(Twips(30, 120, 8130, 3900));
  TreeRuleList->setHeaderHidden(true);
  TreeRuleList->setUniformRowHeights(true);
  FrameStatus = MakeFrame(this, QStringLiteral("FrameStatus"), Twips(0, 4680, 8295, 615));
  LabelStatus = MakeLabel(FrameStatus, QStringLiteral("LabelStatus"),
                          QStringLiteral("Click the plus (+) sign to see a rule's settings"),
                          Twips(120, 240, 8055, 255));
  LabelStatus->setAlignment(Qt::AlignCenter);

  // activated fires only when the user picks an entry, so the setCurrentIndex call in FormLoad
  // does not trigger it; FormLoad lists that library itself.
  connect(ComboRuleLibList, &QComboBox::activated, this, &DMRuleDisplay::ListChosenLibrary);
  connect(TreeRuleList, &QTreeWidget::itemExpanded, this, &DMRuleDisplay::ExpandRule);
}

void DMRuleDisplay::FormLoad() {
  const QStringList libraries = display_.Libraries();
  {
    // Signals from the combo are held off while it is filled.
    const QSignalBlocker quiet(ComboRuleLibList);
    ComboRuleLibList->addItems(libraries);
  }
  if (libraries.isEmpty()) return;
  // The connected library is listed; the first library only when the connected one is not among them.
  const int connected = static_cast<int>(libraries.indexOf(ConnectedLibraryName(state_)));
  // Example: with libraries A and B while connected to C, the index is -1, so A is chosen and
  // listed.
  ComboRuleLibList->setCurrentIndex(connected < 0 ? 0 : connected);
  ListChosenLibrary();
}

void DMRuleDisplay::ListChosenLibrary() {
  const QString status = LabelStatus->text();
  // While listing, display_ reports progress through the status label; the saved text is put back
  // afterwards. A failed listing leaves the tree with whatever rules it showed before.
  const bool listed = display_.ListLibrary(ComboRuleLibList->currentText(),
                                           [this](const QString& text) { LabelStatus->setText(text); });
  LabelStatus->setText(status);
  if (listed) ShowRules();
}

void DMRuleDisplay::ShowRules() {
  // Every rule node gets its number under kRuleNumberRole and a placeholder child for ExpandRule
  // to swap out.
  TreeRuleList->clear();
  for (const ListedRule& rule : display_.Rules()) {
    auto* node = new QTreeWidgetItem(TreeRuleList, {rule.NodeText()});
    node->setData(0, kRuleNumberRole, rule.Number);
    new QTreeWidgetItem(node, {kPlaceholder});
  }
}

void DMRuleDisplay::ExpandRule(QTreeWidgetItem* node) {
  // Only a node whose single child is the placeholder is filled. Once filled, later expansions
  // find real lines and read nothing again.
  if (!node || node->childCount() != 1 || node->child(0)->text(0) != kPlaceholder) return;
  // takeChild detaches the placeholder and delete frees it, so only the setting lines remain under
  // the node.
  delete node->takeChild(0);
  for (const QString& line : display_.SettingLines(node->data(0, kRuleNumberRole).toInt()))
    new QTreeWidgetItem(node, {line});
}

void DMRuleDisplay::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // The frames follow the window, the status frame at its foot with its line; the library list keeps
  // its place.
  SetWidth(FrameSummary, width());
  SetHeight(FrameSummary, height() - FrameStatus->height());
  // Example: at the unscaled 8325-twip width, the rule frame comes to 8205 twips wide and the tree
  // to 8135.
  SetWidth(FrameRuleTree, FrameSummary->width() - Scaled(120));
  SetHeight(FrameRuleTree, FrameSummary->height() - Scaled(640));
  SetWidth(TreeRuleList, FrameRuleTree->width() - Scaled(70));
  SetHeight(TreeRuleList, FrameRuleTree->height() - Scaled(210));
  SetWidth(FrameStatus, width());
  SetWidth(LabelStatus, FrameStatus->width() - Scaled(240));
  // The status frame keeps its own height and is moved to the window's bottom edge.
  if (height() - FrameStatus->height() >= 0) FrameStatus->move(0, height() - FrameStatus->height());
}

}  // namespace amb
