#pragma once
// The column picker beside the rules editor: the profile's columns from the data dictionary, their
// linked tables opened on demand, and the fixed tokens. A leaf hands its "%TABLE.COLUMN%" token to
// the editor by drag or by its pop-up menu.
#include <QWidget>

class QAction;
class QGroupBox;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

namespace amb {

struct SharedState;
class AmbrellisConfiguration;

class AmbrellisColumns : public QWidget {
  Q_OBJECT
 public:
  AmbrellisColumns(SharedState& state, AmbrellisConfiguration& editor);

  // Builds the tree from the connected library and places the window beside the editor.
  void Form_Load();
  // Adds the dictionary columns of `table` under `node` (at the root for none).
  void BuildTree(const QString& table, QTreeWidgetItem* node);
  void Tree_Col_Expand(QTreeWidgetItem* node);
  // A mouse button pressed on `node`: prepares its token; true when a drag should start.
  bool Tree_Col_MouseDown(QTreeWidgetItem* node, Qt::MouseButton button, const QPoint& globalPos = {});
  void MNRule_Click();
  void MNTemplate_Click();
  void MNSecurity_Click();
  // The token `node` stands for.
  static QString GetDragValue(const QTreeWidgetItem* node);

  QGroupBox* Frame_Tree_Col;
  QTreeWidget* Tree_Col;
  QMenu* MNMain;
  QAction* MNRule;
  QAction* MNTemplate;
  QAction* MNSecurity;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  SharedState& state_;
  AmbrellisConfiguration& editor_;
};

}  // namespace amb
