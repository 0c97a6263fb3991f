// Clearing a library of the system's folders: what goes and what stays (folder items and workspace
// items in both libraries), the refusals that change nothing, the folders the DM API refuses to save
// or delete, the client whose folders live in a global library, and a cancel in the folder loop.
#include "../workspaces/RegistryFixture.h"
#include "SecondStation.h"
#include "common/sql/FolderChainLock.h"
#include "common/sql/SqlRunner.h"
#include "common/sql/TableProbes.h"
#include "filing/AddFolderItem.h"
#include "platform/dmsim/LibraryCheck.h"
#include "platform/dmsim/SessionConfig.h"
#include "tools/folders/DuplicateMerge.h"
#include "tools/folders/LibraryClearing.h"
#include "tools/workspaces/ClearedFolderLinks.h"
#include "tools/workspaces/FolderCommandServices.h"

namespace amb::test {
namespace {

const QString kGlobalLib = QStringLiteral("AMBRELLIS");

class LibraryClearing : public RegistryFixture {
 protected:
  // MAINLIB, chosen in the library dialog; `createFolder` is the user's "User.CreateFolder" right.
  // `extra` libraries follow MAINLIB and DOCLIB in the session.
  void Start(bool createFolder = true, bool settingsTable = true, const std::vector<QString>& extra = {}) {
    std::vector<std::pair<QString, Engine>> libraries = {{kMainLib, Engine::SqlServer},
                                                         {kDocLib, Engine::SqlServer}};
    for (const QString& name : extra) libraries.push_back({name, Engine::SqlServer});
    StartSession(libraries, [&](dmsim::SessionConfig& config) {
      config.ChooseLibrary = kMainLib;
      for (auto& library : config.Libraries) {
        std::erase_if(library.UserProperties,
                      [](const auto& property) { return property.first.startsWith(QLatin1String("User.")); });
        library.UserProperties.push_back({QStringLiteral("User.ManageRootFolders"), QStringLiteral("True")});
        library.UserProperties.push_back({QStringLiteral("User.CreateFolder"),
                                          createFolder ? QStringLiteral("True") : QStringLiteral("False")});
      }
    });
    if (settingsTable)
      Exec(kMainLib, QStringLiteral("CREATE TABLE DOCSADM.TREL_SETTINGS (MASTER_KEY VARCHAR(20))"));
    for (auto it = libraries.rbegin(); it != libraries.rend(); ++it)
      ASSERT_TRUE(ConnectLibrary(state, it->first));
  }

  // Rule CLIENTS with its public root folder 100 and its folder 120, not yet filed anywhere.
  void LayPublicRoot() {
    Exec(kMainLib, QStringLiteral("DROP TABLE DOCSADM.TREL_SETTINGS"));
    Exec(kMainLib, QStringLiteral("CREATE TABLE DOCSADM.TREL_SETTINGS (MASTER_KEY VARCHAR(20), SECTION_KEY "
                                  "VARCHAR(40), SUB_KEY VARCHAR(80), INT_VAL INTEGER)"));
    Exec(kMainLib,
         QStringLiteral("INSERT INTO DOCSADM.TREL_SETTINGS (MASTER_KEY, SECTION_KEY, SUB_KEY, INT_VAL) "
                        "VALUES ('AMBRELLIS', 'RULE_VALUES', 'CLIENTS', 1)"));
    AddFolder(kMainLib, 100, QStringLiteral("Clients"), QStringLiteral("AMBRELLIS CLIENTS"));
    Exec(kMainLib,
         QStringLiteral("INSERT INTO DOCSADM.ROOT_OBJECT (SYSTEM_ID, DOCNUMBER, DISPLAYNAME, NODE_TYPE, "
                        "LIBRARY) VALUES (100, 100, 'Clients', 'F', 0)"));
    AddFolder(kMainLib, 120, QStringLiteral("Smith"), QStringLiteral("AMBRELLIS CLIENTS"));
  }

  // Before every statement from now on, adds to `unreached` each folder that nothing reaches.
  void WatchForUnreachedFolders(QStringList& unreached) {
    look_ = [this, &unreached] {
      for (const QString& breach : dmsim::CheckLibrary(*sim->Session(), kMainLib))
        if (breach.contains(QLatin1String("reached by no link"))) unreached << breach;
      Hooks().BeforeStatement(QStringLiteral("."), look_);
    };
    Hooks().BeforeStatement(QStringLiteral("."), look_);
  }
  std::function<void()> look_;

  // System folders 100, 120 and 140 (handled from the highest number down), each holding its own
  // document (900, 920, 940) filed by link 10, 12 and 14.
  void LayNumberedFolders() {
    for (int number : {100, 120, 140}) {
      AddFolder(kMainLib, number, QStringLiteral("F%1").arg(number),
                QStringLiteral("AMBRELLIS F%1").arg(number));
      AddDocument(kMainLib, number + 800, QStringLiteral("D%1").arg(number));
      AddLink(kMainLib, number / 10, number, number + 800, QStringLiteral("D%1").arg(number), 0,
              QStringLiteral("Y"));
    }
  }

  // System folders 100 and 120 (120 filed in 100), migration folder 110, user folder 130;
  // documents 901 in 100 and 902 in 110 and 130.
  void LayFolders() {
    AddFolder(kMainLib, 100, QStringLiteral("Clients"), QStringLiteral("AMBRELLIS CLIENTS"));
    AddFolder(kMainLib, 110, QStringLiteral("Old"), QStringLiteral("Ambrellis Migration OLD"));
    AddFolder(kMainLib, 120, QStringLiteral("Smith"), QStringLiteral("AMBRELLIS CLIENTS SMITH"));
    AddFolder(kMainLib, 130, QStringLiteral("Mine"));
    AddDocument(kMainLib, 901, QStringLiteral("Memo"));
    AddDocument(kMainLib, 902, QStringLiteral("Letter"));
    AddLink(kMainLib, 1, 100, 901, QStringLiteral("Memo"), 2, QStringLiteral("Y"));
    AddLink(kMainLib, 2, 100, 120, QStringLiteral("Smith"), 0, QStringLiteral("N"), 0, 0,
            QStringLiteral("F"));
    AddLink(kMainLib, 3, 110, 902, QStringLiteral("Letter"), 0, QStringLiteral("Y"));
    AddLink(kMainLib, 4, 130, 902, QStringLiteral("Letter"), 0, QStringLiteral("Y"));
    // DOCLIB files its document 950 in folders 100 and 110 of MAINLIB, and folder 120 in its own 500.
    const int mainInDoc = RemoteId(kDocLib, kMainLib);
    AddDocument(kDocLib, 950, QStringLiteral("Brief"));
    AddFolder(kDocLib, 500, QStringLiteral("Theirs"));
    AddLink(kDocLib, 21, 100, 950, QStringLiteral("Brief"), 0, QStringLiteral("Y"), mainInDoc);
    AddLink(kDocLib, 22, 110, 950, QStringLiteral("Brief"), 0, QStringLiteral("Y"), mainInDoc);
    AddLink(kDocLib, 23, 500, 120, QStringLiteral("Smith"), 0, QStringLiteral("Y"), 0, mainInDoc,
            QStringLiteral("F"));
  }

