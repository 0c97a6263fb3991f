/*
 * Shows the pending-rows model owned by rows_ in a resizable modal table and leaves the data work
 * to rows_. Sorting, removing, resetting locks and showing a profile each pass rows_ the column
 * clicked or the model row numbers of the selection. F5 re-reads the rows and retitles the window
 * from rows_.Caption(). FitToWindow lays the frame and table out on every resize, and FitColumns
 * spreads the columns after a refresh or a font change.
 */
#include "admin/windows/AmbrellisSummary.h"

#include <QAction>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTableView>
#include <algorithm>

#include "admin/windows/AdminControls.h"
#include "common/TextSemantics.h"

namespace amb {

namespace {

constexpr int kWidthTwips = 12690;
constexpr int kHeightTwips = 8595;
const QString kRefreshTip = QStringLiteral("Press F5 to refresh the list");

}  // namespace

AmbrellisSummary::AmbrellisSummary(SharedState& state, QWidget* owner) : QDialog(owner), rows_(state) {
  setObjectName(QStringLiteral("Ambrellis_Summary"));
  setWindowTitle(QStringLiteral("Ambrellis Pending Rows"));
  setModal(true);
  setFont(DialogFont());
  resize(TwipsToPixels(kWidthTwips), TwipsToPixels(kHeightTwips));
  BuildControls();
  // Runs after BuildControls because it sizes the frame and table that BuildControls creates.
  FitToWindow();
}

void AmbrellisSummary::BuildControls() {
  FrameListResults = new QGroupBox(this);
  FrameListResults->setObjectName(QStringLiteral("FrameListResults"));
  FrameListResults->setToolTip(kRefreshTip);
  ListResults = new QTableView(FrameListResults);
  ListResults->setObjectName(QStringLiteral("ListResults"));
  ListResults->setToolTip(kRefreshTip);
  // The table only views the model held by rows_; refreshes and removals made through rows_ show
  // up here.
  ListResults->setModel(&rows_.Model());
  ListResults->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListResults->setSelectionMode(QAbstractItemView::ExtendedSelection);
  ListResults->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Tab leaves the list for the next control; the arrows move within it.
  ListResults->setTabKeyNavigation(false);
  ListResults->setShowGrid(false);
  ListResults->setWordWrap(false);
  ListResults->verticalHeader()->hide();
  ListResults->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Fixed rows, each a line of text plus 4 pixels; FitColumns sets this again when the font
  // changes.
  ListResults->verticalHeader()->setDefaultSectionSize(ListResults->fontMetrics().height() + 4);
  ListResults->horizontalHeader()->setHighlightSections(false);
  // The filter on the header lets a font change there refit the columns.
  ListResults->horizontalHeader()->installEventFilter(this);
  ListResults->horizontalHeader()->setSectionsClickable(true);
  // The built-in context menu is off; the menu is opened from right-button releases on the
  // viewport in eventFilter.
  ListResults->setContextMenuPolicy(Qt::NoContextMenu);
  ListResults->viewport()->installEventFilter(this);
  ListResults->installEventFilter(this);

  MNMain = new QMenu(QStringLiteral("Main"), this);
  MNMain->setObjectName(QStringLiteral("MNMain"));
  MNRemove = MNMain->addAction(QStringLiteral("Remove"));
  MNRemove->setObjectName(QStringLiteral("MNRemove"));
  MNReset = MNMain->addAction(QStringLiteral("Reset Lock"));
  MNReset->setObjectName(QStringLiteral("MNReset"));
  MNMain->addSeparator();
  MNDisplayProfile = MNMain->addAction(QStringLiteral("Display Profile"));
  MNDisplayProfile->setObjectName(QStringLiteral("MNDisplayProfile"));
  MNMain->addSeparator();
  MNSelectAll = MNMain->addAction(QStringLiteral("&Select All"));
  MNSelectAll->setObjectName(QStringLiteral("MNSelectAll"));
  MNDeselectAll = MNMain->addAction(QStringLiteral("&De-Select All"));
  MNDeselectAll->setObjectName(QStringLiteral("MNDeselectAll"));

  // Each action passes the selection as it stands when the action fires, not when the menu opened.
  connect(MNRemove, &QAction::triggered, this, [this] { rows_.Remove(SelectedRows()); });
  connect(MNReset, &QAction::triggered, this, [this] { rows_.ResetLock(SelectedRows()); });
  connect(MNDisplayProfile, &QAction::triggered, this, [this] { rows_.DisplayProfile(SelectedRows()); });
  connect(MNSelectAll, &QAction::triggered, ListResults, &QTableView::selectAll);
  connect(MNDeselectAll, &QAction::triggered, ListResults, &QTableView::clearSelection);
  // Sorting is done by rows_ on its own model rather than by the view.
  connect(ListResults->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int column) { rows_.SortByColumn(column); });
}

