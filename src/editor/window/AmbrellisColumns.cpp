/*
 * A tool window that lists the database columns as a tree so tokens can be taken into the
 * configuration editor. Form_Load fills the top level from the "PROFILE" table plus the fixed
 * token nodes, then places the window beside the editor. A node that can expand gets a placeholder
 * child, which is replaced by its real children the first time it is expanded. A mouse press on a
 * leaf, caught by the viewport's event filter, sets the editor's DragValue from the node's path.
 * The left button then starts a drag; the right button opens a menu that appends the value to the
 * editor's rule text, its security text or its selected template node. Closing the window tells
 * the editor through ColumnsUnloaded.
 */
#include "editor/window/AmbrellisColumns.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/Log.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "editor/ColumnPicker.h"
#include "editor/window/AmbrellisConfiguration.h"
#include "editor/window/DragTokens.h"

namespace amb {

namespace {

// Tree_Col_Expand tests for exactly this text to know that a node's children are not loaded yet.
const QString kPlaceholder = QStringLiteral("[]");
// The designed size in twips, turned into pixels when the window is sized.
constexpr int kDesignedWidth = 4935;
constexpr int kDesignedHeight = 8685;

// Lets queued events run when a UI port is attached.
void Pump(SharedState& state) {
  if (state.Ui) state.Ui->PumpEvents();
}

// With no parent the item becomes a top-level node of the tree.
QTreeWidgetItem* AddNode(QTreeWidget* tree, QTreeWidgetItem* parent, const QString& text) {
  return parent ? new QTreeWidgetItem(parent, QStringList{text})
                : new QTreeWidgetItem(tree, QStringList{text});
}

}  // namespace

AmbrellisColumns::AmbrellisColumns(SharedState& state, AmbrellisConfiguration& editor)
    : QWidget(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      state_(state),
      editor_(editor) {
  setObjectName(QStringLiteral("Ambrellis_Columns"));
  resize(TwipsToPixels(kDesignedWidth), TwipsToPixels(kDesignedHeight));
  setStyleSheet(QStringLiteral("#Ambrellis_Columns { background: rgb(224, 224, 224); }"));
  QFont arial(QStringLiteral("Arial"));
  arial.setPointSizeF(8.25);
  setFont(arial);
  Frame_Tree_Col = new QGroupBox(this);
  Frame_Tree_Col->setObjectName(QStringLiteral("Frame_Tree_Col"));
  Tree_Col = new QTreeWidget(Frame_Tree_Col);
  Tree_Col->setObjectName(QStringLiteral("Tree_Col"));
  Tree_Col->setHeaderHidden(true);
  // A name longer than the list is wide scrolls sideways into view rather than lose its end.
  Tree_Col->header()->setStretchLastSection(false);
  Tree_Col->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  (new QVBoxLayout(Frame_Tree_Col))->addWidget(Tree_Col);
  (new QVBoxLayout(this))->addWidget(Frame_Tree_Col);
  MNMain = new QMenu(QStringLiteral("Main"), this);
  MNMain->setObjectName(QStringLiteral("MNMain"));
  MNRule = MNMain->addAction(QStringLiteral("Add to Rule"));
  MNRule->setObjectName(QStringLiteral("MNRule"));
  MNTemplate = MNMain->addAction(QStringLiteral("Add to Template"));
  MNTemplate->setObjectName(QStringLiteral("MNTemplate"));
  MNSecurity = MNMain->addAction(QStringLiteral("Add to Security"));
  MNSecurity->setObjectName(QStringLiteral("MNSecurity"));
  connect(MNRule, &QAction::triggered, this, [this] { MNRule_Click(); });
  connect(MNTemplate, &QAction::triggered, this, [this] { MNTemplate_Click(); });
  connect(MNSecurity, &QAction::triggered, this, [this] { MNSecurity_Click(); });
  // Expanding a node loads its children on demand.
  connect(Tree_Col, &QTreeWidget::itemExpanded, this,
          [this](QTreeWidgetItem* node) { Tree_Col_Expand(node); });
  connect(Tree_Col, &QTreeWidget::itemClicked, this,
          [this](QTreeWidgetItem* node) { Tree_Col->scrollToItem(node); });
  // Mouse presses reach the tree's viewport, not the tree itself, so the filter sits there.
  Tree_Col->viewport()->installEventFilter(this);
}

void AmbrellisColumns::Form_Load() {
  setWindowTitle(QStringLiteral("Ambrellis\u2122 Configurable Columns"));
  BuildTree(QStringLiteral("PROFILE"), nullptr);
  // The fixed tokens are added after the PROFILE columns as top-level nodes with no tag and no
  // children.
  for (const QString& token : FixedTokenNodes()) AddNode(Tree_Col, nullptr, token);
  const QPoint editor(PixelsToTwips(editor_.frameGeometry().left()),
                      PixelsToTwips(editor_.frameGeometry().top()));
  // The place is worked out in twips from the editor's top-left and this window's width, then
  // turned back into pixels.
  const QPoint place = ColumnPickerPlace(editor, PixelsToTwips(frameGeometry().width()));
  move(TwipsToPixels(place.x()), TwipsToPixels(place.y()));
  // The editor keeps this flag; closeEvent reports the close back through ColumnsUnloaded.
  editor_.ColumnsWindowOpen = true;
}

// With no node, the columns of `table` go at the top level; otherwise they go under `node`, whose
// text is also passed to the dictionary query. The wait cursor set here is restored at the end.
void AmbrellisColumns::BuildTree(const QString& table, QTreeWidgetItem* node) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  Pump(state_);
  for (const ColumnNode& column : DictionaryColumns(state_, table, node ? node->text(0) : QString())) {
    QTreeWidgetItem* added = AddNode(Tree_Col, node, column.Text);
    // The tag is kept on the item; Tree_Col_Expand later passes it to BuildTree as the table to
    // list.
    added->setData(0, Qt::UserRole, column.Tag);
    if (column.Color)
      added->setForeground(0, QColor(column.Color->Red, column.Color->Green, column.Color->Blue));
    // The placeholder gives an expandable node its expander before its children are loaded.
    if (column.Expandable()) AddNode(Tree_Col, added, kPlaceholder);
  }
  if (node) Tree_Col->scrollToItem(node);
  QApplication::restoreOverrideCursor();
}

void AmbrellisColumns::Tree_Col_Expand(QTreeWidgetItem* node) {
  // Loads only while the placeholder is a tagged node's sole child. After the first expansion the
  // placeholder is gone, so expanding again does nothing.
  if (!node || node->childCount() != 1 || node->data(0, Qt::UserRole).toString().isEmpty() ||
      node->child(0)->text(0) != kPlaceholder)
    return;
  // takeChild only detaches the item, so it is deleted here.
  delete node->takeChild(0);
  Pump(state_);
  BuildTree(node->data(0, Qt::UserRole).toString(), node);
  Tree_Col->scrollToItem(node);
}

QString AmbrellisColumns::GetDragValue(const QTreeWidgetItem* node) {
  QStringList texts;
  // Collects the texts from the node up to the root, leaf first. For example, leaf "NAME" under
  // "CLIENT" gives ["NAME", "CLIENT"].
  for (; node; node = node->parent()) texts << node->text(0);
  return amb::GetDragValue(texts);
}

bool AmbrellisColumns::Tree_Col_MouseDown(QTreeWidgetItem* node, Qt::MouseButton button,
                                          const QPoint& globalPos) {
  // Only leaves react, and only while the editor allows column dragging; other presses keep the
  // tree's own handling.
  if (!editor_.ColumnDragEnabled || !node || node->childCount()) return false;
  Tree_Col->setCurrentItem(node);
  editor_.DragValue = GetDragValue(node);
  if (editor_.DragValue.isEmpty()) return false;
  // The right button only opens the menu and returns false. Only the left button asks the caller
  // to start a drag.
  if (button == Qt::RightButton) MNMain->popup(globalPos);
  return button == Qt::LeftButton;
}

void AmbrellisColumns::MNRule_Click() {
  // DragValue holds the value from the last press on a leaf.
  if (editor_.DragValue.isEmpty()) return;
  editor_.TextFolderRule->setPlainText(
      AppendedToken(editor_.TextFolderRule->toPlainText(), editor_.DragValue));
}

void AmbrellisColumns::MNSecurity_Click() {
  if (editor_.DragValue.isEmpty()) return;
  editor_.TextFolderSecurity->setPlainText(
      AppendedToken(editor_.TextFolderSecurity->toPlainText(), editor_.DragValue));
}

void AmbrellisColumns::MNTemplate_Click() {
  if (editor_.DragValue.isEmpty()) return;
  const QList<QTreeWidgetItem*> selected = editor_.TreeFolderTemplate->selectedItems();
  // Only the first selected template node receives the token.
  if (selected.isEmpty()) return;
  selected.first()->setText(0, AppendedToken(selected.first()->text(0), editor_.DragValue));
}

bool AmbrellisColumns::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Tree_Col->viewport() && event->type() == QEvent::MouseButtonPress) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    QTreeWidgetItem* node = Tree_Col->itemAt(mouse->position().toPoint());
    if (Tree_Col_MouseDown(node, mouse->button(), mouse->globalPosition().toPoint())) {
      StartTokenDrag(Tree_Col, kColumnDragFormat, editor_.DragValue);
      // The press is consumed once the drag has started.
      return true;
    }
    // Other presses on a leaf are consumed while dragging is enabled, so the tree does not act on
    // them. Any other press goes on to the tree.
    return node && !node->childCount() && editor_.ColumnDragEnabled;
  }
  return QWidget::eventFilter(watched, event);
}

void AmbrellisColumns::closeEvent(QCloseEvent* event) {
  event->accept();
  // The editor is told on every close, since the event is always accepted.
  editor_.ColumnsUnloaded();
}

}  // namespace amb
