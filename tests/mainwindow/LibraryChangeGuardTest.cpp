// The commands that change the connected library refuse, all in the same way, while a run is in
// progress, and reach their commands once it has ended. The refusal's box does not hold the run,
// whose event pumping the click came from.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "StateFixture.h"
#include "WindowSessionFixture.h"
#include "mainwindow/AdminEntries.h"
#include "mainwindow/ConfigureEntry.h"
#include "mainwindow/DMMain.h"
#include "mainwindow/FolderToolEntries.h"
#include "mainwindow/GoEntry.h"
#include "mainwindow/LogMenuEntries.h"
#include "mainwindow/RulesAndMonitorEntries.h"
#include "mainwindow/RulesTree.h"
#include "mainwindow/SetupMenuEntries.h"
#include "mainwindow/WorkspaceToolEntries.h"

using namespace amb;

namespace {

// Every entry of the menus and the window that reaches a library, a modal window or the file the run
// writes to.
struct GuardedEntry {
  const char* entry;  // empty: an entry of the Libraries menu
  const char* command;
  bool boxWithoutSession = true;  // once allowed, the command's first step shows a box
};
const GuardedEntry kGuarded[] = {
    {"MNAmbrellisSetup", "Setup a Library"},
    {"MNAmbrellisReInstallTriggers", "Re-install Triggers"},
    {"MNAmbrellisToggleTrigger", "Toggle Trigger"},
    {"MNAmbrellisCreateIndexes", "Create Folder_Item Indexes"},
    {"MNAmbrellisRemoveRules", "Remove Rules and Settings"},
    {"MNAmbrellisRemove", "Remove a Library"},
    {"MNAmbrellisSetPrimaryLib", "Set Primary Libraries"},
    {"MNAmbrellisAddQueryDocuments", "Add Query documents to queue"},
    {"MNAmbrellisAddAllDocs", "Add All documents to queue"},
    {"MNAmbrellisAddDocumentsByAuthor", "Add documents by Author"},
    {"MNAmbrellisAddDocumentsByTypist", "Add documents by Typist"},
    {"MNAmbrellisRemoveAllDocs", "Remove all documents from queue"},
    {"MNAmbrellisImportFromFile", "Import Rules"},
    {"MNAmbrellisPurgeLog", "Purge Log"},
    {"", "Switching the library"},
    {"MNAmbrellisConfigure", "Configure Rules", false},
    {"MNAmbrellisExportToFile", "Export Rules", false},
    {"MNAmbrellisSortAndFix", "Sort & Fix Folders", false},
    {"MNAmbrellisCheckForDups", "Remove Duplicate Folders", false},
    {"MNRemoveDupSpaces", "Remove Duplicate Spaces", false},
    {"MNSetFolderDocTypes", "Set folder doctypes", false},
    {"MNAmbrellisClearLibrary", "Clear Folders from Library", false},
    {"MNCleanupWorkspaces", "Cleanup Workspaces", false},
    {"MNRemoveDupWorkspaces", "Remove Duplicate Workspaces", false},
    {"MNCustom", "Custom", false},
    {"MNAmbrellisDisplayRows", "Display Pending Rows", false},
    {"MNAmbrellisProxy", "Set Proxy Users", false},
    {"MNAmbrellisSubForms", "Set Subscription Forms", false},
    {"MNTrelOptions", "Display Current DM Settings", false},
    {"MNSelDisplayRules", "Display rule parameters", false},
    {"MNTrelMonitorDOCSADM", "DOCSADM Information", false},
    {"ButtonLogDir", "Select location for log file", false},
};

QString Refusal(const GuardedEntry& c) {
  return QStringLiteral(
             "Warning: %1 is not available while documents are being processed - try again when the run "
             "has ended")
      .arg(QLatin1String(c.command));
}

void ConnectEntries(DMMain& window, SharedState& state) {
  ConnectSetupEntries(window, state);
  ConnectRulesAndMonitorEntries(window, state);
  ConnectRulesTree(window, state);
  ConnectFolderToolEntries(window, state, ConnectConfigureEntry(window, state));
  ConnectWorkspaceToolEntries(window, state);
  ConnectAdminEntries(window, state);
  ConnectLogAndHelpEntries(window, state);
}

void Choose(DMMain& window, const QString& entry) {
  if (entry.isEmpty()) {
    emit window.LibraryEntryClicked(0);
    return;
  }
  if (entry == QLatin1String("ButtonLogDir")) {
    window.ButtonLogDir->click();
    return;
  }
  auto* action = window.findChild<QAction*>(entry);
  ASSERT_TRUE(action) << entry.toStdString();
  action->setEnabled(true);  // as start-up enables the client-specific entries for their clients
  action->trigger();
}

class LibraryChangeGuardTest : public test::StateFixture {
 protected:
  LibraryChangeGuardTest() : window(state) {
    state.Ui = &window;
    ConnectEntries(window, state);
  }
  DMMain window;
};

// With no run, each entry reaches its command; without a session its first step stops with a box.
TEST_F(LibraryChangeGuardTest, WithoutARunEachEntryReachesItsCommand) {
  for (const GuardedEntry& c : kGuarded) {
    if (!c.boxWithoutSession) continue;
    SCOPED_TRACE(c.command);
    dialogs.boxes.clear();
    dialogs.notices.clear();
    dialogs.Expect(BoxAnswer::Ok);
    Choose(window, QLatin1String(c.entry));
    ASSERT_FALSE(dialogs.boxes.empty());
    EXPECT_TRUE(dialogs.notices.empty());
    EXPECT_NE(dialogs.boxes.front().text, Refusal(c));
  }
}

class RunningGuardTest : public test::WindowSessionFixture {
 protected:
  RunningGuardTest() { ConnectEntries(window, state); }
  // The program started on one library with Go ready to loop every second, no box or notice yet.
  void PrepareLoopingRun() {
    StartSession({{QStringLiteral("MAINLIB"), test::Engine::SqlServer}});
    ForgetSession();
    ASSERT_TRUE(RunStartup());
    ConnectGoButton(window, state);
    window.CheckLoop->setChecked(true);
    window.TextLoopDelay->setText(QStringLiteral("1"));
    dialogs.boxes.clear();
    dialogs.notices.clear();
  }
};

// While Go's run works, every entry is refused with a notice the run does not wait for.
TEST_F(RunningGuardTest, EachEntryIsRefusedWhileARunWorks) {
  ASSERT_NO_FATAL_FAILURE(PrepareLoopingRun());

  bool chosenDuringTheRun = false;
  QTimer::singleShot(0, &window, [&] {
    chosenDuringTheRun = state.Run.RunInProgress;
    for (const GuardedEntry& c : kGuarded) {
      SCOPED_TRACE(c.command);
      const size_t before = dialogs.notices.size();
      Choose(window, QLatin1String(c.entry));
      ASSERT_EQ(dialogs.notices.size(), before + 1);
      EXPECT_EQ(dialogs.notices.back().text, Refusal(c));
    }
    window.CheckLoop->setChecked(false);  // the pass in hand is the run's last
  });
  dialogs.Expect(BoxAnswer::Ok);  // the run's own word that the library has no rules
  window.Button_Go->click();
  QCoreApplication::processEvents();
  EXPECT_TRUE(chosenDuringTheRun);
  EXPECT_FALSE(state.Run.RunInProgress);
  ASSERT_EQ(dialogs.boxes.size(), 1u) << "a box the run waited for, or a command ran all the same";
  EXPECT_EQ(dialogs.boxes.front().text, QStringLiteral("No rules found for expanding library MAINLIB"));
}

}  // namespace