void AmbrellisSummary::RefreshMe() {
  rows_.RefreshMe();
  // Columns are refitted after each read because the model's column count may change.
  FitColumns();
  setWindowTitle(rows_.Caption());
}

// The columns share the list's width, each at least as wide as its header reads, and the rows are
// a line of the list's text tall: again whenever the text changes size.
void AmbrellisSummary::FitColumns() {
  ListResults->verticalHeader()->setDefaultSectionSize(ListResults->fontMetrics().height() + 4);
  const int columns = rows_.Model().columnCount();
  QHeaderView* header = ListResults->horizontalHeader();
  for (int c = 0; c < columns; ++c)
    ListResults->setColumnWidth(
        c, std::max(ListResults->viewport()->width() / columns, header->sectionSizeHint(c)));
}

std::vector<int> AmbrellisSummary::SelectedRows() const {
  std::vector<int> rows;
  // Gives the model row numbers of whole selected rows, in the selection model's order, which is
  // the form every rows_ action takes.
  for (const QModelIndex& index : ListResults->selectionModel()->selectedRows()) rows.push_back(index.row());
  return rows;
}

void AmbrellisSummary::ShowRowMenu(const QPoint& globalPos) {
  if (rows_.Model().rowCount() == 0) return;
  const size_t selected = SelectedRows().size();
  // Display Profile needs exactly one row and Remove needs at least one. Reset Lock and the select
  // entries stay enabled even with nothing selected.
  MNDisplayProfile->setEnabled(selected == 1);
  MNRemove->setEnabled(selected >= 1);
  MNReset->setEnabled(true);
  MNSelectAll->setEnabled(true);
  MNDeselectAll->setEnabled(true);
  MNMain->popup(globalPos);
}

void AmbrellisSummary::keyPressEvent(QKeyEvent* event) {
  // Catches F5 when the dialog itself has the key; when the table has focus, the filter below
  // handles it first.
  if (event->key() == Qt::Key_F5) {
    RefreshMe();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool AmbrellisSummary::eventFilter(QObject* watched, QEvent* event) {
  // A font change on the table or its header makes the line-height rows and shared widths out of
  // date.
  if ((watched == ListResults || watched == ListResults->horizontalHeader()) &&
      event->type() == QEvent::FontChange)
    FitColumns();
  if (watched == ListResults && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // F5 refreshes with any modifiers held. Returning true keeps the table from also handling the
    // key.
    if (key->key() == Qt::Key_F5) {
      RefreshMe();
      return true;
    }
    // Delete acts only without modifiers and, like F5, is consumed here.
    if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
      rows_.Remove(SelectedRows());
      return true;
    }
  }
  if (watched == ListResults->viewport() && event->type() == QEvent::MouseButtonRelease) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::RightButton) ShowRowMenu(mouse->globalPosition().toPoint());
  }
  return QDialog::eventFilter(watched, event);
}

void AmbrellisSummary::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // Laid out after the base handler, so width() and height() already hold the new size.
  FitToWindow();
}

void AmbrellisSummary::FitToWindow() {
  // The frame fills the window; the list fills the frame below its top edge. A size that would come
  // out negative is left as it was.
  if (width() > 0 && height() > 0) FrameListResults->setGeometry(0, 0, width(), height());
  // Example: in the starting 12690 by 8595 twip window, the list comes out 12630 by 8395 twips,
  // set 30 in and 120 down.
  const int listWidth = FrameListResults->width() - TwipsToPixels(60);
  const int listHeight = FrameListResults->height() - TwipsToPixels(200);
  if (listWidth > 0 && listHeight > 0)
    ListResults->setGeometry(TwipsToPixels(30), TwipsToPixels(120), listWidth, listHeight);
}

}  // namespace amb
