// Every statement the program sends is one the engine accepts: on a library of each engine, with the
// statement log kept, the demo's road (the library set up, documents saved, a run) and then every menu
// command that writes, each built as the menu builds it; a statement the engine refused fails the test
// unless it is a probe that asks whether something exists.
#include <gtest/gtest.h>

#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "../setup/CommandFixture.h"
#include "BoxesOnlyDialogs.h"
#include "FakeUi.h"
#include "RefusedStatements.h"
#include "SimulatedLogOn.h"
#include "admin/ProxyUsers.h"
#include "admin/SubscriptionForms.h"
#include "common/SettingsStore.h"
#include "common/SharedState.h"
#include "common/library/LibraryConnection.h"
#include "common/rules/RulesExchangeFile.h"
#include "engine/pipeline/DocumentPipeline.h"
#include "engine/pipeline/FilingStages.h"
#include "engine/runloop/RunLoop.h"
#include "platform/dmsim/LibraryCheck.h"
#include "platform/dmsim/SimHooks.h"
#include "platform/dmsim/Simulator.h"
#include "setup/AddDocuments.h"
#include "setup/EmptyQueue.h"
#include "setup/FolderItemIndexes.h"
#include "setup/LibraryRemoval.h"
#include "setup/LibrarySetup.h"
#include "setup/PrimaryLibraries.h"
#include "setup/QueryDocuments.h"
#include "setup/RulesRemoval.h"
#include "setup/TriggerCommands.h"
#include "tools/folders/DoubleSpacesCommand.h"
#include "tools/folders/DuplicateMerge.h"
#include "tools/folders/LibraryClearing.h"
#include "tools/folders/SortAndFix.h"
#include "tools/workspaces/ClientFunctions.h"
#include "tools/workspaces/DuplicateWorkspaceItems.h"
#include "tools/workspaces/FolderCommandServices.h"
#include "tools/workspaces/FolderDocTypes.h"
#include "tools/workspaces/WorkspaceCleanup.h"

namespace amb::test {
namespace {

using dmsim::Engine;

const QString kLibrary = QStringLiteral("MAINLIB");
const QDateTime kNow(QDate(2024, 5, 15), QTime(10, 0));

// An administrator who goes on wherever asked and takes every offered text as it stands.
class GoingOnAdministrator : public BoxesOnlyDialogs {
 public:
  BoxAnswer MessageBox(const MessageBoxRequest& request) override {
    boxes << request.text;
    if (request.buttons == BoxButtons::Ok || request.buttons == BoxButtons::OkCancel) return BoxAnswer::Ok;
    if (request.buttons == BoxButtons::RetryCancel) return BoxAnswer::Cancel;
    return BoxAnswer::Yes;
  }
  std::optional<QString> InputBox(const QString& prompt, const QString&,
                                  const QString& defaultText) override {
    return answers.value(prompt, defaultText);
  }
  // The rules are exported to and imported from this file.
  std::optional<QString> SaveFile(const FileDialogRequest&) override { return rulesFile; }
  std::optional<QString> OpenFile(const FileDialogRequest&) override { return rulesFile; }
  QStringList boxes;
  QString rulesFile;
  QMap<QString, QString> answers;  // by prompt, in place of the offered text
};

struct Step {
  const char* Name;
  std::function<void()> Run;
};

class AcceptedStatements : public ::testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    dmsim::InitOptions options;
    options.Directory = dir.path() + QStringLiteral("/session");
    options.Libraries = {{kLibrary, GetParam()}};
    QString error;
    const QString path = dmsim::InitSession(options, &error);
    ASSERT_FALSE(path.isEmpty()) << error.toStdString();
    auto config = dmsim::SessionConfig::Load(path, &error);
    ASSERT_TRUE(config) << error.toStdString();
    sim = std::make_unique<dmsim::Simulator>(*config);
    sim->Hooks().Clock = [] { return kNow; };
    sim->Hooks().LogStatements = true;
    sim->Session()->LibraryChooser = [](const QStringList&) { return kLibrary; };
    settings = std::make_unique<SettingsStore>(dir.path() + QStringLiteral("/settings"));
    state.Ui = &ui;
    state.Dialog = &admin;
    admin.rulesFile = dir.path() + QStringLiteral("/rules.csv");
    state.Settings = settings.get();
    state.Clock = [] { return kNow; };
    state.Program.LogFilePath = dir.path() + QStringLiteral("/Ambrellis.LOG");
    state.Program.MachineName = QStringLiteral("WS1");
    state.Program.CommandLine = QStringLiteral("/G");
    TickForRun(ui, kLibrary);
    LogOnToSimulator(state, *sim);
    ASSERT_TRUE(ConnectLibrary(state, kLibrary));
    ui.SetStatusText(QStringLiteral("Ready"));
  }

