/*
 * A modal lookup dialog that lists a query's rows in a table view and hands the chosen rows back
 * through that query. Open runs FormLoad, which has the query load with the typed row limit and
 * then fills caption, totals, column widths and filter columns; only after that is the window
 * shown modally. Search reruns the query with the chosen filter column and text; OK or a double
 * click passes the selected row numbers to the query's Accept, while Cancel and Escape call its
 * Cancel. The Ui status text in the shared state is replaced while loading and put back once the
 * form has loaded.
 */
#include "pickers/windows/TrelLookup.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <exception>

#include "common/Dialogs.h"
#include "common/Log.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "common/library/LibraryFacts.h"
#include "widgets/ControlBuilders.h"
#include "widgets/ModalWindows.h"
#include "widgets/TextScaledForm.h"

namespace amb {

namespace {

constexpr int kWidthTwips = 8820;
constexpr int kHeightTwips = 8040;
constexpr int kListWidthTwips = 8580;
constexpr int kColumnMarginTwips = 121;

// A read-only count box: a sunken panel with its number right-aligned.
QLabel* MakeBoxedLabel(QWidget* parent, const QString& name, const QRect& place) {
  QLabel* label = MakeLabel(parent, name, QString(), place);
  label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return label;
}

}  // namespace

TrelLookup::TrelLookup(SharedState& state, LookupRequest& request, QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      state_(state),
      request_(request),
      query_(state, request) {
  setObjectName(QStringLiteral("TrelLookup"));
  setWindowTitle(QStringLiteral("Lookup"));
  setModal(true);
  setFixedSize(TwipsToPixels(kWidthTwips), TwipsToPixels(kHeightTwips));
  BuildControls();
  textScale_ = new TextScaledForm(*this);
}

void TrelLookup::BuildControls() {
  BuildSearchRow();
  BuildList();
  BuildStatusAndButtons();
  ConnectControls();
}

void TrelLookup::BuildSearchRow() {
  QLabel* labelFilter = MakeLabel(this, QStringLiteral("LabelFilter"), QStringLiteral("&Filter"),
                                  Twips(120, 150, 600, 255), true);
  ComboFilterList = new QComboBox(this);
  ComboFilterList->setObjectName(QStringLiteral("ComboFilterList"));
  ComboFilterList->setGeometry(Twips(720, 105, 2400, 330));
  labelFilter->setBuddy(ComboFilterList);
  QLabel* labelBy =
      MakeLabel(this, QStringLiteral("LabelBy"), QStringLiteral("&By"), Twips(3300, 150, 360, 255), true);
  TextFilter = new QLineEdit(this);
  TextFilter->setObjectName(QStringLiteral("TextFilter"));
  TextFilter->setGeometry(Twips(3660, 105, 3480, 330));
  labelBy->setBuddy(TextFilter);
  ButtonSearch = MakeButton(this, QStringLiteral("ButtonSearch"), QStringLiteral("&Search"),
                            Twips(7260, 75, 1440, 390), true);
  // Enter runs Search, since the other buttons are built without auto-default and can't take it
  // over.
  ButtonSearch->setDefault(true);
}

void TrelLookup::BuildList() {
  LookupList = new QTableView(this);
  LookupList->setObjectName(QStringLiteral("LookupList"));
  LookupList->setGeometry(Twips(120, 585, kListWidthTwips, 5640));
  // The view doesn't own the model; loading, searching and sorting all act on query_'s model.
  LookupList->setModel(&query_.Model());
  LookupList->setSelectionBehavior(QAbstractItemView::SelectRows);
  LookupList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Tab leaves the list for the next control; the arrows move within it.
  LookupList->setTabKeyNavigation(false);
  LookupList->setShowGrid(false);
  LookupList->setWordWrap(false);
  LookupList->verticalHeader()->hide();
  FitRowsToText();
  LookupList->horizontalHeader()->setHighlightSections(false);
  LookupList->horizontalHeader()->setSectionsClickable(true);
  // The last column takes what the others leave, so a selected row is marked across the list.
  LookupList->horizontalHeader()->setStretchLastSection(true);
}

void TrelLookup::BuildStatusAndButtons() {
  FrameStatus = new QGroupBox(QStringLiteral("Status"), this);
  FrameStatus->setObjectName(QStringLiteral("FrameStatus"));
  FrameStatus->setGeometry(Twips(120, 6270, kListWidthTwips, 630));
  // The place is inside the Status frame, because the frame is this label's parent.
  LabelStatus = MakeLabel(FrameStatus, QStringLiteral("LabelStatus"), QString(), Twips(120, 270, 8340, 255));

  MakeLabel(this, QStringLiteral("LabelTotText"), QStringLiteral("Total:"), Twips(120, 7095, 600, 255));
  LabelTotal = MakeBoxedLabel(this, QStringLiteral("LabelTotal"), Twips(720, 7050, 900, 315));
  MakeLabel(this, QStringLiteral("LabelSelText"), QStringLiteral("Selected:"), Twips(1800, 7095, 900, 255));
  LabelSelected = MakeBoxedLabel(this, QStringLiteral("LabelSelected"), Twips(2700, 7050, 900, 315));
  QLabel* labelRows = MakeLabel(this, QStringLiteral("LabelLookupRows"), QStringLiteral("Max Rows:"),
                                Twips(3780, 7095, 1020, 255));
  TextLookupRows = new QLineEdit(this);
  TextLookupRows->setObjectName(QStringLiteral("TextLookupRows"));
  TextLookupRows->setGeometry(Twips(4800, 7050, 840, 315));
  labelRows->setBuddy(TextLookupRows);
  Button_OK =
      MakeButton(this, QStringLiteral("Button_OK"), QStringLiteral("&OK"), Twips(5880, 6990, 1320, 420));
  ButtonCancel = MakeButton(this, QStringLiteral("ButtonCancel"), QStringLiteral("&Cancel"),
                            Twips(7380, 6990, 1320, 420));
}

void TrelLookup::ConnectControls() {
  connect(ButtonSearch, &QPushButton::clicked, this, &TrelLookup::Search);
  connect(Button_OK, &QPushButton::clicked, this, &TrelLookup::Ok);
  connect(ButtonCancel, &QPushButton::clicked, this, &TrelLookup::reject);
  connect(LookupList, &QTableView::doubleClicked, this, &TrelLookup::Ok);
  connect(LookupList, &QTableView::clicked, this, &TrelLookup::CountSelected);
  // A header click sorts the model by that column under a wait cursor.
  connect(LookupList->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    query_.Model().SortByColumn(column);
    QApplication::restoreOverrideCursor();
  });
}

bool TrelLookup::PlaceForm() {
  // The Max Rows text is passed as typed; if loading fails, nothing else in the form is filled.
  const bool loaded = query_.PlaceForm(TextLookupRows->text());
  if (!loaded) return false;
  ShowList();
  const int columns = query_.Model().columnCount() + 1;  // the key column is not shown
  // Each shown column gets an equal share of the list width less a margin, with the hidden key
  // column counted as one share: 3 model columns make columns 4, and each gets 8580 / 4 - 121 =
  // 2024 twips before scaling.
  for (int c = 0; c + 1 < columns; ++c)
    LookupList->setColumnWidth(
        c, textScale_->Scaled(TwipsToPixels(kListWidthTwips / columns - kColumnMarginTwips)));
  ComboFilterList->clear();
  ComboFilterList->addItems(query_.FilterColumns());
  // The selection mode is taken from the request once the rows are in.
  LookupList->setSelectionMode(request_.LookupMultiSelect ? QAbstractItemView::ExtendedSelection
                                                          : QAbstractItemView::SingleSelection);
  return true;
}

void TrelLookup::ShowList() {
  setWindowTitle(query_.Caption());
  LabelTotal->setText(query_.TotalText());
  LabelStatus->setText(query_.StatusText());
}

bool TrelLookup::FormLoad() {
  // With no table there is nothing to load: the error is logged and Open returns Rejected without
  // showing the window.
  if (request_.LookupTable.isEmpty()) {
    LogError(state_, 0, QString(), QString());
    return false;
  }
  // Kept so the status can be put back once the form has loaded.
  const QString status = state_.Ui ? state_.Ui->StatusText() : QString();
  ShowStatus(state_, QStringLiteral("Loading lookup form for %1").arg(request_.LookupTable));
  WriteLog(state_, DashLine());
  // The row limit box starts empty for every load.
  TextLookupRows->clear();
  if (!PlaceForm()) {
    LogError(state_, 0, QString(), QString());
    return false;
  }
  if (ComboFilterList->count() > 0) ComboFilterList->setCurrentIndex(0);
  if (state_.Ui) state_.Ui->SetStatusText(status);
  return true;
}

int TrelLookup::Open() {
  if (!FormLoad()) return QDialog::Rejected;
  return RunModal(state_, *this);
}

void TrelLookup::Search() {
  query_.Search(ComboFilterList->currentText(), TextFilter->text());
  ShowList();
}

void TrelLookup::Ok() {
  try {
    // With no current row, the dialog closes accepted without passing anything to the query.
    if (!LookupList->currentIndex().isValid()) {
      accept();
      return;
    }
    std::vector<int> rows;
    for (const QModelIndex& index : LookupList->selectionModel()->selectedRows()) rows.push_back(index.row());
    query_.Accept(rows);
  } catch (const std::exception&) {
    const QString library = ConnectedLibraryName(state_);
    if (state_.Dialog)
      state_.Dialog->MessageBox(
          {QStringLiteral("Error: Unable to obtain information from library %1").arg(library),
           state_.Program.AppTitle, BoxButtons::Ok, BoxIcon::Critical});
  }
  accept();
}

void TrelLookup::CountSelected() {
  // Runs on each click in the list and shows how many whole rows are selected.
  LabelSelected->setText(FormatWhole(LookupList->selectionModel()->selectedRows().size()));
}

void TrelLookup::reject() {
  // The query is told first; QDialog's own Escape handling also ends up here.
  query_.Cancel();
  QDialog::reject();
}

// Esc while the list loads stops the load (the rows read so far are listed); Esc always cancels.
void TrelLookup::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() == QEvent::FontChange) FitRowsToText();
}

