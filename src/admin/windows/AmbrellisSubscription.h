#pragma once
// The subscription forms window: in its forms view the connected library's group and form pairs
// with an edit panel to add pairs and a row menu to delete them; in its columns view the fields of
// one pair's form, ticked where they are the form's display columns, saved to this library or all.
#include <QDialog>
#include <optional>

#include "admin/HeaderSort.h"
#include "admin/SubscriptionForms.h"
#include "admin/windows/AdminControls.h"
#include "admin/windows/PairList.h"

class QAction;
class QGroupBox;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace amb {

class AmbrellisSubscription : public QDialog {
  Q_OBJECT
 public:
  AmbrellisSubscription(SharedState& state, LookupPicker picker, QWidget* owner = nullptr);

  void FormLoad();
  void ShowFormsView();
  void ShowEditRow();
  void ClearForm();
  void NewPair();
  void Save();
  void Exit();
  void DeleteSelected();
  void ShowRowMenu(const QPoint& globalPos);
  void SortList(QTreeWidget* list, int column);
  void GroupLeft();
  void FormLeft();
  void LookupGroup();
  void LookupForm();
  // The columns view of the selected pair's form.
  void SetColumns();
  bool ColumnsView() const;

  QGroupBox* FrameListResults;
  QTreeWidget* ListResults;
  QTreeWidget* ListColumns;
  QGroupBox* FrameEdit;
  QPushButton* ButtonNew;
  QGroupBox* FrameSource;
  QPushButton* ButtonLookupSource;
  QGroupBox* FrameTarget;
  QPushButton* ButtonLookupTarget;
  QGroupBox* FrameButtons;
  QPushButton* ButtonSave;
  QPushButton* ButtonExit;
  QMenu* MNSubscriptionMain;
  QAction* MNSubscriptionSetColumns;
  QAction* MNSubscriptionAdd;
  QAction* MNSubscriptionDelete;
  QAction* MNSubscriptionSelectAll;
  QAction* MNSubscriptionDeselectAll;
  EditField TextSource;  // the group
  EditField TextTarget;  // the form

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void BuildControls();
  QGroupBox* BuildNameFrame(const QString& frameName, const QString& labelName, const QString& caption,
                            int top, EditField& field, const QString& boxName, QPushButton*& lookup,
                            const QString& lookupName);
  static void WriteRow(QTreeWidgetItem* item, const SubscriptionPair& pair);
  static SubscriptionPair RowPair(const QTreeWidgetItem* item);
  void SaveColumns();
  void LookupInto(const QString& table, const QString& filter, const NameTable& names, EditField& field);
  void PlaceList(QTreeWidget* list);

  SharedState& state_;
  SubscriptionForms forms_;
  LookupPicker picker_;
  HeaderSort sort_;  // shared by both lists
  PairList<SubscriptionPair> pairs_;
  std::optional<SubscriptionPair> edited_;
  QString columnsForm_;
};

}  // namespace amb