  // Users save documents, as the demo adds them: the library's triggers queue them.
  void SaveDocuments(int count) {
    auto library = state.Session.LibsObject->Item(1);
    for (int i = 0; i < count; ++i) {
      auto profile = library->NewProfile(QStringLiteral("DEF_PROF"));
      auto columns = profile->Columns();
      columns->Item(QStringLiteral("DOCNAME"))->SetValue(QStringLiteral("Memo %1").arg(i + 1));
      columns->Item(QStringLiteral("AUTHOR_ID"))->SetValue(QStringLiteral("JSMITH"));
      columns->Item(QStringLiteral("TYPIST_ID"))->SetValue(QStringLiteral("MJONES"));
      columns->Item(QStringLiteral("APP_ID"))->SetValue(QStringLiteral("WORDPROC"));
      columns->Item(QStringLiteral("TYPE_ID"))
          ->SetValue(i % 2 ? QStringLiteral("MEMO") : QStringLiteral("LETTER"));
      columns->Item(QStringLiteral("CLIENT_ID"))
          ->SetValue(i % 3 ? QStringLiteral("1001") : QStringLiteral("1002"));
      columns->Item(QStringLiteral("MATTER_ID"))->SetValue(QStringLiteral("0001"));
      ASSERT_TRUE(profile->Save(3)) << profile->ErrorInfo().Text.toStdString();
    }
  }

  void Go() {
    FilingStages stages;
    DocumentPipeline pipeline(&stages);
    RunLoop(state, pipeline, RunLoopHooks{{}, {}, {}, [](int) {}, dir.path()}).Button_Go_Click();
  }

  // The statements of `step` the engine refused, but for the probes meant to fail.
  QStringList Refused(const Step& step) {
    const size_t before = sim->Hooks().Statements.size();
    step.Run();
    return RefusedStatements(sim->Hooks(), before);
  }

  // The demo's road: the library set up, documents saved and filed by a run.
  void Road() {
    MNAmbrellisSetup_Click(state);
    // The run is a new start of the program, which learns the set-up library's facts afresh.
    state.Library.LibraryCache.clear();
    state.Library.LibraryCacheCount = 0;
    state.Library.ConnectIncomplete = true;
    ASSERT_TRUE(ConnectLibrary(state, kLibrary));
    ASSERT_NO_FATAL_FAILURE(SaveDocuments(6));
    Go();
    ASSERT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.NEEDS_FOLDERING")), QStringLiteral("0"));
    ASSERT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.FOLDER_ITEM WHERE NODE_TYPE <> 'F'")),
              QStringLiteral("6"));
  }

  QString Scalar(const QString& sql) {
    const auto result = sim->Session()->Database(kLibrary)->Run(sql);
    EXPECT_TRUE(result.Ok) << sql.toStdString() << " -> " << result.Message.toStdString();
    return result.Ok && !result.Rows.empty() ? result.Rows[0][0].toString() : QString();
  }

  QString PersonId(const char* user) {
    return Scalar(
        QStringLiteral("SELECT SYSTEM_ID FROM DOCSADM.PEOPLE WHERE USER_ID = '%1'").arg(QLatin1String(user)));
  }
  // JSMITH's workspace "**Local Matters" holding an item of another library, which the Vardo
  // clean-up takes out.
  void LayForeignWorkspaceItem() {
    const auto row = [this](int id, const char* scope, int owner, const QString& name, const QString& data,
                            const char* type) {
      Scalar(
          QStringLiteral("INSERT INTO DOCSADM.REGISTRY (SYSTEM_ID, TYPE, ENTITYSCOPE, ENTITYID, NAME, DATA, "
                         "DATATYPE) VALUES (%1, 'PROPERTY', '%2', %3, '%4', '%5', '%6')")
              .arg(id)
              .arg(QLatin1String(scope))
              .arg(owner)
              .arg(name, data, QLatin1String(type)));
    };
    const QString workspace = QStringLiteral("**Local Matters");
    row(990100, "USER", PersonId("JSMITH").toInt(), QStringLiteral("WORKSPACES"), QStringLiteral("JSMITH "),
        "SubTree");
    row(990110, "REGISTRY", 990100, QStringLiteral("WS-") + workspace.left(13), workspace, "SubTree");
    const QStringList nodeNames = {"NAME", "DESCRIPTION", "DATE"};
    const QStringList nodeValues = {workspace, workspace, QStringLiteral("2024-05-15")};
    for (int i = 0; i < nodeNames.size(); ++i)
      row(990111 + i, "REGISTRY", 990110, nodeNames[i], nodeValues[i], "String");
    row(990120, "REGISTRY", 990110, QStringLiteral("WMSmith"), QStringLiteral("Smith"), "SubTree");
    const QStringList names = {"NAME", "DESCRIPTION", "LINKNAME", "ORDERNUMBER", "TYPE", "LINKID", "LIBRARY"};
    const QStringList values = {"Smith", "Smith-OTHERLIB", "Smith", "1", "FOLDER", "500", "OTHERLIB"};
    for (int i = 0; i < names.size(); ++i) row(990121 + i, "REGISTRY", 990120, names[i], values[i], "String");
  }

  QString GroupId(const char* group) {
    return Scalar(QStringLiteral("SELECT SYSTEM_ID FROM DOCSADM.GROUPS WHERE GROUP_ID = '%1'")
                      .arg(QLatin1String(group)));
  }

  QTemporaryDir dir;
  std::unique_ptr<dmsim::Simulator> sim;
  std::unique_ptr<SettingsStore> settings;
  SharedState state;
  FakeUi ui;
  GoingOnAdministrator admin;
  ScriptedPickers pickers;
};