  // DOCLIB's folder 500 files its document "Alpha" (link 24) and after it MAINLIB's folder 120 (link
  // 23, followed by link `next`); DOCLIB's document "Zeta" (952) is laid but filed nowhere.
  void LayFolder120AfterAlpha(int next) {
    const int mainInDoc = RemoteId(kDocLib, kMainLib);
    Exec(kDocLib, QStringLiteral("DELETE FROM DOCSADM.FOLDER_ITEM WHERE SYSTEM_ID = 23"));
    AddDocument(kDocLib, 951, QStringLiteral("Alpha"));
    AddDocument(kDocLib, 952, QStringLiteral("Zeta"));
    AddLink(kDocLib, 24, 500, 951, QStringLiteral("Alpha"), 23, QStringLiteral("Y"));
    AddLink(kDocLib, 23, 500, 120, QStringLiteral("Smith"), next, QStringLiteral("N"), 0, mainInDoc,
            QStringLiteral("F"));
  }

  // WS2 beside this station on DOCLIB, the folder-lock table made there; this station stays on
  // MAINLIB.
  void StartStationOnDocLib(SecondStation& other) {
    ASSERT_TRUE(ConnectLibrary(state, kDocLib));
    MakeFolderLockTable(state);
    ASSERT_TRUE(ConnectLibrary(state, kMainLib));
    ASSERT_TRUE(other.Start(*sim, kDocLib));
  }

  ClearServices Services() {
    return LibraryClearServices([this] { ++editorUnloads; });
  }

  // JSMITH's workspace "Clients" in both libraries, with the same items in each: item node, name,
  // folder number and the folder's library.
  struct WorkspaceLink {
    int node;
    const char* name;
    const char* linkId;
    QString library;
  };
  void LayWorkspaces(const std::vector<WorkspaceLink>& links) {
    for (const QString& library : {kMainLib, kDocLib}) {
      Workspace(library, 1000, 1100, QStringLiteral("Clients"));
      for (const WorkspaceLink& link : links)
        Item(library, 1100, link.node, QLatin1String(link.name), QLatin1String(link.linkId), link.library);
    }
    registryBefore[0] = Registry(kMainLib);
    registryBefore[1] = Registry(kDocLib);
  }
  // Both libraries' REGISTRY rows are those laid down without the rows of the `gone` item nodes.
  void ExpectWorkspaceItemsGone(const std::vector<int>& gone) {
    const QString libraries[] = {kMainLib, kDocLib};
    for (int i = 0; i < 2; ++i) {
      QSet<QString> expected = registryBefore[i];
      for (int node : gone) expected -= ItemRows(registryBefore[i], node);
      EXPECT_EQ(Sorted(Registry(libraries[i])), Sorted(expected)) << libraries[i].toStdString();
    }
  }
  QStringList LinksIn(const QString& library) {
    QStringList ids;
    for (const auto& row :
         Query(library, QStringLiteral("SELECT SYSTEM_ID FROM DOCSADM.FOLDER_ITEM ORDER BY SYSTEM_ID"))
             .Values)
      ids << row[0];
    return ids;
  }

  QStringList Numbers(const QString& sql) {
    QStringList numbers;
    for (const auto& row : Query(kMainLib, sql).Values) numbers << row[0];
    return numbers;
  }

  // Every row of the tables the command may change.
  QStringList Snapshot() {
    QStringList rows;
    for (const char* table : {"PROFILE", "FOLDER", "FOLDER_ITEM", "REGISTRY"})
      for (const auto& row :
           Query(kMainLib,
                 QStringLiteral("SELECT * FROM DOCSADM.%1 ORDER BY SYSTEM_ID").arg(QLatin1String(table)))
               .Values)
        rows << QLatin1String(table) + u':' + QStringList(row.begin(), row.end()).join(u'|');
    return rows;
  }

