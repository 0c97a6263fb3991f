/*
 * A modal, fixed-size dialog that shows what the user-properties helpers report for a library
 * picked from a sorted list: three status panels and the value of the property picked in a second
 * list. FormLoad remembers the library connected at opening and fills both lists with their
 * signals blocked, so that filling them connects nothing and reads no property. It then shows the
 * first property. Picking another library connects it through ConnectViewerLibrary and refreshes
 * panels and value. Closing through done connects the remembered library again, once.
 */
#include "admin/windows/TrelOptions.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>

#include "admin/AdminLibrary.h"
#include "admin/UserProperties.h"
#include "admin/windows/AdminControls.h"
#include "common/MessageBoxes.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryConnection.h"
#include "common/library/SessionGuard.h"
#include "widgets/TextScaledForm.h"

namespace amb {

namespace {

constexpr int kWidthTwips = 6000;
constexpr int kHeightTwips = 3600;

}  // namespace

TrelOptions::TrelOptions(SharedState& state, QWidget* owner)
    : QDialog(owner,
              Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      state_(state) {
  setObjectName(QStringLiteral("TrelOptions"));
  setWindowTitle(QStringLiteral("DM Local Settings"));
  setModal(true);
  setFont(DialogFont());
  // The size is set in twips and turned into pixels; kWidthTwips and kHeightTwips also place the
  // status bar below.
  setFixedSize(TwipsToPixels(kWidthTwips), TwipsToPixels(kHeightTwips));
  BuildControls();
  new TextScaledForm(*this);
}

void TrelOptions::BuildControls() {
  FrameProperties = MakeFrame(this, QStringLiteral("FrameProperties"), Twips(60, 0, 5880, 2280));
  MakeLabel(FrameProperties, QStringLiteral("LabelLibList"), QStringLiteral("Library:"),
            Twips(120, 300, 1380, 255));
  ComboLibList = new QComboBox(FrameProperties);
  ComboLibList->setObjectName(QStringLiteral("ComboLibList"));
  ComboLibList->setGeometry(Twips(1560, 240, 4200, 330));
  MakeLabel(FrameProperties, QStringLiteral("LabelPropertyValue"), QStringLiteral("Property Value:"),
            Twips(120, 780, 1380, 255));
  ComboPropertyItem = new QComboBox(FrameProperties);
  ComboPropertyItem->setObjectName(QStringLiteral("ComboPropertyItem"));
  ComboPropertyItem->setGeometry(Twips(1560, 720, 4200, 330));
  LabelPropertyResult = MakeLabel(FrameProperties, QStringLiteral("LabelPropertyResult"), QString(),
                                  Twips(1560, 1200, 4200, 900));
  LabelPropertyResult->setFrameStyle(QFrame::Box | QFrame::Plain);
  LabelPropertyResult->setWordWrap(true);
  LabelPropertyResult->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  FrameButtons = MakeFrame(this, QStringLiteral("FrameButtons"), Twips(60, 2280, 5880, 660));
  ButtonExit = MakeButton(FrameButtons, QStringLiteral("ButtonExit"), QStringLiteral("&Close"),
                          Twips(4440, 180, 1320, 375));
  StatusBarInfo = new QStatusBar(this);
  StatusBarInfo->setObjectName(QStringLiteral("StatusBarInfo"));
  StatusBarInfo->setSizeGripEnabled(false);
  // The bar starts at 3000 twips and is 600 tall, so it ends at 3600, which is kHeightTwips, and
  // fills the dialog's bottom strip.
  StatusBarInfo->setGeometry(0, TwipsToPixels(3000), TwipsToPixels(kWidthTwips), TwipsToPixels(600));
  // These design texts show only until ShowPanels writes the values read for the user.
  const char* const designTexts[] = {"Your primary library", "Your User ID", "Your primary group"};
  for (int i = 0; i < 3; ++i) {
    StatusPanels[i] = new QLabel(QLatin1String(designTexts[i]), StatusBarInfo);
    StatusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i + 1));
    StatusPanels[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    StatusBarInfo->addWidget(StatusPanels[i], 1);
  }
  connect(ButtonExit, &QPushButton::clicked, this, &QDialog::reject);
  // activated is emitted for a choice of the user's, so setting the index from code never connects
  // a library through here.
  connect(ComboLibList, &QComboBox::activated, this, [this] { ChooseLibrary(ComboLibList->currentText()); });
  // currentTextChanged is emitted for changes made from code as well, which is why FormLoad blocks
  // it while it clears and fills this list.
  connect(ComboPropertyItem, &QComboBox::currentTextChanged, this, [this] { ChooseProperty(); });
}

void TrelOptions::ShowPanels() {
  const UserPanels panels = ReadUserPanels(state_);
  StatusPanels[0]->setText(panels.PrimaryLibrary);
  StatusPanels[1]->setText(panels.UserId);
  StatusPanels[2]->setText(panels.PrimaryGroup);
}

void TrelOptions::FormLoad() {
  // Returning here leaves remembered_ empty, so FormUnload will connect nothing on close.
  if (LibraryObjectMissing(state_)) return;
  const BusyPointer busy(state_);
  // The library connected now is the one FormUnload connects again when the dialog closes.
  remembered_ = ConnectedLibraryName(state_);
  ShowPanels();
  {
    const QSignalBlocker quiet(ComboLibList);
    QStringList names;
    const dm::DmLibrariesPtr& libraries = state_.Session.LibsObject;
    // The collection is indexed from 1 to Count; a missing collection gives an empty list, and an
    // empty item is skipped.
    for (int i = 1; IsSet(libraries) && i <= libraries->Count(); ++i)
      if (const dm::DmLibraryPtr library = libraries->Item(i)) names << library->Name();
    names.sort();
    ComboLibList->addItems(names);
    // indexOf gives -1 when the connected library is not listed, which leaves the list with no
    // current entry.
    ComboLibList->setCurrentIndex(static_cast<int>(names.indexOf(remembered_)));
  }
  {
    const QSignalBlocker quiet(ComboPropertyItem);
    ComboPropertyItem->clear();
    ComboPropertyItem->addItems(UserPropertyNames(state_));
    // With no property names the index is -1 and the value box is left empty.
    ComboPropertyItem->setCurrentIndex(ComboPropertyItem->count() > 0 ? 0 : -1);
  }
  // The blocked signal did not show the first property's value, so it is shown here.
  ChooseProperty();
}

void TrelOptions::ChooseProperty() {
  LabelPropertyResult->clear();
  LabelPropertyResult->setText(UserPropertyValue(state_, ComboPropertyItem->currentText()));
}

void TrelOptions::ChooseLibrary(const QString& library) {
  // Picking the library that is already connected neither reconnects it nor refreshes anything.
  if (library == ConnectedLibraryName(state_)) return;
  if (!ConnectViewerLibrary(state_, library)) {
    // The list names the library whose facts the window shows.
    const QSignalBlocker quiet(ComboLibList);
    // findText gives -1 when the connected name is not in the list, and the list is then left with
    // no current entry.
    ComboLibList->setCurrentIndex(ComboLibList->findText(ConnectedLibraryName(state_)));
  }
  // Panels and value are read again even after a failed connection, so they show the library that
  // is connected now.
  ShowPanels();
  ChooseProperty();
}

void TrelOptions::FormUnload() {
  if (remembered_.isEmpty()) return;
  const QString library = remembered_;
  // Clearing before connecting makes a second call, or a call after an early-returning FormLoad,
  // do nothing.
  remembered_.clear();
  ConnectLibrary(state_, library);
}

void TrelOptions::done(int result) {
  // The remembered library is connected again before the base class ends the dialog and exec
  // returns.
  FormUnload();
  QDialog::done(result);
}

}  // namespace amb