TEST_P(AcceptedStatements, EveryMenuCommandThatWritesSendsOnlyStatementsTheEngineTakes) {
  RulesRemovalWindow rulesWindow;
  rulesWindow.ClearRulesTree = [] {};
  rulesWindow.Unload = [] { return true; };
  // "Custom" runs the clean-up its client's name calls for, and nothing for an unnamed client. The
  // client workspace builder works on this library.
  admin.answers[QStringLiteral("Enter the name of the folder library")] = kLibrary;
  const auto custom = [&](const char* client) {
    state.Program.ClientName = QLatin1String(client);
    MNCustom_Click(state, ClientCleanupServices());
    state.Program.ClientName.clear();
  };
  const Step steps[] = {
      {"the demo's road: Setup a Library, documents saved, Go!", [&] { Road(); }},
      {"Export Rules and Settings", [&] { MNAmbrellisExportToFile_Click(state); }},
      {"Import Rules and Settings", [&] { MNAmbrellisImportFromFile_Click(state); }},
      {"Set Proxy Users (save, delete)",
       [&] {
         ProxyUsers proxies(state);
         const ProxyPair pair{QStringLiteral("JSMITH"), QStringLiteral("MJONES"), PersonId("JSMITH"),
                              PersonId("MJONES"), 2};
         EXPECT_TRUE(proxies.Save(pair, proxies.Load()));
         EXPECT_TRUE(proxies.Delete(pair));
         EXPECT_TRUE(proxies.Save(pair, {}));
       }},
      {"Set Subscription Forms (save, delete)",
       [&] {
         SubscriptionForms forms(state);
         const SubscriptionPair pair{QStringLiteral("DOCS_USERS"), GroupId("DOCS_USERS"),
                                     QStringLiteral("DEF_PROF")};
         EXPECT_TRUE(forms.Save(pair, forms.Load()));
         EXPECT_TRUE(forms.Delete(pair));
         EXPECT_TRUE(forms.Save(pair, {}));
       }},
      {"Sort & Fix Folders", [&] { MNAmbrellisSortAndFix_Click(state); }},
      {"Remove Duplicate Folders", [&] { MNAmbrellisCheckForDups_Click(state, FolderMergeServices()); }},
      {"Remove Duplicate Spaces", [&] { MNRemoveDupSpaces_Click(state); }},
      {"Set folder doctypes", [&] { MNSetFolderDocTypes_Click(state); }},
      {"Cleanup Workspaces", [&] { MNCleanupWorkspaces_Click(state); }},
      {"Remove Duplicate Workspaces", [&] { MNRemoveDupWorkspaces_Click(state); }},
      {"Custom: Vardo Workspace Cleanup",
       [&] {
         LayForeignWorkspaceItem();
         custom("Vardo LLP");
       }},
      {"Custom: Morvel Kestrin Workspace Cleanup", [&] { custom("Morvel Kestrin"); }},
      {"Custom: Norvick Matter Cleanup", [&] { custom("Norvick & Co"); }},
      {"Re-install Triggers", [&] { MNAmbrellisReInstallTriggers_Click(state); }},
      {"Toggle Trigger (off)", [&] { MNAmbrellisToggleTrigger_Click(state); }},
      {"Toggle Trigger (on)", [&] { MNAmbrellisToggleTrigger_Click(state); }},
      {"Create Folder_Item Indexes", [&] { MNAmbrellisCreateIndexes_Click(state); }},
      {"Set Primary Libraries", [&] { MNAmbrellisSetPrimaryLib_Click(state, pickers); }},
      {"Add Query documents to queue", [&] { MNAmbrellisAddQueryDocuments_Click(state); }},
      {"Add All documents to queue",
       [&] {
         pickers.dateRanges.push_back(Range("", ""));
         AddDocumentsToQueue(state, pickers, PeopleColumn::None);
       }},
      {"Add documents by Author",
       [&] {
         pickers.lookups.push_back({QStringLiteral("JSMITH")});
         pickers.dateRanges.push_back(Range("", ""));
         AddDocumentsToQueue(state, pickers, PeopleColumn::Author);
       }},
      {"Go! again", [&] { Go(); }},
      {"Remove all documents from queue", [&] { MNAmbrellisRemoveAllDocs_Click(state); }},
      {"Clear Folders from Library", [&] { MNAmbrellisClearLibrary_Click(state, LibraryClearServices()); }},
      {"Remove Rules and Settings", [&] { MNAmbrellisRemoveRules_Click(state, rulesWindow); }},
      {"Remove a Library", [&] { MNAmbrellisRemove_Click(state); }},
      {"Setup a Library again", [&] { MNAmbrellisSetup_Click(state); }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.Name);
    EXPECT_EQ(Refused(step), QStringList());
  }
  EXPECT_EQ(dmsim::CheckLibrary(*sim->Session(), kLibrary), QStringList());
}

