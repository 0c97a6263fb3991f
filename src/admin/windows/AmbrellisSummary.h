#pragma once
// The pending rows window: the connected library's queue rows in a list, with F5 to read them again,
// a click on a header to sort, and a row menu to remove rows, reset their locks and show a document's
// profile.
#include <QDialog>
#include <vector>

#include "admin/PendingRows.h"

class QAction;
class QGroupBox;
class QMenu;
class QTableView;

namespace amb {

struct SharedState;

class AmbrellisSummary : public QDialog {
  Q_OBJECT
 public:
  explicit AmbrellisSummary(SharedState& state, QWidget* owner = nullptr);

  // Reads the list again (also F5).
  void RefreshMe();
  // Sets the row menu's entries from the selection and pops it up at `globalPos`; nothing on an
  // empty list.
  void ShowRowMenu(const QPoint& globalPos);
  std::vector<int> SelectedRows() const;
  PendingRows& Rows() { return rows_; }

  QGroupBox* FrameListResults;
  QTableView* ListResults;
  QMenu* MNMain;
  QAction* MNRemove;
  QAction* MNReset;
  QAction* MNDisplayProfile;
  QAction* MNSelectAll;
  QAction* MNDeselectAll;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void FitToWindow();
  void FitColumns();

  PendingRows rows_;
};

}  // namespace amb
