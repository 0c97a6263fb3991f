/*
 * Wires the main window's setup and queue menu entries to their commands. Commands() builds a
 * table from each entry's object name to a caption and a click action. Each action holds the
 * shared state and, where it needs dialogs, a WindowPickers that shows lookup and date-range
 * dialogs over the window. ConnectSetupEntries keeps the table and the pickers inside the handler
 * of DMMain::MenuEntryClicked. That handler looks up the clicked name and runs the action only
 * when LibraryChangeAllowed accepts the command's caption.
 */
#include "mainwindow/SetupMenuEntries.h"

#include <QApplication>
#include <QHash>
#include <QTreeWidget>
#include <functional>
#include <memory>

#include "mainwindow/DMMain.h"
#include "mainwindow/ExitAndCancel.h"
#include "mainwindow/LibraryChangeGuard.h"
#include "pickers/windows/TrelDBReport.h"
#include "pickers/windows/TrelLookup.h"
#include "setup/AddDocuments.h"
#include "setup/EmptyQueue.h"
#include "setup/FolderItemIndexes.h"
#include "setup/LibraryRemoval.h"
#include "setup/LibrarySetup.h"
#include "setup/PrimaryLibraries.h"
#include "setup/QueryDocuments.h"
#include "setup/RulesRemoval.h"
#include "setup/SetupPickers.h"
#include "setup/TriggerCommands.h"
#include "widgets/ModalWindows.h"

namespace amb {

namespace {

// Passed to the setup command; Qt stacks override cursors, so each true must be matched by exactly
// one false or the wait cursor stays.
void ShowBusyPointer(bool busy) {
  if (busy)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

// Gives the setup commands their dialogs; it holds references only, so the window and the state
// must outlive it.
class WindowPickers : public SetupPickers {
 public:
  WindowPickers(DMMain& window, SharedState& state) : window_(window), state_(state) {}

  void Lookup(LookupRequest& request) override { ShowLookup(state_, request, &window_); }

  void DateRange(const QString& caption, ReportOptions& options) override {
    TrelDBReport dialog(state_, options, &window_);
    dialog.setWindowTitle(caption);
    RunModal(state_, dialog);
  }

 private:
  DMMain& window_;
  SharedState& state_;
};

// One table value: Click runs only after Caption has been passed to LibraryChangeAllowed and
// accepted.
struct Command {
  QString Caption;  // names the command when a run refuses it
  std::function<void()> Click;
};

QHash<QString, Command> Commands(DMMain& window, SharedState& state, SetupPickers& pickers) {
  // Makes one click action per queue column: the inner lambda copies people, so the three feed
  // entries each keep their own column while sharing state and pickers.
  auto feed = [&state, &pickers](PeopleColumn people) {
    return [&state, &pickers, people] { AddDocumentsToQueue(state, pickers, people); };
  };
  // Copied into its entry's lambda; its two callbacks hold the window and the state by reference.
  RulesRemovalWindow rulesWindow;
  rulesWindow.ClearRulesTree = [&window] { window.TVRules->clear(); };
  rulesWindow.Unload = [&window, &state] { return Form_Unload(window, state); };
  return {
      {QStringLiteral("MNAmbrellisSetup"),
       {QStringLiteral("Setup a Library"), [&state] { MNAmbrellisSetup_Click(state, ShowBusyPointer); }}},
      {QStringLiteral("MNAmbrellisReInstallTriggers"),
       {QStringLiteral("Re-install Triggers"), [&state] { MNAmbrellisReInstallTriggers_Click(state); }}},
      {QStringLiteral("MNAmbrellisToggleTrigger"),
       {QStringLiteral("Toggle Trigger"), [&state] { MNAmbrellisToggleTrigger_Click(state); }}},
      {QStringLiteral("MNAmbrellisCreateIndexes"),
       {QStringLiteral("Create Folder_Item Indexes"), [&state] { MNAmbrellisCreateIndexes_Click(state); }}},
      {QStringLiteral("MNAmbrellisRemoveRules"),
       {QStringLiteral("Remove Rules and Settings"),
        [&state, rulesWindow] { MNAmbrellisRemoveRules_Click(state, rulesWindow); }}},
      {QStringLiteral("MNAmbrellisRemove"),
       {QStringLiteral("Remove a Library"), [&state] { MNAmbrellisRemove_Click(state); }}},
      {QStringLiteral("MNAmbrellisSetPrimaryLib"),
       {QStringLiteral("Set Primary Libraries"),
        [&state, &pickers] { MNAmbrellisSetPrimaryLib_Click(state, pickers); }}},
      {QStringLiteral("MNAmbrellisAddQueryDocuments"),
       {QStringLiteral("Add Query documents to queue"),
        [&state] { MNAmbrellisAddQueryDocuments_Click(state); }}},
      {QStringLiteral("MNAmbrellisAddAllDocs"),
       {QStringLiteral("Add All documents to queue"), feed(PeopleColumn::None)}},
      {QStringLiteral("MNAmbrellisAddDocumentsByAuthor"),
       {QStringLiteral("Add documents by Author"), feed(PeopleColumn::Author)}},
      {QStringLiteral("MNAmbrellisAddDocumentsByTypist"),
       {QStringLiteral("Add documents by Typist"), feed(PeopleColumn::Typist)}},
      {QStringLiteral("MNAmbrellisRemoveAllDocs"),
       {QStringLiteral("Remove all documents from queue"),
        [&state] { MNAmbrellisRemoveAllDocs_Click(state); }}},
  };
}

}  // namespace

void ConnectSetupEntries(DMMain& window, SharedState& state) {
  // The pickers and the command table live as long as the window.
  auto pickers = std::make_shared<WindowPickers>(window, state);
  // Built from *pickers, so some actions hold a reference into the shared pickers; the handler's
  // own copy of the pickers pointer keeps that reference valid.
  auto commands = std::make_shared<QHash<QString, Command>>(Commands(window, state, *pickers));
  QObject::connect(&window, &DMMain::MenuEntryClicked, &window,
                   [&state, pickers, commands](const QString& name) {
                     // A name missing from the table, or one whose caption LibraryChangeAllowed
                     // refuses, runs nothing.
                     const auto command = commands->constFind(name);
                     if (command != commands->constEnd() && LibraryChangeAllowed(state, command->Caption))
                       command->Click();
                   });
}

}  // namespace amb
