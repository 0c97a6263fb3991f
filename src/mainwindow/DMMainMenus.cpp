// The menu tree of the main window and its Libraries pop-up.
#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <utility>

#include "common/MessageBoxes.h"
#include "common/SharedState.h"
#include "common/library/LibraryFaults.h"
#include "mainwindow/DMMain.h"
#include "security/workspaces/WorkspaceNotice.h"

namespace amb {

namespace {

const char* const kLibraryEntryName = "MNLibList";
const char* const kIndexProperty = "Index";

QMenu* NamedMenu(QMenu* menu, const char* name) {
  menu->setObjectName(QString::fromLatin1(name));
  menu->menuAction()->setObjectName(QString::fromLatin1(name));
  return menu;
}

// "&Display Pending Rows" as it reads: "Display Pending Rows"; "Sort && Fix" keeps one "&".
QString PlainCaption(QString caption) {
  static const QRegularExpression mnemonic(QStringLiteral("&(&?)"));
  return caption.replace(mnemonic, QStringLiteral("\\1"));
}

QMenu* SubMenu(QMenu* menu, const char* name, const char* caption) {
  return NamedMenu(menu->addMenu(QString::fromLatin1(caption)), name);
}

// A menu entry shows a check mark only while it is ticked; an unticked entry is drawn like any other.
void SetEntryChecked(QAction* entry, bool checked) {
  if (checked) entry->setCheckable(true);
  entry->setChecked(checked);
  if (!checked) entry->setCheckable(false);
}

}  // namespace

QAction* DMMain::AddEntry(QMenu* menu, const QString& name, const QString& caption,
                          const QKeySequence& shortcut) {
  QAction* entry = menu->addAction(caption);
  entry->setObjectName(name);
  entry->setShortcut(shortcut);
  connect(entry, &QAction::triggered, this,
          [this, entry](bool checkedNow) { OnEntryTriggered(entry, checkedNow); });
  return entry;
}

QAction* DMMain::AddEntry(QMenu* menu, const char* name, const char* caption, const QKeySequence& shortcut) {
  return AddEntry(menu, QString::fromLatin1(name), QString::fromLatin1(caption), shortcut);
}

void DMMain::BuildMenus() {
  menuBar()->setObjectName(QStringLiteral("DMMainMenuBar"));
  BuildFileMenu();
  MNLibMain = NamedMenu(new QMenu(QStringLiteral("&Libraries"), this), "MNLibMain");
  ClearLibraryEntries();
  BuildSetupMenu();
  BuildToolsMenu();
  BuildHelpMenu();
  BuildSelectionMenu();
}

void DMMain::BuildFileMenu() {
  MNMenuMain = NamedMenu(menuBar()->addMenu(QStringLiteral("&File")), "MNMenuMain");
  AddEntry(MNMenuMain, "MNAmbrellisViewLog", "&View Log", Qt::Key_F2);
  AddEntry(MNMenuMain, "MNAmbrellisPurgeLog", "&Purge Log", QKeySequence(Qt::SHIFT | Qt::Key_Delete));
  SetEntryChecked(AddEntry(MNMenuMain, "MNTimeStampLogFile", "Timestamp LogFile"), true);
  SetEntryChecked(AddEntry(MNMenuMain, "MNAmbrellisShowTimer", "Show &Timer"), true);
  MNMenuMain->addSeparator();
  AddEntry(MNMenuMain, "MNAmbrellisExit", "E&xit", QKeySequence(Qt::CTRL | Qt::Key_X));
}

void DMMain::BuildSetupMenu() {
  MNSetupMain = NamedMenu(menuBar()->addMenu(QStringLiteral("&Setup")), "MNSetupMain");
  QMenu* initial = SubMenu(MNSetupMain, "MNAmbrellisSetupMain", "Initial &Setup...");
  AddEntry(initial, "MNAmbrellisSetup", "Setup a Library");
  AddEntry(initial, "MNAmbrellisReInstallTriggers", "Re-install Triggers");
  AddEntry(initial, "MNAmbrellisCreateIndexes", "Create Folder_Item Indexes");
  AddEntry(initial, "MNAmbrellisToggleTrigger", "Toggle Trigger");
  AddEntry(initial, "MNAmbrellisRemoveRules", "Remove Rules and Settings");
  AddEntry(initial, "MNAmbrellisRemove", "Remove a Library");
  AddEntry(MNSetupMain, "MNAmbrellisConfigure", "&Configure Rules", Qt::Key_F5);
  QMenu* monitor = SubMenu(MNSetupMain, "MNTrelMonitorMain", "&TrelMonitor");
  AddEntry(monitor, "MNTrelMonitorDOCSADM", "DOCSADM Information");
  AddEntry(MNSetupMain, "MNAmbrellisExportToFile", "&Export Rules");
  AddEntry(MNSetupMain, "MNAmbrellisImportFromFile", "&Import Rules");
}

void DMMain::BuildToolsMenu() {
  MNToolsMain = NamedMenu(menuBar()->addMenu(QStringLiteral("&Tools")), "MNToolsMain");
  AddEntry(MNToolsMain, "MNAmbrellisSubForms", "Set Subscription &Forms");
  AddEntry(MNToolsMain, "MNAmbrellisProxy", "Set &Proxy Users", Qt::Key_F11);
  AddEntry(MNToolsMain, "MNAmbrellisSetPrimaryLib", "Set Primary Libraries");
  QMenu* addDocuments = SubMenu(MNToolsMain, "MNAmbrellisAddDocuments", "Add documents...");
  AddEntry(addDocuments, "MNAmbrellisAddQueryDocuments", "Add &Query documents to queue");
  AddEntry(addDocuments, "MNAmbrellisAddAllDocs", "Add &All documents to queue");
  AddEntry(addDocuments, "MNAmbrellisAddDocumentsByAuthor", "Add documents by Author");
  AddEntry(addDocuments, "MNAmbrellisAddDocumentsByTypist", "Add documents by Typist");
  AddEntry(MNToolsMain, "MNAmbrellisRemoveAllDocs", "&Remove all documents from queue");
  AddEntry(MNToolsMain, "MNAmbrellisDisplayRows", "&Display Pending Rows", Qt::Key_F7);
  MNToolsMain->addSeparator();
  AddEntry(MNToolsMain, "MNAmbrellisCheckForDups", "Remove Duplicate &Folders");
  AddEntry(MNToolsMain, "MNCleanupWorkspaces", "&Cleanup Workspaces");
  AddEntry(MNToolsMain, "MNRemoveDupWorkspaces", "Remove Duplicate &Workspaces");
  AddEntry(MNToolsMain, "MNRemoveDupSpaces", "Remove Duplicate Spaces");
  AddEntry(MNToolsMain, "MNAmbrellisSortAndFix", "Sort && Fix Folders");
  // Client-specific entries: start-up shows them for the clients they serve.
  AddEntry(MNToolsMain, "MNSetFolderDocTypes", "Set folder doctypes")->setVisible(false);
  QAction* custom = AddEntry(MNToolsMain, "MNCustom", "Custom");
  custom->setVisible(false);
  custom->setEnabled(false);
  MNToolsMain->addSeparator();
  AddEntry(MNToolsMain, "MNAmbrellisClearLibrary", "Clear Folders from Library");
}

void DMMain::BuildHelpMenu() {
  MNHelpMain = NamedMenu(menuBar()->addMenu(QStringLiteral("&Help")), "MNHelpMain");
  AddEntry(MNHelpMain, "MNTrelOptions", "Display Current DM Settings");
  AddEntry(MNHelpMain, "MNHelpReadme", "View &Readme");
  AddEntry(MNHelpMain, "MNAmbrellisHelp", "&About", Qt::Key_F1);
}

// The pop-up of the rules list.
void DMMain::BuildSelectionMenu() {
  MNSelMain = NamedMenu(new QMenu(QStringLiteral("SelMain"), this), "MNSelMain");
  AddEntry(MNSelMain, "MNSelectAll", "Select All");
  AddEntry(MNSelMain, "MNDeselectAll", "Deselect All");
  AddEntry(MNSelMain, "MNSelDisplayRules", "Display rule parameters");
}

void DMMain::OnEntryTriggered(QAction* entry, bool checkedNow) {
  // A click never moves a mark by itself: the handler of the entry decides.
  if (entry->isCheckable()) SetEntryChecked(entry, !checkedNow);
  const QVariant index = entry->property(kIndexProperty);
  if (index.isValid()) {
    emit LibraryEntryClicked(index.toInt());
    return;
  }
  const QString name = entry->objectName();
  // A command the user starts tries every library again: the user may have mended one that a fault
  // set aside. A run in hand, or a command that runs another's entry, keeps them aside to its end.
  if (!state_.Run.RunFlag && commandInHand_.isEmpty()) ForgetLibraryFaults(state_);
  if (name == QLatin1String("MNTimeStampLogFile")) MNTimeStampLogFile_Click();
  if (name == QLatin1String("MNAmbrellisShowTimer")) MNAmbrellisShowTimer_Click();
  // A command may run another's entry (a window's own menu): the outer one is in hand again after.
  const QString outer = std::exchange(commandInHand_, PlainCaption(entry->text()));
  emit MenuEntryClicked(name);
  commandInHand_ = outer;
  if (outer.isEmpty() && !state_.Run.RunFlag) {
    FinishWorkspaceNotices(state_);
    // A library the command met at fault was sent nothing further, so the command's work there is
    // not whole: the user learns which file, why and what to do.
    TellCommandFaults(state_, PlainCaption(entry->text()));
  }
}

void DMMain::MNTimeStampLogFile_Click() {
  SetMenuChecked(QStringLiteral("MNTimeStampLogFile"), !MenuChecked(QStringLiteral("MNTimeStampLogFile")));
}

void DMMain::MNAmbrellisShowTimer_Click() {
  SetMenuChecked(QStringLiteral("MNAmbrellisShowTimer"),
                 !MenuChecked(QStringLiteral("MNAmbrellisShowTimer")));
}

int DMMain::AddLibraryEntry(const QString& caption) {
  // The design's entry 0 is taken by the first library.
  if (libraryEntries_.size() == 1 && libraryEntries_[0]->text().isEmpty() && !caption.isEmpty()) {
    libraryEntries_[0]->setText(caption);
    return 0;
  }
  QAction* entry = AddEntry(MNLibMain, QString::fromLatin1(kLibraryEntryName), caption, {});
  entry->setProperty(kIndexProperty, static_cast<int>(libraryEntries_.size()));
  libraryEntries_.push_back(entry);
  return static_cast<int>(libraryEntries_.size()) - 1;
}

void DMMain::ClearLibraryEntries() {
  for (QAction* entry : libraryEntries_) {
    MNLibMain->removeAction(entry);
    entry->deleteLater();
  }
  libraryEntries_.clear();
  AddLibraryEntry(QString());
}

int DMMain::LibraryEntryCount() const {
  return static_cast<int>(libraryEntries_.size());
}

QAction* DMMain::LibraryEntry(int index) const {
  if (index < 0 || index >= LibraryEntryCount()) return nullptr;
  return libraryEntries_[static_cast<size_t>(index)];
}

QAction* DMMain::MenuEntry(const QString& name) const {
  return FindEntry(name);
}

QAction* DMMain::FindEntry(const QString& name) const {
  // The log asks for "Timestamp LogFile" at every line: only a library's entry is matched by pattern.
  static const QRegularExpression indexed(QStringLiteral("^MNLibList\\((\\d+)\\)$"));
  if (name.startsWith(QLatin1String("MNLibList("))) {
    const QRegularExpressionMatch m = indexed.match(name);
    if (m.hasMatch()) return LibraryEntry(m.captured(1).toInt());
  }
  if (name == QLatin1String(kLibraryEntryName)) return LibraryEntry(0);
  return entries_.Find(this, name);
}

void DMMain::SetMenuChecked(const QString& entry, bool checked) {
  if (QAction* action = FindEntry(entry)) SetEntryChecked(action, checked);
}

bool DMMain::MenuChecked(const QString& entry) const {
  const QAction* action = FindEntry(entry);
  return action && action->isChecked();
}

void DMMain::SetMenuEnabled(const QString& entry, bool enabled) {
  if (QAction* action = FindEntry(entry)) action->setEnabled(enabled);
}

void DMMain::SetMenuVisible(const QString& entry, bool visible) {
  if (QAction* action = FindEntry(entry)) action->setVisible(visible);
}

bool DMMain::IsOwnShortcut(const QKeyEvent& key) const {
  const QKeySequence pressed(key.keyCombination());
  const QList<QAction*> entries = findChildren<QAction*>();
  for (const QAction* entry : entries)
    if (!entry->shortcut().isEmpty() && entry->shortcut() == pressed && entry->isEnabled()) return true;
  return false;
}

}  // namespace amb