void TrelLookup::FitRowsToText() {
  // A row is the font's line height plus 4 pixels: a 16-pixel line gives 20-pixel rows.
  LookupList->verticalHeader()->setDefaultSectionSize(LookupList->fontMetrics().height() + 4);
}

void TrelLookup::keyPressEvent(QKeyEvent* event) {
  // Only a running, not yet cancelled task is stopped: RunFlag is cleared and CancelFlag set, so a
  // second Esc skips this branch.
  if (event->key() == Qt::Key_Escape && state_.Run.RunFlag && !state_.Run.CancelFlag) {
    if (state_.Ui) state_.Ui->ShowRestingColour();
    state_.Run.RunFlag = false;
    state_.Run.CancelFlag = true;
    if (state_.Dialog)
      state_.Dialog->MessageBox(
          {QStringLiteral("Task Canceled"), state_.Program.AppTitle, BoxButtons::Ok, BoxIcon::Information});
  }
  // For Escape the base handler then calls reject, so one Esc cancels both the task and the
  // lookup.
  QDialog::keyPressEvent(event);
}

void ShowLookup(SharedState& state, LookupRequest& request, QWidget* owner) {
  // The window lives only for this call, and Open's result is not passed on.
  TrelLookup window(state, request, owner);
  window.Open();
}

}  // namespace amb
