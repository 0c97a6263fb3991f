// The folder template tree of the rules editor: its menu and keys, the prompt for an empty level,
// level drags, column-token drops and the template level window.
#include <QAction>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>

#include "common/BoxMarks.h"
#include "common/SharedState.h"
#include "common/UiPort.h"
#include "editor/TemplateCommands.h"
#include "editor/window/AmbrellisColumns.h"
#include "editor/window/AmbrellisConfiguration.h"
#include "editor/window/DMTemplateText.h"
#include "editor/window/DragTokens.h"

namespace amb {

namespace {

// Where a level node keeps its text; it shows the text with marks for what the tree cannot show.
constexpr int kLevelTextRole = Qt::UserRole + 1;

// The level text comes from kLevelTextRole when that role is set, and from the shown text
// otherwise. The tag comes from Qt::UserRole and is empty when that role is absent.
TemplateLevel NodeLevel(const QTreeWidgetItem* node) {
  const QVariant text = node->data(0, kLevelTextRole);
  return {text.isValid() ? text.toString() : node->text(0), node->data(0, Qt::UserRole).toString()};
}

}  // namespace

// Filters are installed on both the tree and its viewport because key and focus events reach the
// tree, while mouse and drag events reach the viewport. TemplateEvent tells them apart by the
// watched object.
void AmbrellisConfiguration::WireTemplateHandlers() {
  connect(MNTemplateInsertAbove, &QAction::triggered, this, [this] { MNTemplateInsertAbove_Click(); });
  connect(MNTemplateInsertUnder, &QAction::triggered, this, [this] { MNTemplateInsertUnder_Click(); });
  connect(MNTemplateDelete, &QAction::triggered, this, [this] { MNTemplateDelete_Click(); });
  connect(MNTemplateShowFullLine, &QAction::triggered, this, [this] { MNTemplateShowFullLine_Click(); });
  connect(TreeFolderTemplate, &QTreeWidget::itemClicked, this,
          [this](QTreeWidgetItem* node) { TreeFolderTemplate_NodeClick(node); });
  connect(TreeFolderTemplate, &QTreeWidget::itemDoubleClicked, this,
          [this] { TreeFolderTemplate_DblClick(); });
  TreeFolderTemplate->installEventFilter(this);
  TreeFolderTemplate->viewport()->installEventFilter(this);
  TreeFolderTemplate->viewport()->setAcceptDrops(true);
  connect(Button_Columns, &QPushButton::clicked, this, [this] { Button_Columns_Click(); });
}

// --- The chain and the tree -----------------------------------------------------------------------

TemplateChain AmbrellisConfiguration::TemplateLevels() const {
  // Treats the template as a single chain in which each level is the first child of the one above,
  // starting from the first top-level item; any other siblings are ignored. Level 1 lands at index
  // 0.
  TemplateChain levels;
  for (QTreeWidgetItem* node = TreeFolderTemplate->topLevelItemCount() ? TreeFolderTemplate->topLevelItem(0)
                                                                       : nullptr;
       node; node = node->childCount() ? node->child(0) : nullptr)
    levels.push_back(NodeLevel(node));
  return levels;
}

// Rebuilds the tree from the chain, each level a child of the one before it. The selected level
// number is read before the clear and the node at that same depth is made current afterwards, so
// the selection follows depth, not text. The view scrolls to the deepest level. An empty chain
// leaves the tree empty with nothing selected.
void AmbrellisConfiguration::ShowTemplate(const TemplateChain& levels) {
  const int selected = SelectedLevel();
  TreeFolderTemplate->clear();
  QTreeWidgetItem* above = nullptr;
  for (const TemplateLevel& level : levels) {
    // The shown text carries marks for what the tree cannot show, while the real text goes to
    // kLevelTextRole, so NodeLevel reads it back without marks.
    const QStringList shown{MarkedForBox(level.Text)};
    auto* node = above ? new QTreeWidgetItem(above, shown) : new QTreeWidgetItem(TreeFolderTemplate, shown);
    node->setData(0, Qt::UserRole, level.Tag);
    node->setData(0, kLevelTextRole, level.Text);
    above = node;
  }
  TreeFolderTemplate->expandAll();
  if (QTreeWidgetItem* node = LevelNode(selected)) TreeFolderTemplate->setCurrentItem(node);
  if (above) TreeFolderTemplate->scrollToItem(above);
}

// Counts the node and its ancestors: a top-level node gives 1, its child gives 2, and nullptr
// gives 0.
int AmbrellisConfiguration::LevelOf(const QTreeWidgetItem* node) const {
  int level = 0;
  for (; node; node = node->parent()) ++level;
  return level;
}

// Inverse of LevelOf along the chain. It returns null for a level below 1, for an empty tree, or
// for a level past the chain's end. For example, level 3 in a two-level chain reaches level 2
// after one step, finds no child on the next, and returns null.
QTreeWidgetItem* AmbrellisConfiguration::LevelNode(int level) const {
  QTreeWidgetItem* node =
      level >= 1 && TreeFolderTemplate->topLevelItemCount() ? TreeFolderTemplate->topLevelItem(0) : nullptr;
  for (int i = 1; node && i < level; ++i) node = node->childCount() ? node->child(0) : nullptr;
  return node;
}

// Returns 0 when nothing is selected; callers treat 0 as no level.
int AmbrellisConfiguration::SelectedLevel() const {
  const QList<QTreeWidgetItem*> selected = TreeFolderTemplate->selectedItems();
  return selected.isEmpty() ? 0 : LevelOf(selected.first());
}

// --- Menu, keys and clicks ------------------------------------------------------------------------

void AmbrellisConfiguration::MNTemplateInsertAbove_Click() {
  // Each menu command works on a fresh copy of the chain at TemplateMenuLevel, which a right click
  // or key press sets beforehand. The tree is rebuilt only when the command reports a change.
  TemplateChain levels = TemplateLevels();
  if (InsertTemplateAbove(state_, levels, TemplateMenuLevel)) ShowTemplate(levels);
}

void AmbrellisConfiguration::MNTemplateInsertUnder_Click() {
  TemplateChain levels = TemplateLevels();
  if (InsertTemplateBelow(state_, levels, TemplateMenuLevel)) ShowTemplate(levels);
}

void AmbrellisConfiguration::MNTemplateDelete_Click() {
  TemplateChain levels = TemplateLevels();
  if (DeleteTemplateItem(state_, levels, TemplateMenuLevel)) ShowTemplate(levels);
}

void AmbrellisConfiguration::MNTemplateShowFullLine_Click() {
  TreeFolderTemplate_DblClick();
}

// Only unmodified Insert and Delete act. Insert adds under the selected level, even when nothing
// is selected and the level is 0. Delete needs a selected level.
void AmbrellisConfiguration::TreeFolderTemplate_KeyDown(int key, Qt::KeyboardModifiers modifiers) {
  if (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) return;
  if (key != Qt::Key_Insert && key != Qt::Key_Delete) return;
  TemplateMenuLevel = SelectedLevel();
  if (key == Qt::Key_Insert) {
    MNTemplateInsertUnder_Click();
  } else if (TemplateMenuLevel > 0) {
    MNTemplateDelete_Click();
  }
}

// The tooltip shows the node's tag as a root folder number and is cleared when the node has no
// tag. Clicking a level whose text is empty prompts at once for that level.
void AmbrellisConfiguration::TreeFolderTemplate_NodeClick(QTreeWidgetItem* node) {
  if (!node) return;
  const QString tag = node->data(0, Qt::UserRole).toString();
  TreeFolderTemplate->setToolTip(tag.isEmpty() ? QString() : QStringLiteral("Root Folder #") + tag);
  if (!NodeLevel(node).Text.isEmpty()) return;
  TemplateMenuLevel = LevelOf(node);
  TemplateChain levels = TemplateLevels();
  if (PromptEmptyLevel(state_, levels, TemplateMenuLevel)) ShowTemplate(levels);
}

// Opens the level window centered over this window, with this window disabled while it runs. The
// window edits its own copy of the chain, which is shown only when a save went through. Either
// way, the view then scrolls back to the level.
void AmbrellisConfiguration::TreeFolderTemplate_DblClick() {
  const int level = SelectedLevel();
  if (level == 0) return;
  TemplateChain levels = TemplateLevels();
  setEnabled(false);
  DMTemplateText window(state_, levels, level);
  window.move(frameGeometry().center() - window.rect().center());
  const bool saved = window.Open();
  setEnabled(true);
  activateWindow();
  if (saved) ShowTemplate(levels);
  if (QTreeWidgetItem* node = LevelNode(level)) TreeFolderTemplate->scrollToItem(node);
}

// --- Drags and drops --------------------------------------------------------------------------------

bool AmbrellisConfiguration::TreeFolderTemplate_StartDrag(QTreeWidgetItem* node) {
  // Refuses levels that LevelDraggable rejects. The dragged level number is kept for the drop, and
  // the view scrolls to the first child so that a target below comes into sight.
  if (!node || !LevelDraggable(NodeLevel(node))) return false;
  TemplateDragLevel = LevelOf(node);
  if (node->childCount()) TreeFolderTemplate->scrollToItem(node->child(0));
  return true;
}

// Records the level under the pointer as the drop target and makes that node current without
// changing the selection, which marks the target.
void AmbrellisConfiguration::TreeFolderTemplate_DragOver(QTreeWidgetItem* node) {
  if (!node) return;
  dropHighlight_ = LevelOf(node);
  TreeFolderTemplate->setCurrentItem(node, 0, QItemSelectionModel::NoUpdate);
}

// A level drag moves the dragged level below the target and is ignored when there is no target
// (0). Anything else is a token drop of DragValue at the target level, which may be 0. DragValue
// and the target are cleared on both paths so that neither carries over to a later drop.
void AmbrellisConfiguration::TreeFolderTemplate_DragDrop(bool levelDrag) {
  TemplateChain levels = TemplateLevels();
  bool changed = false;
  if (levelDrag) {
    changed = dropHighlight_ > 0 && MoveLevelBelow(levels, TemplateDragLevel, dropHighlight_);
  } else {
    changed = DropTokenOnTemplate(state_, levels, dropHighlight_, DragValue);
  }
  DragValue.clear();
  dropHighlight_ = 0;
  if (changed) ShowTemplate(levels);
}

// Returns true only for events it consumes.
bool AmbrellisConfiguration::TemplateEvent(QObject* watched, QEvent* event) {
  QWidget* viewport = TreeFolderTemplate->viewport();
  if (watched == TreeFolderTemplate && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Insert and Delete are consumed even with modifiers, which KeyDown then ignores, so the
    // tree's own handling never sees them.
    if (key->key() == Qt::Key_Insert || key->key() == Qt::Key_Delete) {
      TreeFolderTemplate_KeyDown(key->key(), key->modifiers());
      return true;
    }
  }
  if (watched == TreeFolderTemplate && event->type() == QEvent::FocusOut)
    LabelRuleHelp->setToolTip(QString());
  if (watched != viewport) return false;
  switch (event->type()) {
    // The menu opens only on a right-button release over a node. TemplateMenuLevel is set first so
    // the menu's commands act on that node's level.
    case QEvent::MouseButtonRelease: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      QTreeWidgetItem* node = TreeFolderTemplate->itemAt(mouse->position().toPoint());
      if (mouse->button() != Qt::RightButton || !node) return false;
      TemplateMenuLevel = LevelOf(node);
      MNTemplateMain->popup(mouse->globalPosition().toPoint());
      return true;
    }
    case QEvent::MouseMove: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      // Every plain left-button move is consumed. Over empty space or an undraggable level, no
      // drag starts, and the tree's own handling of the move is still skipped.
      if (mouse->buttons() != Qt::LeftButton || mouse->modifiers() != Qt::NoModifier) return false;
      if (!TreeFolderTemplate_StartDrag(TreeFolderTemplate->itemAt(mouse->position().toPoint()))) return true;
      // The payload is the level number as text under kLevelDragFormat; the drop uses that format
      // to tell level drags from token drops.
      StartTokenDrag(TreeFolderTemplate, kLevelDragFormat, QString::number(TemplateDragLevel));
      return true;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* drag = static_cast<QDragMoveEvent*>(event);
      if (!IsEditorDrag(drag->mimeData())) return false;
      // Entering resets the target so that one left over from an earlier drag does not carry over
      // while the pointer is over empty space.
      if (event->type() == QEvent::DragEnter) dropHighlight_ = 0;
      TreeFolderTemplate_DragOver(TreeFolderTemplate->itemAt(drag->position().toPoint()));
      drag->acceptProposedAction();
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      if (!IsEditorDrag(drop->mimeData())) return false;
      // Over empty space, the last node dragged over stays the target.
      if (QTreeWidgetItem* node = TreeFolderTemplate->itemAt(drop->position().toPoint()))
        TreeFolderTemplate_DragOver(node);
      TreeFolderTemplate_DragDrop(drop->mimeData()->hasFormat(kLevelDragFormat));
      drop->acceptProposedAction();
      return true;
    }
    default:
      return false;
  }
}

