/*
 * A fixed-size dialog listing proxy pairs (source user, target user, rights) beside an edit frame.
 * pairs_ moves pairs between list rows and ProxyPair through RowPair and WriteRow, keeping both
 * users' SYSTEM_IDs as hidden item data, while users_ loads, saves and deletes them. Clicking a
 * row shows it with only its rights editable; Add new clears the form and opens both user frames.
 * edited_ records which row the form shows, so Save can leave that row out of the duplicate check.
 */
#include "admin/windows/AmbrellisProxy.h"

#include <QAction>
#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include "admin/NameLookup.h"
#include "common/MessageBoxes.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "pickers/LookupRequest.h"
#include "widgets/TextScaledForm.h"

namespace amb {

namespace {

// The dialog's fixed size in twips, turned into pixels in the constructor.
constexpr int kWidthTwips = 8085;
constexpr int kHeightTwips = 6075;
// Two pages of help split by kSeparator; InfoScroll shows one at a time.
const QString kInfoText = QStringLiteral(
    "The term 'Proxy Source' refers to the user who will be maintaining the subscription. The term 'Proxy "
    "Target' refers to the user for whom the subscription will be maintained. %\\% For instance, if 'Quilt' "
    "is "
    "the Proxy Source and 'Tolley' is the Proxy Target, then Quilt will be able to maintain subscriptions "
    "for "
    "Tolley.");
const QString kSeparator = QStringLiteral("%\\%");
// Both SYSTEM_IDs ride on column 0 of a row under these roles, so RowPair can rebuild a pair from
// the row alone.
constexpr int kSourceIdRole = Qt::UserRole;
constexpr int kTargetIdRole = Qt::UserRole + 1;

}  // namespace

// pairs_ is given RowPair and WriteRow to convert between list rows and pairs.
AmbrellisProxy::AmbrellisProxy(SharedState& state, LookupPicker picker, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                         Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      state_(state),
      users_(state),
      picker_(std::move(picker)),
      pairs_(&AmbrellisProxy::RowPair, &AmbrellisProxy::WriteRow) {
  setObjectName(QStringLiteral("Ambrellis_Proxy"));
  setWindowTitle(QStringLiteral("Review/Set Proxy Users"));
  setModal(true);
  setFont(DialogFont());
  setFixedSize(TwipsToPixels(kWidthTwips), TwipsToPixels(kHeightTwips));
  BuildControls();
  new TextScaledForm(*this);
}

QGroupBox* AmbrellisProxy::BuildUserFrame(const QString& frameName, const QString& caption, int top,
                                          QRadioButton* options[2], EditField& field, const QString& boxName,
                                          QPushButton*& lookup, const QString& lookupName) {
  // The frame and its controls start disabled; NewPair enables them and ShowEditRow disables them
  // again, so an existing pair's users cannot be changed.
  QGroupBox* frame = MakeFrame(FrameEdit, frameName, Twips(60, top, 2895, 1200));
  MakeLabel(frame,
            frameName == QLatin1String("FrameSource") ? QStringLiteral("LabelProxySource")
                                                      : QStringLiteral("LabelProxyTarget"),
            caption, Twips(60, 90, 2775, 255), true)
      ->setAlignment(Qt::AlignCenter);
  // Named, so that they move down with the caption above them when the text grows.
  options[0] = new QRadioButton(QStringLiteral("User"), frame);
  options[0]->setObjectName(frameName + QStringLiteral("User"));
  options[0]->setGeometry(Twips(120, 360, 1200, 255));
  // User is the only choice: Group is created disabled.
  options[0]->setChecked(true);
  options[1] = new QRadioButton(QStringLiteral("Group"), frame);
  options[1]->setObjectName(frameName + QStringLiteral("Group"));
  options[1]->setGeometry(Twips(1440, 360, 1200, 255));
  options[1]->setEnabled(false);
  field.Box = new QLineEdit(frame);
  field.Box->setObjectName(boxName);
  field.Box->setGeometry(Twips(120, 720, 2280, 315));
  // The dialog's eventFilter sees this box's focus changes and hands them to TrackFocus.
  field.Box->installEventFilter(this);
  lookup = MakeButton(frame, lookupName, QStringLiteral(".."), Twips(2460, 720, 360, 315));
  frame->setEnabled(false);
  return frame;
}

void AmbrellisProxy::BuildControls() {
  // The edit frame must exist before the info frame, which it parents, and ConnectControls needs
  // every control, so it runs last.
  BuildResultsList();
  BuildEditFrame();
  BuildInfoFrame();
  BuildMenu();
  ConnectControls();
}

void AmbrellisProxy::BuildResultsList() {
  FrameListResults = MakeFrame(this, QStringLiteral("FrameListResults"), Twips(30, 0, 5060, 5985));
  ListResults = MakeReportList(
      FrameListResults, QStringLiteral("ListResults"),
      {QStringLiteral("Proxy Source"), QStringLiteral("Proxy Target"), QStringLiteral("Rights")},
      Twips(30, 120, 5000, 5805));
  ListResults->setToolTip(QStringLiteral("Ins to add a new item; Right-Mouse for menu"));
  pairs_.SetList(ListResults);
  ListResults->installEventFilter(this);
  // Key presses reach the list itself, but mouse releases arrive at its viewport, so both are
  // filtered.
  ListResults->viewport()->installEventFilter(this);
}

void AmbrellisProxy::BuildEditFrame() {
  FrameEdit = MakeFrame(this, QStringLiteral("FrameEdit"), Twips(5100, 0, 3015, 5985));
  ButtonNew = MakeButton(FrameEdit, QStringLiteral("ButtonNew"), QStringLiteral("Add new"),
                         Twips(60, 120, 2895, 375));
  FrameSource = BuildUserFrame(QStringLiteral("FrameSource"), QStringLiteral("Proxy Source:"), 540,
                               OptionSource, TextSource, QStringLiteral("TextSource"), ButtonLookupSource,
                               QStringLiteral("ButtonLookupSource"));
  FrameTarget = BuildUserFrame(QStringLiteral("FrameTarget"), QStringLiteral("Proxy Target:"), 1800,
                               OptionTarget, TextTarget, QStringLiteral("TextTarget"), ButtonLookupTarget,
                               QStringLiteral("ButtonLookupTarget"));
  FrameAccessRights = MakeFrame(FrameEdit, QStringLiteral("FrameAccessRights"), Twips(60, 3060, 2895, 840));
  MakeLabel(FrameAccessRights, QStringLiteral("LabelAccessRights"), QStringLiteral("Rights:"),
            Twips(120, 90, 2655, 255), true);
  ComboAccessRights = new QComboBox(FrameAccessRights);
  ComboAccessRights->setObjectName(QStringLiteral("ComboAccessRights"));
  ComboAccessRights->setGeometry(Twips(120, 390, 2655, 330));
  ComboAccessRights->setToolTip(QStringLiteral("Select a rights template from the list"));
  FrameButtons = MakeFrame(FrameEdit, QStringLiteral("FrameButtons"), Twips(60, 3960, 2895, 600));
  ButtonSave = MakeButton(FrameButtons, QStringLiteral("ButtonSave"), QStringLiteral("Save"),
                          Twips(90, 150, 1300, 375));
  ButtonSave->setToolTip(QStringLiteral("Save the current item"));
  ButtonExit = MakeButton(FrameButtons, QStringLiteral("ButtonExit"), QStringLiteral("Exit"),
                          Twips(1500, 150, 1300, 375));
  ButtonExit->setToolTip(QStringLiteral("Exit this form"));
}

void AmbrellisProxy::BuildInfoFrame() {
  FrameInfo = MakeFrame(FrameEdit, QStringLiteral("FrameInfo"), Twips(60, 4620, 2895, 1305));
  // The page caption sits on the frame's top line, and the text starts below it.
  FrameInfo->setStyleSheet(QStringLiteral(
      "QGroupBox#FrameInfo { border: 1px solid palette(mid); border-radius: 2px; margin-top: 0.6em; }"
      "QGroupBox#FrameInfo::title { subcontrol-origin: margin; subcontrol-position: top left; left: 6px;"
      " padding: 0 2px; }"));
  FrameInfo->setFont(DialogFont());
  // The label starts one text line plus 4 pixels down, below the title drawn on the frame's top
  // line, and fills the rest of the frame less small margins.
  const int textTop = FrameInfo->fontMetrics().height() + 4;
  LabelInfo = MakeLabel(FrameInfo, QStringLiteral("LabelInfo"), QString(),
                        QRect(6, textTop, FrameInfo->width() - 12, FrameInfo->height() - textTop - 4));
  LabelInfo->setFont(DialogFont());
  LabelInfo->setWordWrap(true);
  LabelInfo->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  LabelInfo->setToolTip(QStringLiteral("Press PgDn/PgUp to scroll."));
}

void AmbrellisProxy::BuildMenu() {
  // Built once here and shown by ShowRowMenu on a right click in the list.
  MNProxyMain = new QMenu(QStringLiteral("Main"), this);
  MNProxyMain->setObjectName(QStringLiteral("MNProxyMain"));
  MNProxyAdd = MNProxyMain->addAction(QStringLiteral("Add New"));
  MNProxyDelete = MNProxyMain->addAction(QStringLiteral("Delete"));
  MNProxyMain->addSeparator();
  MNProxySelectAll = MNProxyMain->addAction(QStringLiteral("Select All"));
  MNProxyDeselectAll = MNProxyMain->addAction(QStringLiteral("Deselect All"));
}

void AmbrellisProxy::ConnectControls() {
  connect(ButtonNew, &QPushButton::clicked, this, &AmbrellisProxy::NewPair);
  connect(MNProxyAdd, &QAction::triggered, this, &AmbrellisProxy::NewPair);
  connect(MNProxyDelete, &QAction::triggered, this, &AmbrellisProxy::DeleteSelected);
  connect(MNProxySelectAll, &QAction::triggered, ListResults, &QTreeWidget::selectAll);
  connect(MNProxyDeselectAll, &QAction::triggered, ListResults, &QTreeWidget::clearSelection);
  connect(ButtonSave, &QPushButton::clicked, this, &AmbrellisProxy::Save);
  connect(ButtonExit, &QPushButton::clicked, this, &QDialog::reject);
  connect(ButtonLookupSource, &QPushButton::clicked, this, &AmbrellisProxy::LookupSource);
  connect(ButtonLookupTarget, &QPushButton::clicked, this, &AmbrellisProxy::LookupTarget);
  connect(ListResults, &QTreeWidget::itemClicked, this, [this] { ShowEditRow(); });
  // The list's own sorting is off, so header clicks are routed here.
  connect(ListResults->header(), &QHeaderView::sectionClicked, this, &AmbrellisProxy::SortByColumn);
}

void AmbrellisProxy::FormLoad() {
  InfoScroll(Qt::Key_PageUp);
  ComboAccessRights->clear();
  ComboAccessRights->addItems(AccessRightsEntries());
  ComboAccessRights->setCurrentIndex(0);
  pairs_.Fill(users_.Load());
  // Shows the selected row, if the fill left one selected.
  ShowEditRow();
}

void AmbrellisProxy::WriteRow(QTreeWidgetItem* item, const ProxyPair& pair) {
  item->setText(0, pair.Source);
  item->setText(1, pair.Target);
  // Rights are shown as a whole number and read back with ValAsInt, so the text in column 2 is the
  // stored value.
  item->setText(2, FormatWhole(pair.Rights));
  item->setData(0, kSourceIdRole, pair.SourceId);
  item->setData(0, kTargetIdRole, pair.TargetId);
}

ProxyPair AmbrellisProxy::RowPair(const QTreeWidgetItem* item) {
  return {item->text(0), item->text(1), item->data(0, kSourceIdRole).toString(),
          item->data(0, kTargetIdRole).toString(), ValAsInt(item->text(2))};
}

void AmbrellisProxy::ShowEditRow() {
  const QTreeWidgetItem* item = pairs_.Selected();
  // With nothing selected the form keeps what it shows.
  if (!item) return;
  const ProxyPair pair = RowPair(item);
  // Remembered so Save can find this row, leave it out of the duplicate check and pass it to
  // ShowSaved.
  edited_ = pair;
  TextSource.Box->setText(pair.Source);
  TextTarget.Box->setText(pair.Target);
  TextSource.Tag = pair.SourceId;
  TextTarget.Tag = pair.TargetId;
  // Picks the entry whose number equals the row's rights; when none does, the combo keeps its
  // previous choice.
  for (int i = 0; i < ComboAccessRights->count(); ++i)
    if (ValAsInt(ComboAccessRights->itemText(i)) == pair.Rights) {
      ComboAccessRights->setCurrentIndex(i);
      break;
    }
  // An existing pair's users are shown read-only; only its rights stay editable.
  FrameSource->setEnabled(false);
  FrameTarget->setEnabled(false);
}

void AmbrellisProxy::ClearForm() {
  TextSource.Clear();
  TextTarget.Clear();
  // Both sides go back to User; the rights choice is left as it was.
  OptionSource[0]->setChecked(true);
  OptionTarget[0]->setChecked(true);
  // With edited_ cleared, the form no longer stands for a listed row.
  edited_.reset();
}

void AmbrellisProxy::NewPair() {
  ClearForm();
  FrameSource->setEnabled(true);
  FrameTarget->setEnabled(true);
  // The focus lands in the empty source box, which TrackFocus remembers as its text.
  TextSource.Box->setFocus();
}

void AmbrellisProxy::InfoScroll(int keyCode) {
  // Page one is the text before the first separator and page two the text after it; Page Up shows
  // page one and any other key page two.
  const int at = kInfoText.indexOf(kSeparator);
  const bool first = keyCode == Qt::Key_PageUp;
  FrameInfo->setTitle(first ? QStringLiteral("1/2") : QStringLiteral("2/2"));
  LabelInfo->setText(Trim(first ? kInfoText.left(at) : kInfoText.mid(at + kSeparator.size())));
}

void AmbrellisProxy::Save() {
  // The ids come from the fields' tags, set by a typed, looked-up or shown name, not from the
  // visible text.
  const ProxyPair pair{TextSource.Box->text(), TextTarget.Box->text(), TextSource.Tag, TextTarget.Tag,
                       ValAsInt(ComboAccessRights->currentText())};
  QTreeWidgetItem* edited = pairs_.Find(edited_);
  // When users_ refuses the pair the form keeps its contents so the user can correct them.
  if (!users_.Save(pair, pairs_.Except(edited))) return;
  pairs_.ShowSaved(edited, pair);
  // After a save the form is cleared and then refilled from whichever row is selected.
  ClearForm();
  ShowEditRow();
}

void AmbrellisProxy::DeleteSelected() {
  // users_.Delete is called for each pair pairs_ deletes; the form then shows the row left
  // selected.
  pairs_.DeleteSelected(state_, [this](const ProxyPair& pair) { return users_.Delete(pair); });
  ShowEditRow();
}

void AmbrellisProxy::ShowRowMenu(const QPoint& globalPos) {
  const int selected = static_cast<int>(ListResults->selectedItems().size());
  // Add stays enabled for zero or one selected row and Delete for one or more: with three selected
  // only Delete is enabled.
  MNProxyAdd->setEnabled(selected <= 1);
  MNProxyDelete->setEnabled(selected >= 1);
  MNProxyMain->popup(globalPos);
}

void AmbrellisProxy::SortByColumn(int column) {
  // sort_.Click gives the direction from the clicked header's text; the list is sorted once, its
  // own sorting staying off.
  const bool descending = sort_.Click(ListResults->headerItem()->text(column));
  ListResults->sortItems(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void AmbrellisProxy::SourceLeft() {
  ApplyTypedName(state_, kPeopleNames, TextSource);
}

void AmbrellisProxy::TargetLeft() {
  ApplyTypedName(state_, kPeopleNames, TextTarget);
}

void AmbrellisProxy::LookupInto(EditField& field) {
  LookupRequest request;
  request.LookupTable = QStringLiteral("PEOPLE");
  // The lookup offers only people not disabled and allowed to log in, a missing value counting as
  // allowed.
  request.LookupFilter = QStringLiteral(
      "(DISABLED <> 'Y' OR DISABLED IS NULL) AND (ALLOW_LOGIN IN ('1', 'Y') OR ALLOW_LOGIN IS NULL)");
  // One name is chosen and returned as text, which ApplyLookedUpName checks against kPeopleNames.
  request.LookupMultiSelect = false;
  request.LookupReturnText = true;
  ApplyLookedUpName(state_, picker_, request, kPeopleNames, field);
}

void AmbrellisProxy::LookupSource() {
  LookupInto(TextSource);
}

void AmbrellisProxy::LookupTarget() {
  LookupInto(TextTarget);
}

bool AmbrellisProxy::eventFilter(QObject* watched, QEvent* event) {
  // Both fields see every event; TrackFocus ignores those for other objects.
  TrackFocus(watched, event, TextSource, [this] { SourceLeft(); });
  TrackFocus(watched, event, TextTarget, [this] { TargetLeft(); });
  if (watched == ListResults && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() == Qt::NoModifier) {
      if (key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown) InfoScroll(key->key());
      // Insert starts a new pair and Delete removes the selected ones, as the menu does.
      if (key->key() == Qt::Key_Insert) NewPair();
      if (key->key() == Qt::Key_Delete) DeleteSelected();
    }
  }
  if (watched == ListResults->viewport() && event->type() == QEvent::MouseButtonRelease) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // A right-button release in the list's viewport opens the row menu at the pointer.
    if (mouse->button() == Qt::RightButton) ShowRowMenu(mouse->globalPosition().toPoint());
  }
  // Events handled above are not stopped here; each goes on to QDialog::eventFilter.
  return QDialog::eventFilter(watched, event);
}

}  // namespace amb
