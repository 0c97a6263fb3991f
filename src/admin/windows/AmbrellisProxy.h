#pragma once
// The proxy users window ("Review/Set Proxy Users"): the connected library's proxy pairs, with an
// edit panel to add a pair (users typed or picked from the lookup list), change a pair's rights,
// and a row menu to delete pairs.
#include <QDialog>
#include <optional>
#include <vector>

#include "admin/HeaderSort.h"
#include "admin/ProxyUsers.h"
#include "admin/windows/AdminControls.h"
#include "admin/windows/PairList.h"

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace amb {

class AmbrellisProxy : public QDialog {
  Q_OBJECT
 public:
  AmbrellisProxy(SharedState& state, LookupPicker picker, QWidget* owner = nullptr);

  void FormLoad();
  void ShowEditRow();
  void ClearForm();
  void InfoScroll(int keyCode);
  void NewPair();
  void Save();
  void DeleteSelected();
  void ShowRowMenu(const QPoint& globalPos);
  void SortByColumn(int column);
  // The field lost the focus: a typed user id is looked up.
  void SourceLeft();
  void TargetLeft();
  void LookupSource();
  void LookupTarget();

  QGroupBox* FrameListResults;
  QTreeWidget* ListResults;
  QGroupBox* FrameEdit;
  QPushButton* ButtonNew;
  QGroupBox* FrameSource;
  QRadioButton* OptionSource[2];
  QPushButton* ButtonLookupSource;
  QGroupBox* FrameTarget;
  QRadioButton* OptionTarget[2];
  QPushButton* ButtonLookupTarget;
  QGroupBox* FrameAccessRights;
  QComboBox* ComboAccessRights;
  QGroupBox* FrameButtons;
  QPushButton* ButtonSave;
  QPushButton* ButtonExit;
  QGroupBox* FrameInfo;
  QLabel* LabelInfo;
  QMenu* MNProxyMain;
  QAction* MNProxyAdd;
  QAction* MNProxyDelete;
  QAction* MNProxySelectAll;
  QAction* MNProxyDeselectAll;
  EditField TextSource;
  EditField TextTarget;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void BuildResultsList();
  void BuildEditFrame();
  void BuildInfoFrame();
  void BuildMenu();
  void ConnectControls();
  QGroupBox* BuildUserFrame(const QString& frameName, const QString& caption, int top,
                            QRadioButton* options[2], EditField& field, const QString& boxName,
                            QPushButton*& lookup, const QString& lookupName);
  static void WriteRow(QTreeWidgetItem* item, const ProxyPair& pair);
  static ProxyPair RowPair(const QTreeWidgetItem* item);
  void LookupInto(EditField& field);

  SharedState& state_;
  ProxyUsers users_;
  LookupPicker picker_;
  HeaderSort sort_;
  PairList<ProxyPair> pairs_;
  std::optional<ProxyPair> edited_;  // the pair the edit panel shows; none for a new pair
};

}  // namespace amb