  int editorUnloads = 0;
  QSet<QString> registryBefore[2];
};

TEST_F(LibraryClearing, RemovesTheSystemFoldersAndKeepsMigrationFoldersWhenAsked) {
  Start();
  LayFolders();
  // "Theirs" is DOCLIB's folder of the same number as a removed one.
  LayWorkspaces({{2000, "Clients", "100", kMainLib},
                 {2100, "Smith", "120", kMainLib},
                 {2200, "Old", "110", kMainLib},
                 {2300, "Mine", "130", kMainLib},
                 {2400, "Theirs", "100", kDocLib}});
  for (BoxAnswer answer : {BoxAnswer::Yes, BoxAnswer::Yes, BoxAnswer::No, BoxAnswer::Ok})
    dialogs.Expect(answer);
  EXPECT_TRUE(ClearLibraryFolders(state, Services()));

  EXPECT_EQ(Numbers(QStringLiteral("SELECT DOCNUMBER FROM DOCSADM.PROFILE ORDER BY DOCNUMBER")),
            (QStringList{"110", "130", "901", "902"}));
  // The other library keeps only its link into the migration folder that stayed.
  EXPECT_EQ(LinksIn(kDocLib), (QStringList{"22"}));
  EXPECT_EQ(Numbers(QStringLiteral("SELECT DOCNUMBER FROM DOCSADM.FOLDER ORDER BY DOCNUMBER")),
            (QStringList{"110", "130"}));
  EXPECT_EQ(Numbers(QStringLiteral("SELECT SYSTEM_ID FROM DOCSADM.FOLDER_ITEM ORDER BY SYSTEM_ID")),
            (QStringList{"3", "4"}));
  ASSERT_EQ(dialogs.boxes.size(), 4u);
  EXPECT_EQ(dialogs.boxes[2].text,
            QStringLiteral("Do you want to remove the 1 folder(s) created with Ambrellis Migration?"));
  EXPECT_TRUE(dialogs.boxes[3].text.startsWith(QStringLiteral(
      "Library MAINLIB folder information has been cleared. A total of 2 row(s) were removed or updated. ")));
  EXPECT_EQ(ui.texts.value(QStringLiteral("LabelTotal")), QString());
  EXPECT_FALSE(state.Run.RunFlag);
  ExpectWorkspaceItemsGone({2000, 2100});
  EXPECT_EQ(editorUnloads, 1);
}

// Another workstation clearing the same library deletes folder 120 while this run holds it open:
// this run's delete finds nothing, the folder ends gone all the same, and the closing box counts
// only the folder this run removed.
TEST_F(LibraryClearing, AFolderAnotherWorkstationRemovedFirstIsNotCounted) {
  Start();
  LayFolders();
  bool taken = false;
  ui.onPump = [&] {
    if (taken || !ui.status.startsWith(QLatin1String("Removing folder \"Smith\" (#120)"))) return;
    taken = true;
    for (const char* table : {"FOLDER", "PROFILE"})
      Exec(kMainLib,
           QStringLiteral("DELETE FROM DOCSADM.%1 WHERE DOCNUMBER = 120").arg(QLatin1String(table)));
  };
  for (BoxAnswer answer : {BoxAnswer::Yes, BoxAnswer::Yes, BoxAnswer::No, BoxAnswer::Ok})
    dialogs.Expect(answer);
  EXPECT_TRUE(ClearLibraryFolders(state, Services()));
  ASSERT_TRUE(taken);
  EXPECT_EQ(Numbers(QStringLiteral("SELECT DOCNUMBER FROM DOCSADM.FOLDER ORDER BY DOCNUMBER")),
            (QStringList{"110", "130"}));
  EXPECT_TRUE(dialogs.boxes.back().text.startsWith(QStringLiteral(
      "Library MAINLIB folder information has been cleared. A total of 1 row(s) were removed or updated. ")))
      << dialogs.boxes.back().text.toStdString();
}

// A run beside the clear moves document 901 out of folder 100 after the clear listed the folder's
// documents: the platform refuses the clear's removal, as the document is no longer there, and
// that is no error: the folder goes and the box says the library was cleared.
TEST_F(LibraryClearing, ADocumentMovedOutMeanwhileIsNoRefusedRemoval) {
  Start();
  LayFolders();
  bool moved = false;
  ui.onPump = [&] {
    if (moved || !ui.status.startsWith(QLatin1String("Clearing 1 document(s) from folder #100 "))) return;
    moved = true;
    Exec(kMainLib, QStringLiteral("DELETE FROM DOCSADM.FOLDER_ITEM WHERE SYSTEM_ID = 1"));
    Exec(kMainLib, QStringLiteral("UPDATE DOCSADM.FOLDER_ITEM SET ISFIRST = 'Y' WHERE SYSTEM_ID = 2"));
  };
  for (BoxAnswer answer : {BoxAnswer::Yes, BoxAnswer::Yes, BoxAnswer::No, BoxAnswer::Ok})
    dialogs.Expect(answer);
  EXPECT_TRUE(ClearLibraryFolders(state, Services()));
  ASSERT_TRUE(moved);
  EXPECT_EQ(Numbers(QStringLiteral("SELECT DOCNUMBER FROM DOCSADM.FOLDER ORDER BY DOCNUMBER")),
            (QStringList{"110", "130"}));
  EXPECT_FALSE(LogText().contains(QLatin1String("were refused"))) << LogText().toStdString();
  EXPECT_TRUE(dialogs.boxes.back().text.startsWith(
      QStringLiteral("Library MAINLIB folder information has been cleared.")))
      << dialogs.boxes.back().text.toStdString();
}

// Another workstation removes the workspace item that opens folder 120 while this run looks it up:
// the item is gone all the same, so the folder goes and the run reports no error.
TEST_F(LibraryClearing, AWorkspaceItemAnotherWorkstationRemovedFirstKeepsNoFolder) {
  Start();
  LayFolders();
  LayWorkspaces({{2100, "Smith", "120", kMainLib}});
  Hooks().BeforeStatement(QStringLiteral("SELECT ENTITYID FROM .*REGISTRY WHERE SYSTEM_ID = 2100"), [this] {
    Exec(kMainLib, QStringLiteral("DELETE FROM DOCSADM.REGISTRY WHERE SYSTEM_ID = 2100 OR ENTITYID = 2100"));
  });
  for (BoxAnswer answer : {BoxAnswer::Yes, BoxAnswer::Yes, BoxAnswer::No, BoxAnswer::Ok})
    dialogs.Expect(answer);
  EXPECT_TRUE(ClearLibraryFolders(state, Services()));

  EXPECT_EQ(Numbers(QStringLiteral("SELECT DOCNUMBER FROM DOCSADM.FOLDER ORDER BY DOCNUMBER")),
            (QStringList{"110", "130"}));
  ExpectWorkspaceItemsGone({2100});
  EXPECT_TRUE(dialogs.boxes.back().text.startsWith(QStringLiteral(
      "Library MAINLIB folder information has been cleared. A total of 2 row(s) were removed or updated. ")))
      << dialogs.boxes.back().text.toStdString();
}

struct Refusal {
  const char* name;
  bool createFolder;
  bool settingsTable;
  std::vector<BoxAnswer> answers;
  const char* lastBox;  // empty: no box after the answered ones
};

class LibraryClearingRefusal : public LibraryClearing, public ::testing::WithParamInterface<Refusal> {};

TEST_P(LibraryClearingRefusal, LeavesTheTablesUnchanged) {
  const Refusal& c = GetParam();
  Start(c.createFolder, c.settingsTable);
  LayFolders();
  LayWorkspaces({{2000, "Clients", "100", kMainLib}});
  AddLink(kMainLib, 9, 0, 901, QStringLiteral("Stray"), 0, QStringLiteral("Y"));
  const QStringList before = Snapshot();
  for (BoxAnswer answer : c.answers) dialogs.Expect(answer);
  EXPECT_FALSE(ClearLibraryFolders(state, Services()));
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(editorUnloads, 0);
  if (*c.lastBox) {
    EXPECT_EQ(dialogs.boxes.back().text, QString::fromLatin1(c.lastBox));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, LibraryClearingRefusal,
    ::testing::Values(
        Refusal{"FirstQuestionDeclined", true, true, {BoxAnswer::No}, ""},
        Refusal{"NoFolderRights",
                false,
                true,
                {BoxAnswer::Yes, BoxAnswer::Ok},
                "Error: DMADMIN does not have rights to manage folders in library MAINLIB"},
        Refusal{
            "NoSettingsTable",
            true,
            false,
            {BoxAnswer::Yes, BoxAnswer::Ok},
            "You must create the TREL_SETTINGS table in library MAINLIB before you can clear folders in that "
            "library."},
        Refusal{"LastChanceDeclined",
                true,
                true,
                {BoxAnswer::Yes, BoxAnswer::No, BoxAnswer::Ok},
                "Wise choice!"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST_F(LibraryClearing, RefusedDeletesFallBackToSqlAndFailedSavesKeepTheFolder) {
  Start();
  AddFolder(kMainLib, 200, QStringLiteral("Kept"), QStringLiteral("AMBRELLIS KEPT"));
  AddFolder(kMainLib, 100, QStringLiteral("Gone"), QStringLiteral("AMBRELLIS GONE"));
  AddDocument(kMainLib, 901, QStringLiteral("Memo"));
  AddLink(kMainLib, 1, 200, 901, QStringLiteral("Memo"), 0, QStringLiteral("Y"));
  AddLink(kMainLib, 2, 100, 901, QStringLiteral("Memo"), 0, QStringLiteral("Y"));
  const int mainInDoc = RemoteId(kDocLib, kMainLib);
  AddDocument(kDocLib, 950, QStringLiteral("Brief"));
  AddLink(kDocLib, 21, 200, 950, QStringLiteral("Brief"), 0, QStringLiteral("Y"), mainInDoc);
  AddLink(kDocLib, 22, 100, 950, QStringLiteral("Brief"), 0, QStringLiteral("Y"), mainInDoc);
  LayWorkspaces({{2000, "Kept", "200", kMainLib}, {2100, "Gone", "100", kMainLib}});
  Hooks().FailNextSave(4711, QStringLiteral("save refused"));    // folder 200, handled first
  Hooks().FailNextDelete(77, QStringLiteral("delete refused"));  // folder 100
  for (BoxAnswer answer : {BoxAnswer::Yes, BoxAnswer::Yes, BoxAnswer::Ok}) dialogs.Expect(answer);
  EXPECT_TRUE(ClearLibraryFolders(state, Services()));

  EXPECT_EQ(Numbers(QStringLiteral("SELECT DOCNUMBER FROM DOCSADM.PROFILE ORDER BY DOCNUMBER")),
            (QStringList{"200", "901"}));
  EXPECT_EQ(Numbers(QStringLiteral("SELECT DOCNUMBER FROM DOCSADM.FOLDER ORDER BY DOCNUMBER")),
            (QStringList{"200"}));
  EXPECT_TRUE(Logged(QStringLiteral("Error: (4711) - save refused")));
  EXPECT_TRUE(Logged(QStringLiteral("Error #77 - delete refused: cannot delete profiled item  #100")));
  EXPECT_TRUE(dialogs.boxes.back().text.contains(QStringLiteral("A total of 1 row(s)")));
  // The folder that stayed keeps its links and workspace items elsewhere.
  EXPECT_EQ(LinksIn(kDocLib), (QStringList{"21"}));
  ExpectWorkspaceItemsGone({2100});
}

// A clear killed in its SQL removal of a folder the platform would not delete, just after the
// profile went: the check names the FOLDER row left without it, its removal under way, and the next
// clear removes the row.
TEST_F(LibraryClearing, AKillAfterAFallbackRemovalsProfileIsFinishedByTheNextClear) {
  Start();
  AddFolder(kMainLib, 100, QStringLiteral("Gone"), QStringLiteral("AMBRELLIS GONE"));
  Hooks().FailNextDelete(77, QStringLiteral("delete refused"));
  bool killed = false;
  Hooks().BeforeStatement(QStringLiteral("SELECT COUNT\\(\\*\\) FROM .*PROFILE WHERE DOCNUMBER = 100"), [&] {
    killed = true;
    Hooks().StopAtStatementNumber(Hooks().StatementsSent() + 1);
  });
  for (BoxAnswer answer : {BoxAnswer::Yes, BoxAnswer::Yes, BoxAnswer::Ok}) dialogs.Expect(answer);
  ClearLibraryFolders(state, Services());
  Hooks().StopAtStatementNumber(1 << 30);
  Hooks().ClearStatementActions();
  ASSERT_TRUE(killed);
  EXPECT_EQ(dmsim::CheckLibrary(*sim->Session(), kMainLib),
            QStringList{QStringLiteral("FOLDER row of 100 has no profile: its removal is under way")});

  for (BoxAnswer answer : {BoxAnswer::Yes, BoxAnswer::Yes, BoxAnswer::Ok}) dialogs.Expect(answer);
  EXPECT_TRUE(ClearLibraryFolders(state, Services()));
  EXPECT_EQ(Numbers(QStringLiteral("SELECT DOCNUMBER FROM DOCSADM.FOLDER ORDER BY DOCNUMBER")),
            QStringList());
  EXPECT_EQ(dmsim::CheckLibrary(*sim->Session(), kMainLib), QStringList());
}

// The platform will not delete sub-folder 120 of the public root 100 and the clear removes it by
// SQL: before every statement of the clear, each folder of the rule is still reached by a link or a
// root entry, or its removal is marked as under way, and the clear ends with none left.
TEST_F(LibraryClearing, AFolderRemovedBySqlIsNeverLeftReachedByNothing) {
  Start();
  LayPublicRoot();
  AddDocument(kMainLib, 901, QStringLiteral("Memo"));
  AddLink(kMainLib, 1, 100, 120, QStringLiteral("Smith"), 0, QStringLiteral("Y"), 0, 0, QStringLiteral("F"));
  AddLink(kMainLib, 2, 120, 901, QStringLiteral("Memo"), 0, QStringLiteral("Y"));
  Hooks().FailNextDelete(77, QStringLiteral("delete refused"));
  QStringList unreached;
  WatchForUnreachedFolders(unreached);
  for (BoxAnswer answer : {BoxAnswer::Yes, BoxAnswer::Yes, BoxAnswer::Ok}) dialogs.Expect(answer);
  EXPECT_TRUE(ClearLibraryFolders(state, Services()));
  Hooks().ClearStatementActions();

  EXPECT_TRUE(Logged(QStringLiteral("Error #77 - delete refused: cannot delete profiled item  #120")));
  EXPECT_EQ(unreached, QStringList());
  EXPECT_EQ(Numbers(QStringLiteral("SELECT DOCNUMBER FROM DOCSADM.FOLDER ORDER BY DOCNUMBER")),
            QStringList());
  EXPECT_EQ(dmsim::CheckLibrary(*sim->Session(), kMainLib), QStringList());
}

// The public root 100 of rule CLIENTS holds 120, which holds 140 and a document; 140, as a hand edit
// or another program leaves it, holds 100 as the last of its items: a loop that the deepest-first
// removal could never start. The clear cuts it where the root leads in, clears the library, and no
// folder is reached by nothing at any statement of it.
TEST_F(LibraryClearing, ALoopOfLinksIsCutAndTheLibraryCleared) {
  Start();
  LayPublicRoot();
  AddFolder(kMainLib, 140, QStringLiteral("Contract"), QStringLiteral("AMBRELLIS CLIENTS"));
  AddDocument(kMainLib, 901, QStringLiteral("Memo"));
  AddLink(kMainLib, 1, 100, 120, QStringLiteral("Smith"), 0, QStringLiteral("Y"), 0, 0, QStringLiteral("F"));
  AddLink(kMainLib, 2, 120, 140, QStringLiteral("Contract"), 3, QStringLiteral("Y"), 0, 0,
          QStringLiteral("F"));
  AddLink(kMainLib, 3, 120, 901, QStringLiteral("Memo"), 0, QStringLiteral("N"));
  AddLink(kMainLib, 4, 140, 100, QStringLiteral("Clients"), 0, QStringLiteral("Y"), 0, 0,
          QStringLiteral("F"));
  ASSERT_EQ(
      dmsim::CheckLibrary(*sim->Session(), kMainLib),
      QStringList{QStringLiteral("a loop of links: folder 100 holds 120, 120 holds 140, 140 holds 100")});
  QStringList unreached;
  WatchForUnreachedFolders(unreached);
  for (BoxAnswer answer : {BoxAnswer::Yes, BoxAnswer::Yes, BoxAnswer::Ok}) dialogs.Expect(answer);
  EXPECT_TRUE(ClearLibraryFolders(state, Services()));
  Hooks().ClearStatementActions();

  ASSERT_EQ(dialogs.boxes.size(), 3u);
  EXPECT_TRUE(dialogs.boxes[2].text.startsWith(QStringLiteral(
      "Library MAINLIB folder information has been cleared. A total of 3 row(s) were removed or updated. ")))
      << dialogs.boxes[2].text.toStdString();
  EXPECT_TRUE(
      Logged(QStringLiteral("Folders #100, #120, #140 in library MAINLIB held one another in a loop of "
                            "links: the link to folder #100 in folder #140 was removed")));
  EXPECT_EQ(unreached, QStringList());
  EXPECT_EQ(Numbers(QStringLiteral("SELECT DOCNUMBER FROM DOCSADM.PROFILE ORDER BY DOCNUMBER")),
            QStringList{QStringLiteral("901")});
  EXPECT_EQ(dmsim::CheckLibrary(*sim->Session(), kMainLib), QStringList());
}

// A statement of the clear fails: the closing box does not report the library cleared, and counts
// the error.
class FailedClearingStatement : public LibraryClearing, public ::testing::WithParamInterface<const char*> {};

TEST_P(FailedClearingStatement, IsCountedAsAnError) {
  Start();
  LayFolders();
  Hooks().FailStatement(QLatin1String(GetParam()), 1205, QStringLiteral("deadlock victim"));
  for (BoxAnswer answer : {BoxAnswer::Yes, BoxAnswer::Yes, BoxAnswer::Yes, BoxAnswer::Ok})
    dialogs.Expect(answer);

  EXPECT_TRUE(ClearLibraryFolders(state, Services()));

  const QString box = dialogs.boxes.back().text;
  EXPECT_TRUE(box.startsWith(
      QLatin1String("Library MAINLIB folder information was not cleared completely: there were 1 error(s).")))
      << box.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Statements, FailedClearingStatement,
    ::testing::Values("^DELETE FROM DOCSADM\\.FOLDER_ITEM WHERE \\(PARENT IS NULL",
                      "^SELECT DOCNUMBER FROM DOCSADM\\.FOLDER WHERE UPPER\\(PATH\\) LIKE 'AMBRELLIS%' ORDER",
                      "^DELETE FROM DOCSADM\\.FOLDER_ITEM WHERE PARENT = "));

struct ClientCase {
  const char* name;
  const char* client;
  BoxAnswer migration;  // the answer to the migration question
  QStringList mainLinks;
  QStringList globalLinks;
};

class ClientLibraryClearing : public LibraryClearing, public ::testing::WithParamInterface<ClientCase> {};

// The client keeps its system folders in the global library AMBRELLIS: folder 700, migration folder
// 710 and a folder of its own, 720. MAINLIB's documents are filed there (links 31, 32 in MAINLIB,
// 41 to 43 in AMBRELLIS) and in MAINLIB's own folder 130 (34); DOCLIB's document in 700 (44).
TEST_P(ClientLibraryClearing, RemovesTheLinksIntoTheGlobalLibraryAsAnswered) {
  const ClientCase& c = GetParam();
  Start(true, true, {kGlobalLib});
  state.Program.ClientName = QLatin1String(c.client);
  AddFolder(kMainLib, 100, QStringLiteral("Clients"), QStringLiteral("AMBRELLIS CLIENTS"));
  AddFolder(kMainLib, 110, QStringLiteral("Old"), QStringLiteral("AMBRELLIS MIGRATION OLD"));
  AddFolder(kMainLib, 130, QStringLiteral("Mine"));
  AddDocument(kMainLib, 901, QStringLiteral("Memo"));
  AddDocument(kMainLib, 902, QStringLiteral("Letter"));
  AddFolder(kGlobalLib, 700, QStringLiteral("Clients"), QStringLiteral("AMBRELLIS CLIENTS"));
  AddFolder(kGlobalLib, 710, QStringLiteral("Old"), QStringLiteral("AMBRELLIS MIGRATION OLD"));
  AddFolder(kGlobalLib, 720, QStringLiteral("Shared"));
  const int globalInMain = RemoteId(kMainLib, kGlobalLib);
  AddLink(kMainLib, 31, 700, 901, QStringLiteral("Memo"), 0, QStringLiteral("Y"), globalInMain);
  AddLink(kMainLib, 32, 710, 902, QStringLiteral("Letter"), 0, QStringLiteral("Y"), globalInMain);
  AddLink(kMainLib, 34, 130, 901, QStringLiteral("Memo"), 0, QStringLiteral("Y"));
  const int mainInGlobal = RemoteId(kGlobalLib, kMainLib);
  AddLink(kGlobalLib, 41, 700, 901, QStringLiteral("Memo"), 0, QStringLiteral("Y"), 0, mainInGlobal);
  AddLink(kGlobalLib, 42, 710, 902, QStringLiteral("Letter"), 0, QStringLiteral("Y"), 0, mainInGlobal);
  AddLink(kGlobalLib, 43, 720, 901, QStringLiteral("Memo"), 0, QStringLiteral("Y"), 0, mainInGlobal);
  AddLink(kGlobalLib, 44, 700, 950, QStringLiteral("Brief"), 0, QStringLiteral("Y"), 0,
          RemoteId(kGlobalLib, kDocLib));
  for (BoxAnswer answer : {BoxAnswer::Yes, BoxAnswer::Yes, c.migration, BoxAnswer::Ok})
    dialogs.Expect(answer);
  EXPECT_TRUE(ClearLibraryFolders(state, Services()));

  EXPECT_EQ(LinksIn(kMainLib), c.mainLinks);
  EXPECT_EQ(LinksIn(kGlobalLib), c.globalLinks);
  EXPECT_EQ(ConnectedLibraryName(), kMainLib);
}

INSTANTIATE_TEST_SUITE_P(
    Clients, ClientLibraryClearing,
    ::testing::Values(
        ClientCase{"ClearsMigrationFolders", "Vardo Legal", BoxAnswer::Yes, {"34"}, {"43", "44"}},
        ClientCase{"KeepsMigrationFolders", "lawvardo", BoxAnswer::No, {"32", "34"}, {"42", "43", "44"}},
        ClientCase{"OtherClient", "Pendraw", BoxAnswer::Yes, {"31", "32", "34"}, {"41", "42", "43", "44"}}),
    [](const ::testing::TestParamInfo<ClientCase>& info) { return std::string(info.param.name); });

TEST_F(LibraryClearing, ACancelFinishesTheFolderInHandAndKeepsTheRest) {
  Start();
  // Handled from the highest number down: 140, 120, then 100.
  LayNumberedFolders();
  const int mainInDoc = RemoteId(kDocLib, kMainLib);
  AddDocument(kDocLib, 950, QStringLiteral("Brief"));
  AddLink(kDocLib, 21, 140, 950, QStringLiteral("Brief"), 0, QStringLiteral("Y"), mainInDoc);
  AddLink(kDocLib, 22, 100, 950, QStringLiteral("Brief"), 0, QStringLiteral("Y"), mainInDoc);
  LayWorkspaces({{2000, "F140", "140", kMainLib}, {2100, "F100", "100", kMainLib}});
  // Esc while folder 120 is opened.
  ui.onPump = [this] {
    if (ui.status.startsWith(QStringLiteral("Opening folder object #120"))) state.Run.CancelFlag = true;
  };
  for (BoxAnswer answer : {BoxAnswer::Yes, BoxAnswer::Yes, BoxAnswer::Ok}) dialogs.Expect(answer);
  EXPECT_TRUE(ClearLibraryFolders(state, Services()));

  // 120 was finished and 100 stays; the SQL pre-clean had emptied every system folder before.
  EXPECT_EQ(Numbers(QStringLiteral("SELECT DOCNUMBER FROM DOCSADM.FOLDER ORDER BY DOCNUMBER")),
            (QStringList{"100"}));
  EXPECT_EQ(Numbers(QStringLiteral("SELECT DOCNUMBER FROM DOCSADM.PROFILE ORDER BY DOCNUMBER")),
            (QStringList{"100", "900", "920", "940"}));
  EXPECT_EQ(LinksIn(kMainLib), QStringList());
  // The removed folders' links and workspace items elsewhere went; those of the folder kept stayed.
  EXPECT_EQ(LinksIn(kDocLib), (QStringList{"22"}));
  ExpectWorkspaceItemsGone({2000});
  EXPECT_TRUE(dialogs.boxes.back().text.startsWith(
      QStringLiteral("Library MAINLIB folder information was not cleared completely: the clear was stopped "
                     "with 1 folder(s) left. A total of 2 row(s) were removed or updated. Run this command "
                     "again to finish. ")))
      << dialogs.boxes.back().text.toStdString();
  EXPECT_EQ(dialogs.boxes.back().icon, BoxIcon::Exclamation);
  EXPECT_FALSE(state.Run.RunFlag);
  EXPECT_FALSE(state.Run.CancelFlag);
  EXPECT_EQ(editorUnloads, 1);
}

// A filing beside the clear makes folder 160 in folder 100 after the clear listed its folders, and
// files a document there: taking 100 apart unlinks 160, and the clear removes it as well rather than
// leave a system folder nothing leads to.
TEST_F(LibraryClearing, AFolderMadeInAListedFolderMeanwhileGoesWithIt) {
  Start();
  LayFolders();
  bool made = false;
  ui.onPump = [&] {
    if (made || !ui.status.startsWith(QStringLiteral("Opening folder object #120"))) return;
    made = true;
    AddFolder(kMainLib, 160, QStringLiteral("Jones"), QStringLiteral("AMBRELLIS CLIENTS"));
    AddDocument(kMainLib, 960, QStringLiteral("Deed"));
    // The pre-clean emptied folder 100: 160 is its only item.
    AddLink(kMainLib, 16, 100, 160, QStringLiteral("Jones"), 0, QStringLiteral("Y"), 0, 0,
            QStringLiteral("F"));
    AddLink(kMainLib, 17, 160, 960, QStringLiteral("Deed"), 0, QStringLiteral("Y"));
  };
  for (BoxAnswer answer : {BoxAnswer::Yes, BoxAnswer::Yes, BoxAnswer::No, BoxAnswer::Ok})
    dialogs.Expect(answer);
  EXPECT_TRUE(ClearLibraryFolders(state, Services()));

  ASSERT_TRUE(made);
  EXPECT_EQ(Numbers(QStringLiteral("SELECT DOCNUMBER FROM DOCSADM.FOLDER ORDER BY DOCNUMBER")),
            (QStringList{"110", "130"}));
  EXPECT_EQ(Numbers(QStringLiteral("SELECT SYSTEM_ID FROM DOCSADM.FOLDER_ITEM ORDER BY SYSTEM_ID")),
            (QStringList{"3", "4"}));
  EXPECT_TRUE(dialogs.boxes.back().text.startsWith(QStringLiteral(
      "Library MAINLIB folder information has been cleared. A total of 3 row(s) were removed or updated. ")))
      << dialogs.boxes.back().text.toStdString();
  for (const QString& library : {kMainLib, kDocLib})
    EXPECT_EQ(dmsim::CheckLibrary(*sim->Session(), library), QStringList()) << library.toStdString();
}

// A filing that makes a folder each time the clear opens one outlasts the clear's passes: the folder
// made last is named as left, the box counts it, and the next clear removes it.
TEST_F(LibraryClearing, FoldersMadeFasterThanTheyGoAreNamedAsLeft) {
  Start();
  LayFolders();
  int next = 200;
  ui.onPump = [&] {
    if (!ui.status.startsWith(QStringLiteral("Opening folder object #"))) return;
    if (ui.status.startsWith(QStringLiteral("Opening folder object #%1 ").arg(next - 1)) || next == 200) {
      AddFolder(kMainLib, next, QStringLiteral("New %1").arg(next), QStringLiteral("AMBRELLIS CLIENTS"));
      ++next;
    }
  };
  for (BoxAnswer answer : {BoxAnswer::Yes, BoxAnswer::Yes, BoxAnswer::No, BoxAnswer::Ok})
    dialogs.Expect(answer);
  EXPECT_TRUE(ClearLibraryFolders(state, Services()));
  ui.onPump = nullptr;

  const QString last = QString::number(next - 1);
  EXPECT_EQ(Numbers(QStringLiteral("SELECT DOCNUMBER FROM DOCSADM.FOLDER ORDER BY DOCNUMBER")),
            (QStringList{"110", "130", last}));
  EXPECT_TRUE(Logged(QStringLiteral("Error: 1 folder(s) made in library MAINLIB while the folders were "
                                    "removed were left: #") +
                     last));
  EXPECT_TRUE(dialogs.boxes.back().text.startsWith(QStringLiteral(
      "Library MAINLIB folder information was not cleared completely: there were 1 error(s).")))
      << dialogs.boxes.back().text.toStdString();

  for (BoxAnswer answer : {BoxAnswer::Yes, BoxAnswer::Yes, BoxAnswer::No, BoxAnswer::Ok})
    dialogs.Expect(answer);
  EXPECT_TRUE(ClearLibraryFolders(state, Services()));
  EXPECT_EQ(Numbers(QStringLiteral("SELECT DOCNUMBER FROM DOCSADM.FOLDER ORDER BY DOCNUMBER")),
            (QStringList{"110", "130"}));
}

TEST_F(LibraryClearing, LinksToClearedFoldersLeaveTheOtherLibrarysChainsWhole) {
  Start();
  LayFolders();
  // DOCLIB's folder 500 files MAINLIB's folder 120 between two documents of its own.
  LayFolder120AfterAlpha(25);
  AddLink(kDocLib, 25, 500, 952, QStringLiteral("Zeta"), 0, QStringLiteral("N"));
  for (BoxAnswer answer : {BoxAnswer::Yes, BoxAnswer::Yes, BoxAnswer::No, BoxAnswer::Ok})
    dialogs.Expect(answer);

  EXPECT_TRUE(ClearLibraryFolders(state, Services()));

  EXPECT_EQ(Chain(kDocLib, 500), (QStringList{"Alpha", "Zeta"}));
}

// A second workstation files DOCLIB's document "Zeta" into DOCLIB's folder 500 just as the clear
// takes MAINLIB's folder 120, the last item there, out of that folder's chain: the clear holds the
// chain, so the filing waits for a later pass instead of appending to the row that goes.
TEST_F(LibraryClearing, AFilingIntoAFolderThatLosesAClearedFolderKeepsItsChainWhole) {
  Start();
  LayFolders();
  LayFolder120AfterAlpha(0);
  SecondStation other(dir.path());
  ASSERT_NO_FATAL_FAILURE(StartStationOnDocLib(other));
  other.state.Clock = RacingClock();
  // Just before the clear writes on what it read of row 23's place.
  bool raced = false;
  bool filed = true;
  Hooks().BeforeStatement(QStringLiteral("^UPDATE .*FOLDER_ITEM SET .* WHEN SYSTEM_ID = 23 "), [&] {
    raced = true;
    filed = AddFolderItem(other.state, 952, 500, QStringLiteral("P"), 0, kDocLib, kDocLib);
  });
  for (BoxAnswer answer : {BoxAnswer::Yes, BoxAnswer::Yes, BoxAnswer::No, BoxAnswer::Ok})
    dialogs.Expect(answer);

  EXPECT_TRUE(ClearLibraryFolders(state, Services()));

  ASSERT_TRUE(raced);
  EXPECT_FALSE(filed);
  EXPECT_EQ(Chain(kDocLib, 500), (QStringList{"Alpha"}));
  EXPECT_EQ(dmsim::CheckLibrary(*sim->Session(), kDocLib), QStringList());
}

// After its folder loop the clear takes away the links that still file a removed folder elsewhere
// (filed there meanwhile): a folder whose chain another workstation holds keeps such a link, its
// chain whole, for the next run; once the chain is free the link goes.
TEST_F(LibraryClearing, ALeftLinkInAChainHeldElsewhereStaysForTheNextRun) {
  Start();
  LayFolders();
  LayFolder120AfterAlpha(25);
  AddLink(kDocLib, 25, 500, 952, QStringLiteral("Zeta"), 0, QStringLiteral("N"));
  SecondStation other(dir.path());
  ASSERT_NO_FATAL_FAILURE(StartStationOnDocLib(other));
  FolderChainLock held(other.state, 500, kDocLib);
  ASSERT_EQ(held.Take(), FolderLockOutcome::Held);
  LibraryClearRun run;
  run.ClearedLibrary = kMainLib;
  run.Folders.push_back({120, kMainLib, QStringLiteral("Smith"), true});
  state.Clock = RacingClock();

  RemoveClearedFolderLinks(state, run);
  EXPECT_EQ(Chain(kDocLib, 500), (QStringList{"Alpha", "Smith", "Zeta"}));
  EXPECT_TRUE(
      Logged(QStringLiteral("Warning: WS2 is still changing the items of folder #500 in library DOCLIB - "
                            "its links are left as they are")));

  held.Release();
  state.Clock = nullptr;
  RemoveClearedFolderLinks(state, run);
  EXPECT_EQ(Chain(kDocLib, 500), (QStringList{"Alpha", "Zeta"}));
  EXPECT_EQ(dmsim::CheckLibrary(*sim->Session(), kDocLib), QStringList());
}

// A folder the clear must keep is counted as its own error: the closing box asks for another run, and
// the next clear, with nothing in its way, removes it. Its parent stays with it, still leading to it.
enum class KeptBy { ChainHeldElsewhere, OwnChainHeldElsewhere, WorkspaceItemRefused, RightsUnreadable };

struct KeptCase {
  const char* name;
  KeptBy keptBy;
  const char* logged;  // the line that says why the folder stayed
};

void PrintTo(const KeptCase& c, std::ostream* os) {
  *os << c.name;
}

class KeptFolderClearing : public LibraryClearing, public ::testing::WithParamInterface<KeptCase> {};

TEST_P(KeptFolderClearing, IsAnErrorAndTheNextClearRemovesIt) {
  const KeptBy keptBy = GetParam().keptBy;
  Start();
  LayFolders();
  LayFolder120AfterAlpha(0);
  LayWorkspaces({{2100, "Smith", "120", kMainLib}});
  SecondStation other(dir.path());
  ASSERT_NO_FATAL_FAILURE(StartStationOnDocLib(other));
  FolderChainLock held(other.state, 500, kDocLib);
  FolderChainLock ownHeld(other.state, 120, kMainLib);
  switch (keptBy) {
    case KeptBy::ChainHeldElsewhere:
      ASSERT_EQ(held.Take(), FolderLockOutcome::Held);
      state.Clock = RacingClock();
      break;
    case KeptBy::OwnChainHeldElsewhere:
      MakeFolderLockTable(state);
      ASSERT_TRUE(ConnectLibrary(other.state, kMainLib));
      ASSERT_EQ(ownHeld.Take(), FolderLockOutcome::Held);
      state.Clock = RacingClock();
      break;
    case KeptBy::WorkspaceItemRefused:
      Hooks().FailStatement(QStringLiteral("^DELETE FROM .*REGISTRY"), 1205,
                            QStringLiteral("chosen as the deadlock victim"));
      break;
    case KeptBy::RightsUnreadable:
      Exec(kMainLib,
           QStringLiteral(
               "INSERT INTO DOCSADM.SECURITY (THING, PERSONORGROUP, ACCESSRIGHTS) VALUES (120, 0, 255)"));
      Hooks().ThrowOnRightsRead();
      break;
  }
  for (BoxAnswer answer : {BoxAnswer::Yes, BoxAnswer::Yes, BoxAnswer::No, BoxAnswer::Ok})
    dialogs.Expect(answer);
  EXPECT_TRUE(ClearLibraryFolders(state, Services()));
  EXPECT_EQ(Numbers(QStringLiteral("SELECT DOCNUMBER FROM DOCSADM.FOLDER ORDER BY DOCNUMBER")),
            (QStringList{"100", "110", "120", "130"}));
  EXPECT_EQ(Numbers(QStringLiteral("SELECT PARENT FROM DOCSADM.FOLDER_ITEM WHERE DOCNUMBER = 120")),
            (QStringList{"100"}));
  EXPECT_TRUE(Logged(QString::fromLatin1(GetParam().logged)));
  EXPECT_TRUE(Logged(QStringLiteral(
      "Error: Folder #100 in library MAINLIB still holds folder(s) #120 - the folder was kept")));
  // The kept folder is the error counted, not a failed statement on its way.
  EXPECT_FALSE(LogText().contains(QLatin1String("statement(s) failed while folder #120")));
  EXPECT_TRUE(dialogs.boxes.back().text.startsWith(QStringLiteral(
      "Library MAINLIB folder information was not cleared completely: there were 1 error(s).")))
      << dialogs.boxes.back().text.toStdString();

  if (keptBy == KeptBy::ChainHeldElsewhere) held.Release();
  if (keptBy == KeptBy::OwnChainHeldElsewhere) ownHeld.Release();
  state.Clock = nullptr;
  for (BoxAnswer answer : {BoxAnswer::Yes, BoxAnswer::Yes, BoxAnswer::No, BoxAnswer::Ok})
    dialogs.Expect(answer);
  EXPECT_TRUE(ClearLibraryFolders(state, Services()));
  EXPECT_EQ(Numbers(QStringLiteral("SELECT DOCNUMBER FROM DOCSADM.FOLDER ORDER BY DOCNUMBER")),
            (QStringList{"110", "130"}));
  EXPECT_TRUE(dialogs.boxes.back().text.startsWith(
      QStringLiteral("Library MAINLIB folder information has been cleared.")))
      << dialogs.boxes.back().text.toStdString();
  EXPECT_EQ(Chain(kDocLib, 500), (QStringList{"Alpha"}));
  for (const QString& library : {kMainLib, kDocLib})
    EXPECT_EQ(dmsim::CheckLibrary(*sim->Session(), library), QStringList()) << library.toStdString();
}

// Where the folder's links stay: the chain of DOCLIB's folder that files it, held by another
// station, or a workspace item that opens it, whose removal the database refuses; or the folder's
// own chain is held by another station filing into it; or the platform fails while it reads the
// user's rights to the folder.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeptFolderClearing,
    ::testing::Values(
        KeptCase{
            "ChainHeldElsewhere", KeptBy::ChainHeldElsewhere,
            "Error: Not every link to folder #120 in library MAINLIB could be removed - the folder was kept"},
        KeptCase{
            "OwnChainHeldElsewhere", KeptBy::OwnChainHeldElsewhere,
            "Error: Folder #120 in library MAINLIB could not be held for its removal - the folder was kept"},
        KeptCase{
            "WorkspaceItemRefused", KeptBy::WorkspaceItemRefused,
            "Error: Not every link to folder #120 in library MAINLIB could be removed - the folder was kept"},
        KeptCase{
            "RightsUnreadable", KeptBy::RightsUnreadable,
            "Error: The rights to folder #120 in library MAINLIB could not be read - the folder was kept"}),
    [](const ::testing::TestParamInfo<KeptCase>& info) { return std::string(info.param.name); });

// A clear stopped in its folder loop, by Esc or by the database going away, and run again: neither
// run leaves a link or workspace item pointing at a removed folder, and every chain is whole.
struct StopCase {
  const char* name;
  bool lose;  // every later statement and DM save or delete fails, as a killed run writes nothing more
};

void PrintTo(const StopCase& c, std::ostream* os) {
  *os << c.name;
}

class StoppedClearing : public LibraryClearing, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StoppedClearing, ASecondRunFinishesTheJob) {
  Start();
  LayNumberedFolders();
  const int mainInDoc = RemoteId(kDocLib, kMainLib);
  AddFolder(kDocLib, 500, QStringLiteral("Theirs"));
  AddDocument(kDocLib, 951, QStringLiteral("Alpha"));
  AddLink(kDocLib, 31, 500, 140, QStringLiteral("F140"), 32, QStringLiteral("Y"), 0, mainInDoc,
          QStringLiteral("F"));
  AddLink(kDocLib, 32, 500, 951, QStringLiteral("Alpha"), 33, QStringLiteral("N"));
  AddLink(kDocLib, 33, 500, 100, QStringLiteral("F100"), 0, QStringLiteral("N"), 0, mainInDoc,
          QStringLiteral("F"));
  LayWorkspaces(
      {{2000, "F140", "140", kMainLib}, {2100, "F120", "120", kMainLib}, {2200, "F100", "100", kMainLib}});
  const bool lose = GetParam().lose;
  ui.onPump = [&] {
    if (!ui.status.startsWith(QStringLiteral("Opening folder object #120"))) return;
    if (!lose) {
      state.Run.CancelFlag = true;
      return;
    }
    Hooks().FailStatement(QStringLiteral("."), 10054, QStringLiteral("Communication link failure"), 1 << 30);
    Hooks().FailNextSave(10054, QStringLiteral("Communication link failure"), 1 << 30);
    Hooks().FailNextDelete(10054, QStringLiteral("Communication link failure"), 1 << 30);
  };
  for (BoxAnswer answer : {BoxAnswer::Yes, BoxAnswer::Yes, BoxAnswer::Ok}) dialogs.Expect(answer);
  ClearLibraryFolders(state, Services());
  ui.onPump = nullptr;
  Hooks().ClearStatementFaults();
  // Stopped, the clear has left no link to the folder it removed.
  for (const QString& library : {kMainLib, kDocLib})
    EXPECT_EQ(dmsim::CheckLibrary(*sim->Session(), library), QStringList()) << library.toStdString();
  Hooks().FailNextSave(0, QString(), 0);
  Hooks().FailNextDelete(0, QString(), 0);

  for (BoxAnswer answer : {BoxAnswer::Yes, BoxAnswer::Yes, BoxAnswer::Ok}) dialogs.Expect(answer);
  EXPECT_TRUE(ClearLibraryFolders(state, Services()));

  EXPECT_EQ(Numbers(QStringLiteral("SELECT DOCNUMBER FROM DOCSADM.FOLDER ORDER BY DOCNUMBER")),
            QStringList());
  for (const QString& library : {kMainLib, kDocLib}) {
    EXPECT_EQ(DanglingItems(library), QStringList()) << library.toStdString();
    EXPECT_EQ(BrokenChains(library), QStringList()) << library.toStdString();
  }
  EXPECT_EQ(Chain(kDocLib, 500), QStringList{"Alpha"});
}

INSTANTIATE_TEST_SUITE_P(Cases, StoppedClearing,
                         ::testing::Values(StopCase{"Esc", false}, StopCase{"DatabaseGone", true}),
                         [](const ::testing::TestParamInfo<StopCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace amb::test