// "Remove Duplicate Folders" on a library the road left: its folder repair names the root objects and
// the unnamed folder links after their profiles, and each folder's profile after its first link, on
// either engine, and the command ends without errors every time.
TEST_P(AcceptedStatements, RemoveDuplicateFoldersRepairsAFiledLibraryWithoutErrors) {
  ASSERT_NO_FATAL_FAILURE(Road());
  const QString folder = Scalar(QStringLiteral(
      "SELECT MIN(F.DOCNUMBER) FROM DOCSADM.FOLDER F JOIN DOCSADM.FOLDER_ITEM FI ON FI.DOCNUMBER = F.DOCNUMBER "
      "WHERE F.PATH LIKE 'AMBRELLIS%'"));
  const QString named = Scalar(QStringLiteral(
      "SELECT MAX(F.DOCNUMBER) FROM DOCSADM.FOLDER F JOIN DOCSADM.FOLDER_ITEM FI ON FI.DOCNUMBER = F.DOCNUMBER "
      "WHERE F.PATH LIKE 'AMBRELLIS%'"));
  ASSERT_FALSE(folder.isEmpty());
  ASSERT_NE(folder, named);
  const auto exec = [&](const QString& sql) {
    EXPECT_TRUE(sim->Session()->Database(kLibrary)->Run(sql).Ok) << sql.toStdString();
  };
  exec(QStringLiteral(
           "INSERT INTO DOCSADM.ROOT_OBJECT (SYSTEM_ID, DOCNUMBER, DISPLAYNAME, NODE_TYPE, LIBRARY) "
           "VALUES (990001, %1, 'stale', 'F', 0)")
           .arg(folder));
  exec(QStringLiteral("UPDATE DOCSADM.FOLDER_ITEM SET DISPLAYNAME = NULL WHERE DOCNUMBER = %1").arg(folder));
  exec(QStringLiteral("UPDATE DOCSADM.FOLDER_ITEM SET DISPLAYNAME = 'Renamed' WHERE DOCNUMBER = %1")
           .arg(named));
  const QString name =
      Scalar(QStringLiteral("SELECT DOCNAME FROM DOCSADM.PROFILE WHERE DOCNUMBER = %1").arg(folder));

  for (const char* pass : {"first", "again"}) {
    SCOPED_TRACE(pass);
    admin.boxes.clear();
    MNAmbrellisCheckForDups_Click(state, FolderMergeServices());
    ASSERT_FALSE(admin.boxes.isEmpty());
    EXPECT_TRUE(
        admin.boxes.back().startsWith(QLatin1String("Finished processing duplicate folder item(s)")) &&
        admin.boxes.back().endsWith(QLatin1String(" 0 error(s).")))
        << admin.boxes.back().toStdString();
  }
  EXPECT_EQ(Scalar(QStringLiteral("SELECT DISPLAYNAME FROM DOCSADM.ROOT_OBJECT WHERE SYSTEM_ID = 990001")),
            name);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT MIN(DISPLAYNAME) FROM DOCSADM.FOLDER_ITEM WHERE DOCNUMBER = %1")
                       .arg(folder)),
            name);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT DOCNAME FROM DOCSADM.PROFILE WHERE DOCNUMBER = %1").arg(named)),
            QStringLiteral("Renamed"));
  EXPECT_EQ(dmsim::CheckLibrary(*sim->Session(), kLibrary), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Engines, AcceptedStatements, ::testing::Values(Engine::SqlServer, Engine::Oracle),
                         [](const auto& info) {
                           return std::string(info.param == Engine::Oracle ? "Oracle" : "SqlServer");
                         });

}  // namespace
}  // namespace amb::test
