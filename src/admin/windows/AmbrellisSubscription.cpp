/*
 * Runs a fixed-size modal window with two lists in one frame: ListResults holds group and form
 * pairs, and the hidden ListColumns holds one form's fields. pairs_ moves data between rows and
 * SubscriptionPair values through RowPair and WriteRow, and forms_ loads, saves and deletes the
 * pairs. A click on a row copies it into the edit panel and records it in edited_. NewPair clears
 * and unlocks the panel, and Save stores the typed pair and replaces or adds its row. A double
 * click or the menu's Set display columns switches to the columns view. ColumnsView() then makes
 * Save store the ticked columns and makes Exit go back instead of closing.
 */
#include "admin/windows/AmbrellisSubscription.h"

#include <QAction>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>

#include "admin/AdminLibrary.h"
#include "admin/NameLookup.h"
#include "admin/SubscriptionColumns.h"
#include "common/CancelFlag.h"
#include "common/MessageBoxes.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/library/SessionGuard.h"
#include "pickers/LookupRequest.h"

namespace amb {

namespace {

constexpr int kWidthTwips = 8085;
constexpr int kHeightTwips = 6075;
constexpr int kFrameHeightTwips = 5985;
// Column 0 of each row also carries the group id under this role, so RowPair can rebuild a whole
// pair even though the list shows only names.
constexpr int kGroupIdRole = Qt::UserRole;

}  // namespace

// pairs_ gets RowPair and WriteRow as its two converters, so every fill, find and save in PairList
// goes through the same row layout defined here. The flags leave only a title bar and a close
// button on a window that cannot be resized.
AmbrellisSubscription::AmbrellisSubscription(SharedState& state, LookupPicker picker, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                         Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      state_(state),
      forms_(state),
      picker_(std::move(picker)),
      pairs_(&AmbrellisSubscription::RowPair, &AmbrellisSubscription::WriteRow) {
  setObjectName(QStringLiteral("Ambrellis_Subscription"));
  setModal(true);
  setFont(DialogFont());
  setFixedSize(TwipsToPixels(kWidthTwips), TwipsToPixels(kHeightTwips));
  BuildControls();
}

QGroupBox* AmbrellisSubscription::BuildNameFrame(const QString& frameName, const QString& labelName,
                                                 const QString& caption, int top, EditField& field,
                                                 const QString& boxName, QPushButton*& lookup,
                                                 const QString& lookupName) {
  // Both name frames share this layout and differ only in their top offset (600 and 1620 twips).
  // The box gets this dialog as its event filter so eventFilter can see it lose focus and look up
  // a typed name. The frame starts disabled; NewPair unlocks it and ShowEditRow locks it again.
  QGroupBox* frame = MakeFrame(FrameEdit, frameName, Twips(60, top, 2895, 900));
  MakeLabel(frame, labelName, caption, Twips(120, 90, 2655, 255), true);
  field.Box = new QLineEdit(frame);
  field.Box->setObjectName(boxName);
  field.Box->setGeometry(Twips(120, 420, 2280, 315));
  field.Box->installEventFilter(this);
  lookup = MakeButton(frame, lookupName, QStringLiteral(".."), Twips(2460, 420, 360, 315));
  frame->setEnabled(false);
  return frame;
}

void AmbrellisSubscription::BuildControls() {
  FrameListResults =
      MakeFrame(this, QStringLiteral("FrameListResults"), Twips(30, 0, 5060, kFrameHeightTwips));
  // Keys reach the list widget but mouse releases reach its viewport, so the filter is installed
  // on both: Insert and Delete come from the first, the right-click menu from the second.
  ListResults = MakeReportList(FrameListResults, QStringLiteral("ListResults"),
                               {QStringLiteral("Group"), QStringLiteral("Form")}, Twips(30, 120, 5000, 5805));
  ListResults->setToolTip(QStringLiteral("Ins to add a new item; Right-Mouse for menu"));
  pairs_.SetList(ListResults);
  ListResults->installEventFilter(this);
  ListResults->viewport()->installEventFilter(this);
  // ListColumns sits on exactly the same spot as ListResults and stays hidden until SetColumns
  // swaps the two.
  ListColumns =
      MakeReportList(FrameListResults, QStringLiteral("ListColumns"),
                     {QStringLiteral("Column Name"), QStringLiteral("Prompt")}, Twips(30, 120, 5000, 5805));
  ListColumns->hide();

  FrameEdit = MakeFrame(this, QStringLiteral("FrameEdit"), Twips(5100, 0, 3015, kFrameHeightTwips));
  ButtonNew = MakeButton(FrameEdit, QStringLiteral("ButtonNew"), QStringLiteral("Add new"),
                         Twips(60, 120, 2895, 375));
  FrameSource =
      BuildNameFrame(QStringLiteral("FrameSource"), QStringLiteral("LabelSubscriptionSource"),
                     QStringLiteral("Subscription Group:"), 600, TextSource, QStringLiteral("TextSource"),
                     ButtonLookupSource, QStringLiteral("ButtonLookupSource"));
  FrameTarget =
      BuildNameFrame(QStringLiteral("FrameTarget"), QStringLiteral("LabelSubscriptionTarget"),
                     QStringLiteral("Subscription Form:"), 1620, TextTarget, QStringLiteral("TextTarget"),
                     ButtonLookupTarget, QStringLiteral("ButtonLookupTarget"));
  FrameButtons = MakeFrame(FrameEdit, QStringLiteral("FrameButtons"), Twips(60, 5280, 2895, 600));
  ButtonSave = MakeButton(FrameButtons, QStringLiteral("ButtonSave"), QStringLiteral("Save"),
                          Twips(90, 150, 1300, 375));
  ButtonSave->setToolTip(QStringLiteral("Save the current item"));
  ButtonExit = MakeButton(FrameButtons, QStringLiteral("ButtonExit"), QStringLiteral("E&xit"),
                          Twips(1500, 150, 1300, 375));
  ButtonExit->setToolTip(QStringLiteral("Exit this form"));

  MNSubscriptionMain = new QMenu(QStringLiteral("Main"), this);
  MNSubscriptionMain->setObjectName(QStringLiteral("MNSubscriptionMain"));
  MNSubscriptionSetColumns = MNSubscriptionMain->addAction(QStringLiteral("Set display columns"));
  MNSubscriptionMain->addSeparator();
  MNSubscriptionAdd = MNSubscriptionMain->addAction(QStringLiteral("Add New"));
  MNSubscriptionDelete = MNSubscriptionMain->addAction(QStringLiteral("Delete"));
  MNSubscriptionMain->addSeparator();
  MNSubscriptionSelectAll = MNSubscriptionMain->addAction(QStringLiteral("Select All"));
  MNSubscriptionDeselectAll = MNSubscriptionMain->addAction(QStringLiteral("Deselect All"));

  connect(ButtonNew, &QPushButton::clicked, this, &AmbrellisSubscription::NewPair);
  connect(MNSubscriptionAdd, &QAction::triggered, this, &AmbrellisSubscription::NewPair);
  connect(MNSubscriptionDelete, &QAction::triggered, this, &AmbrellisSubscription::DeleteSelected);
  connect(MNSubscriptionSetColumns, &QAction::triggered, this, &AmbrellisSubscription::SetColumns);
  connect(MNSubscriptionSelectAll, &QAction::triggered, ListResults, &QTreeWidget::selectAll);
  connect(MNSubscriptionDeselectAll, &QAction::triggered, ListResults, &QTreeWidget::clearSelection);
  connect(ButtonSave, &QPushButton::clicked, this, &AmbrellisSubscription::Save);
  connect(ButtonExit, &QPushButton::clicked, this, &AmbrellisSubscription::Exit);
  connect(ButtonLookupSource, &QPushButton::clicked, this, &AmbrellisSubscription::LookupGroup);
  connect(ButtonLookupTarget, &QPushButton::clicked, this, &AmbrellisSubscription::LookupForm);
  // The clicked item is ignored; ShowEditRow reads pairs_.Selected(), so what appears in the panel
  // follows the selection.
  connect(ListResults, &QTreeWidget::itemClicked, this, [this] { ShowEditRow(); });
  connect(ListResults, &QTreeWidget::itemDoubleClicked, this, [this] { SetColumns(); });
  // Both headers go through one SortList, so the sort direction for each click comes from the
  // shared sort_ and the header text that was clicked.
  connect(ListResults->header(), &QHeaderView::sectionClicked, this,
          [this](int column) { SortList(ListResults, column); });
  connect(ListColumns->header(), &QHeaderView::sectionClicked, this,
          [this](int column) { SortList(ListColumns, column); });
}

// Sets the list 30 twips in from the left and 120 down, 60 narrower and 180 shorter than the
// frame. For the 5060 by 5985 twip frame that gives 5000 by 5805, the size both lists are built
// with.
void AmbrellisSubscription::PlaceList(QTreeWidget* list) {
  list->setGeometry(TwipsToPixels(30), TwipsToPixels(120), FrameListResults->width() - TwipsToPixels(60),
                    FrameListResults->height() - TwipsToPixels(180));
}

// Undoes everything SetColumns hides and relabels, and places ListResults again in case the frame
// size has changed.
void AmbrellisSubscription::ShowFormsView() {
  ListColumns->hide();
  ButtonExit->setText(QStringLiteral("E&xit"));
  setWindowTitle(QStringLiteral("Review/Set Subscription Forms in library ") + ConnectedLibraryName(state_));
  PlaceList(ListResults);
  ListResults->show();
  FrameSource->show();
  FrameTarget->show();
  ButtonNew->show();
}

// True only while the columns list is showing and the pairs list is hidden; Save and Exit use it
// to choose which view they act on.
bool AmbrellisSubscription::ColumnsView() const {
  return !ListColumns->isHidden() && ListResults->isHidden();
}

void AmbrellisSubscription::FormLoad() {
  ShowFormsView();
  const BusyPointer busy(state_);
  // The busy pointer covers only the load and fill. ShowEditRow then copies into the panel
  // whatever row is selected after the fill, if any.
  pairs_.Fill(forms_.Load());
  ShowEditRow();
}

void AmbrellisSubscription::WriteRow(QTreeWidgetItem* item, const SubscriptionPair& pair) {
  item->setText(0, pair.Group);
  item->setText(1, pair.Form);
  item->setData(0, kGroupIdRole, pair.GroupId);
}

SubscriptionPair AmbrellisSubscription::RowPair(const QTreeWidgetItem* item) {
  // Braced in SubscriptionPair's member order: group name, group id from the hidden role, then
  // form name.
  return {item->text(0), item->data(0, kGroupIdRole).toString(), item->text(1)};
}

void AmbrellisSubscription::ShowEditRow() {
  const QTreeWidgetItem* item = pairs_.Selected();
  // With nothing selected the panel keeps its current text and edited_ is left as it is.
  if (!item) return;
  const SubscriptionPair pair = RowPair(item);
  // edited_ names the row that a following Save replaces; ClearForm drops it so the next Save adds
  // a row.
  edited_ = pair;
  TextSource.Box->setText(pair.Group);
  TextTarget.Box->setText(pair.Form);
  // The group's id is kept in the field's tag so that Save can pass it on with the name.
  TextSource.Tag = pair.GroupId;
  FrameSource->setEnabled(false);
  FrameTarget->setEnabled(false);
}

void AmbrellisSubscription::ClearForm() {
  TextSource.Clear();
  TextTarget.Clear();
  edited_.reset();
}

void AmbrellisSubscription::NewPair() {
  // Clearing first resets edited_, so the pair typed here is saved as a new row rather than over
  // the last one shown.
  ClearForm();
  FrameSource->setEnabled(true);
  FrameTarget->setEnabled(true);
  TextSource.Box->setFocus();
}

void AmbrellisSubscription::Save() {
  if (ColumnsView()) {
    SaveColumns();
    return;
  }
  // Neither view is showing, so nothing is saved.
  if (ListResults->isHidden()) return;
  const SubscriptionPair pair{TextSource.Box->text(), TextSource.Tag, TextTarget.Box->text()};
  // Finds the row of the pair that was being edited. Every other row is then handed to forms_.Save
  // with the new pair, leaving the edited row out of that comparison.
  QTreeWidgetItem* edited = pairs_.Find(edited_);
  // A refused save leaves the panel and list as they were, so the typed values can be corrected
  // and saved again.
  if (!forms_.Save(pair, pairs_.Except(edited))) return;
  pairs_.ShowSaved(edited, pair);
  ClearForm();
  ShowEditRow();
  ShowFormsView();
}

void AmbrellisSubscription::DeleteSelected() {
  // PairList runs the callback once for each selected pair. The busy pointer is held only while
  // each single delete runs, and ShowEditRow then refills the panel from whatever selection
  // remains.
  pairs_.DeleteSelected(state_, [this](const SubscriptionPair& pair) {
    const BusyPointer busy(state_);
    return forms_.Delete(pair);
  });
  ShowEditRow();
}

void AmbrellisSubscription::ShowRowMenu(const QPoint& globalPos) {
  // Example: with three rows selected, only Delete (and select/deselect) is enabled. With none,
  // Add is enabled and both Set display columns and Delete are off.
  const int selected = static_cast<int>(ListResults->selectedItems().size());
  MNSubscriptionSetColumns->setEnabled(selected == 1);
  MNSubscriptionAdd->setEnabled(selected <= 1);
  MNSubscriptionDelete->setEnabled(selected >= 1);
  MNSubscriptionMain->popup(globalPos);
}

void AmbrellisSubscription::SortList(QTreeWidget* list, int column) {
  const bool descending = sort_.Click(list->headerItem()->text(column));
  list->sortItems(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void AmbrellisSubscription::GroupLeft() {
  ApplyTypedName(state_, kGroupNames, TextSource);
}

void AmbrellisSubscription::FormLeft() {
  ApplyTypedName(state_, kFormNames, TextTarget);
}

void AmbrellisSubscription::LookupGroup() {
  // Offers only groups whose DISABLED is not 'Y' or is empty.
  LookupInto(QStringLiteral("GROUPS"), QStringLiteral("(DISABLED <> 'Y' OR DISABLED IS NULL)"), kGroupNames,
             TextSource);
}

void AmbrellisSubscription::LookupForm() {
  LookupInto(QStringLiteral("FORMS"), QStringLiteral("FORM_TYPE = 'P'"), kFormNames, TextTarget);
}

// Asks the picker to return the chosen name as text; ApplyLookedUpName then writes the choice,
// matched against `names`, into `field`.
void AmbrellisSubscription::LookupInto(const QString& table, const QString& filter, const NameTable& names,
                                       EditField& field) {
  LookupRequest request;
  request.LookupTable = table;
  request.LookupFilter = filter;
  request.LookupReturnText = true;
  ApplyLookedUpName(state_, picker_, request, names, field);
}

void AmbrellisSubscription::SetColumns() {
  const QTreeWidgetItem* item = pairs_.Selected();
  // A row without a form name has no form to read, so the view does not change.
  if (!item || item->text(1).isEmpty()) return;
  const QString form = item->text(1);
  const BusyPointer busy(state_);
  const FormDefinitionRead read = ReadFormDefinition(state_, form);
  if (!read.Found) {
    ShowMessage(state_,
                QStringLiteral("Error: Unable to locate form %1 in library %2")
                    .arg(form, ConnectedLibraryName(state_)),
                BoxIcon::Exclamation);
    return;
  }
  // The check ignores case, so a section header written in lowercase still passes.
  if (!read.Definition.toUpper().contains(QLatin1String("[CMSEDIT]"))) {
    ShowMessage(state_, QStringLiteral("Error: Form %1 does not contain a valid definition").arg(form),
                BoxIcon::Exclamation);
    return;
  }
  // Remembered for SaveColumns, which runs after the selection may have moved.
  columnsForm_ = form;
  ListResults->hide();
  FrameSource->hide();
  FrameTarget->hide();
  ButtonNew->hide();
  ButtonExit->setText(QStringLiteral("&Close"));
  PlaceList(ListColumns);
  ListColumns->clear();
  ListColumns->show();
  setWindowTitle(QStringLiteral("Review/Set Subscription Columns for form ") + form);
  // A field is ticked when FieldChosen matches it against the columns already saved for this form;
  // every listed field gets a row, ticked or not.
  const QStringList saved = ReadSavedColumns(state_, form);
  for (const FormField& field : ListedFields(read.Definition)) {
    auto* row = new QTreeWidgetItem(ListColumns, {field.Name, field.Prompt});
    row->setCheckState(0, FieldChosen(field, saved) ? Qt::Checked : Qt::Unchecked);
  }
}

void AmbrellisSubscription::SaveColumns() {
  const BusyPointer busy(state_);
  QStringList libraries;
  const dm::DmLibrariesPtr& all = state_.Session.LibsObject;
  // With no libraries object the count is 0, the question is skipped, and the loop below adds
  // nothing, so `libraries` stays empty.
  const int count = IsSet(all) ? all->Count() : 0;
  const bool everywhere =
      count >= 2 &&
      ShowMessage(state_, QStringLiteral("Do you want to save these column settings to all libraries?"),
                  BoxIcon::Question, BoxButtons::YesNo) == BoxAnswer::Yes;
  // A stop closed the question: the columns are saved nowhere rather than to one library.
  if (StopRequested(state_)) return;
  // Example: with one library it is taken without asking. With three, a Yes takes all three, and a
  // No takes only the connected library. Items are numbered from 1, and an empty item is skipped.
  if (everywhere || count < 2) {
    for (int i = 1; i <= count; ++i)
      if (const dm::DmLibraryPtr library = all->Item(i)) libraries << library->Name();
  } else {
    libraries << ConnectedLibraryName(state_);
  }
  QStringList columns;
  // The saved columns are the names in column 0 of the ticked rows, in the list's current order.
  for (int i = 0; i < ListColumns->topLevelItemCount(); ++i)
    if (ListColumns->topLevelItem(i)->checkState(0) == Qt::Checked)
      columns << ListColumns->topLevelItem(i)->text(0);
  const QStringList failed = SaveFormColumns(state_, columnsForm_, columns, libraries);
  // Only the libraries that failed are named, joined with commas. The forms view comes back
  // whether or not any save failed.
  if (!failed.isEmpty())
    ShowMessage(
        state_,
        QStringLiteral("Error: Unable to save the columns of form %1 in library %2 - its columns there were "
                       "not changed")
            .arg(columnsForm_, failed.join(QStringLiteral(", "))),
        BoxIcon::Critical);
  ShowFormsView();
}

// In the columns view Exit only returns to the forms view; only the forms view closes the dialog.
void AmbrellisSubscription::Exit() {
  if (ColumnsView()) {
    ShowFormsView();
    return;
  }
  accept();
}

void AmbrellisSubscription::keyPressEvent(QKeyEvent* event) {
  // Esc presses Exit, which in the columns view goes back to the forms view.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    Exit();
    return;
  }
  // Every key other than a bare Esc gets the dialog's usual handling.
  QDialog::keyPressEvent(event);
}

bool AmbrellisSubscription::eventFilter(QObject* watched, QEvent* event) {
  // TrackFocus sees every event for both name fields and calls the matching lookup when that field
  // loses focus.
  TrackFocus(watched, event, TextSource, [this] { GroupLeft(); });
  TrackFocus(watched, event, TextTarget, [this] { FormLeft(); });
  // Only Insert and Delete pressed without modifiers act. The event is not consumed, so the list
  // still gets the key as well.
  if (watched == ListResults && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() == Qt::NoModifier && key->key() == Qt::Key_Insert) NewPair();
    if (key->modifiers() == Qt::NoModifier && key->key() == Qt::Key_Delete) DeleteSelected();
  }
  if (watched == ListResults->viewport() && event->type() == QEvent::MouseButtonRelease) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::RightButton) ShowRowMenu(mouse->globalPosition().toPoint());
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace amb