// The viewing entries stay open during a run; when the viewer fails, their word is a notice the run
// does not wait for.
TEST_F(RunningGuardTest, ViewingEntriesLetTheRunGoOn) {
  ASSERT_NO_FATAL_FAILURE(PrepareLoopingRun());
  state.Viewers = nullptr;  // no browser to be found
  const QString readme = TempPath(QStringLiteral("Readme.htm"));
  QFile file(readme);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();

  struct Case {
    const char* entry;
    QString notice;
  };
  QTimer::singleShot(0, &window, [&] {
    state.Program.ReadmeFilePath = readme;
    state.Program.CurrentLogFile = TempPath(QStringLiteral("gone.log"));
    const Case cases[] = {
        {"MNAmbrellisViewLog", state.Program.CurrentLogFile + QStringLiteral(" not found")},
        {"MNHelpReadme", QStringLiteral("Unable to locate your Internet Explorer program")},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.entry);
      ASSERT_TRUE(state.Run.RunInProgress);
      const size_t before = dialogs.notices.size();
      Choose(window, QLatin1String(c.entry));
      ASSERT_EQ(dialogs.notices.size(), before + 1);
      EXPECT_EQ(dialogs.notices.back().text, c.notice);
    }
    window.CheckLoop->setChecked(false);
  });
  dialogs.Expect(BoxAnswer::Ok);  // the run's own word that the library has no rules
  window.Button_Go->click();
  QCoreApplication::processEvents();
  EXPECT_FALSE(state.Run.RunInProgress);
  ASSERT_EQ(dialogs.boxes.size(), 1u) << "a box the run waited for";
  EXPECT_EQ(dialogs.boxes.front().text, QStringLiteral("No rules found for expanding library MAINLIB"));
}