// --- The column picker -----------------------------------------------------------------------------

void AmbrellisConfiguration::Button_Columns_Click() {
  // The button's caption holds the state: "Show Columns" shows the columns window, any other
  // caption hides it. The window is created and loaded only on the first show and is then hidden
  // and shown again, not rebuilt.
  if (Button_Columns->text() == QLatin1String("Show Columns")) {
    const QString status = LabelStatus->text();
    LabelStatus->setText(QStringLiteral("Loading column form..."));
    if (state_.Ui) state_.Ui->PumpEvents();
    if (!columns_) {
      columns_ = std::make_unique<AmbrellisColumns>(state_, *this);
      columns_->Form_Load();
    }
    columns_->show();
    Button_Columns->setText(QStringLiteral("Hide Columns"));
    ColumnsWindowOpen = true;
    LabelStatus->setText(status);
    activateWindow();
    return;
  }
  if (columns_) columns_->hide();
  Button_Columns->setText(QStringLiteral("Show Columns"));
  ColumnsWindowOpen = false;
}

// release gives up the unique_ptr's ownership, and deleteLater defers deletion until control is
// back in the event loop, so the window is not destroyed while one of its own calls may still be
// running. The next show then creates and loads a new window.
void AmbrellisConfiguration::ColumnsUnloaded() {
  Button_Columns->setText(QStringLiteral("Show Columns"));
  ColumnsWindowOpen = false;
  if (columns_) columns_.release()->deleteLater();
}

}  // namespace amb
