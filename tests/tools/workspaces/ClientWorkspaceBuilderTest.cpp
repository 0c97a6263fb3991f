// The client workspace builder on registry workspaces kept in each of the three ways: users get
// one workspace of the name and no more, lost properties come back, the marker row keeps a second
// computer out, and lost items are rebuilt from folders and matters.
#include <QDate>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include "RegistryFixture.h"
#include "common/SettingsStore.h"
#include "common/library/QueueItem.h"
#include "platform/host/StationClaim.h"
#include "tools/workspaces/ClientWorkspaceBuilder.h"
#include "tools/workspaces/UnattachedMatterFolders.h"

namespace amb::test {
namespace {

constexpr int kMjones = 22;
constexpr int kTbrown = 23;
constexpr int kAlee = 24;
const QString kMyMatters = QStringLiteral("My Matters");

class ClientWorkspaceBuilder : public RegistryModeTest<> {
 protected:
  void SetUp() override {
    RegistryModeTest::SetUp();
    Prepare();
  }

  // The queue table in both libraries, the client, MAINLIB as every chosen library, and TBROWN
  // barred from logging in.
  void Prepare() {
    for (const QString& library : {kMainLib, kDocLib})
      Exec(library, QStringLiteral("CREATE TABLE DOCSADM.NEEDS_FOLDERING (LOCKED_BY VARCHAR(32) NULL, "
                                   "TABLE_NAME VARCHAR(32) NULL, SID INT NULL, STATUS INT NULL)"));
    state.Program.ClientName = QStringLiteral("MORVEL KESTRIN");
    state.Program.MachineName = QStringLiteral("WS1");
    sim->Session()->LibraryChooser = [](const QStringList&) { return kMainLib; };
    Exec(kMainLib,
         QStringLiteral("UPDATE DOCSADM.PEOPLE SET ALLOW_LOGIN = 'N' WHERE SYSTEM_ID = %1").arg(kTbrown));
  }

  // One run on MAINLIB with the workspace "My Matters" and MAINLIB as the folder library.
  void Run() {
    dialogs.ExpectText(kMyMatters);
    dialogs.ExpectText(kMainLib);
    dialogs.Expect(BoxAnswer::Ok);
    MorvelWSCleanup(state);
  }
  // A run in which the statements matching `pattern` are refused or, with `stop`, the first of them
  // and every statement after it fails as on a lost link; the closing box it ends with.
  QString RunFailing(const QString& pattern, bool stop) {
    dialogs.boxes.clear();
    if (stop)
      Hooks().BeforeStatement(pattern, [this] {
        Hooks().FailStatement(QStringLiteral("."), 10054, QStringLiteral("Communication link failure"),
                              1 << 30);
      });
    else
      Hooks().FailStatement(pattern, 1234, QStringLiteral("refused"));
    Run();
    Hooks().ClearStatementFaults();
    return dialogs.boxes.back().text;
  }

  // The properties of a user's workspaces that hang under the user's control records, as
  // "NAME=DATA", sorted; the date reads "today".
  QStringList WorkspaceProperties(int user) {
    QStringList rows;
    for (const auto& row :
         Query(kMainLib, QStringLiteral("SELECT P.NAME, P.DATA FROM DOCSADM.REGISTRY C, DOCSADM.REGISTRY "
                                        "W, DOCSADM.REGISTRY P "
                                        "WHERE C.ENTITYSCOPE = 'USER' AND C.NAME = 'WORKSPACES' "
                                        "AND C.ENTITYID = %1 AND W.ENTITYID = C.SYSTEM_ID "
                                        "AND P.ENTITYID = W.SYSTEM_ID AND P.NAME NOT LIKE 'WM%'")
                             .arg(user))
             .Values) {
      const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
      rows << row[0] + u'=' + (row[1] == today ? QStringLiteral("today") : row[1]);
    }
    rows.sort();
    return rows;
  }
  QString Markers(const QString& library) {
    return Scalar(library, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.NEEDS_FOLDERING WHERE SID = -99999"));
  }
  // JSMITH's workspace "My Matters": control record 1000, node 1100.
  void JsmithWorkspace() { Workspace(kMainLib, 1000, 1100, kMyMatters); }

  QString RowsUnder(int node) {
    return Scalar(kMainLib,
                  QStringLiteral("SELECT COUNT(*) FROM DOCSADM.REGISTRY WHERE ENTITYID = %1").arg(node));
  }
  // The property rows of lost item `item` (rows item + 1 .. item + 5).
  void Orphan(int item, const QString& text, const QString& link) {
    const QStringList names = {"NAME", "DESCRIPTION", "LINKNAME", "LINKID", "LIBRARY"};
    const QStringList values = {text, text + QStringLiteral("-MAINLIB"), text, link, kMainLib};
    for (int i = 0; i < names.size(); ++i)
      Row(kMainLib, item + 1 + i, QStringLiteral("REGISTRY"), item, names[i], values[i],
          QStringLiteral("String"));
  }
  // Folder 500 of matter 0001 of client 1002 (MATTER 62), whose item 3000 was lost. MJONES wrote a
  // document of the matter and ALEE typed another; the other author and typist is nobody listed.
  void LostMatterItem() {
    AddFolder(kMainLib, 500, QStringLiteral("Lease review [1002.0001]"));
    Exec(kMainLib,
         QStringLiteral("INSERT INTO DOCSADM.PROFILE (SYSTEM_ID, DOCNUMBER, DOCNAME, APPLICATION, "
                        "ITEM_TYPE, MATTER, AUTHOR, TYPIST) VALUES (700, 700, 'Lease', 1, 'D', 62, %1, "
                        "99), (701, 701, 'Note', 1, 'D', 62, 99, %2)")
             .arg(QString::number(kMjones), QString::number(kAlee)));
    Orphan(3000, QStringLiteral("Lease review [1002.0001]"), QStringLiteral("500"));
  }
  // The text and LINKID of each item in the user's workspaces.
  std::vector<std::vector<QString>> FolderItems(int user) {
    return Query(kMainLib,
                 QStringLiteral("SELECT I.DATA, L.DATA FROM DOCSADM.REGISTRY C, DOCSADM.REGISTRY W, "
                                "DOCSADM.REGISTRY I, DOCSADM.REGISTRY L "
                                "WHERE C.ENTITYSCOPE = 'USER' AND C.NAME = 'WORKSPACES' "
                                "AND C.ENTITYID = %1 AND W.ENTITYID = C.SYSTEM_ID "
                                "AND I.ENTITYID = W.SYSTEM_ID AND I.NAME LIKE 'WM%' "
                                "AND L.ENTITYID = I.SYSTEM_ID AND L.NAME = 'LINKID' ORDER BY I.DATA")
                     .arg(user))
        .Values;
  }
};

TEST_P(ClientWorkspaceBuilder, EveryUserGetsOneWorkspaceAndASecondRunCreatesNothing) {
  JsmithWorkspace();
  // JSMITH's workspace lost its NAME row but kept its description.
  Exec(kMainLib, QStringLiteral("DELETE FROM DOCSADM.REGISTRY WHERE SYSTEM_ID = 1101"));
  // ALEE has a row of her own that is no control record; MJONES has none at all.
  Row(kMainLib, 1300, QStringLiteral("USER"), kAlee, QStringLiteral("SETTINGS"), QStringLiteral("x"),
      QStringLiteral("SubTree"));

  Run();

  const QStringList created = {"DATE=today", "DESCRIPTION=My Matters-MAINLIB", "FAVORITE=0",
                               "NAME=My Matters", "WS-My Matters="};
  EXPECT_EQ(WorkspaceProperties(kMjones), created);
  EXPECT_EQ(WorkspaceProperties(kAlee), created);
  EXPECT_EQ(Scalar(kMainLib, QStringLiteral("SELECT DATA FROM DOCSADM.REGISTRY "
                                            "WHERE ENTITYSCOPE = 'USER' AND NAME = 'WORKSPACES' "
                                            "AND ENTITYID = %1")
                                 .arg(kMjones)),
            "MJONES ");
  EXPECT_EQ(Scalar(kMainLib, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.REGISTRY WHERE ENTITYID = 1300")),
            "0");
  // The repair writes what was lost and no phantom item: no second description, no 'WM' row.
  EXPECT_EQ(WorkspaceProperties(kJsmith),
            QStringList({"DATE=today", "DESCRIPTION=My Matters-MAINLIB", "FAVORITE=0", "NAME=My Matters",
                         "WS-My Matters=My Matters"}));
  EXPECT_EQ(Scalar(kMainLib, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.REGISTRY "
                                            "WHERE ENTITYID = 1100 AND NAME LIKE 'WM%'")),
            "0");
  EXPECT_EQ(Scalar(kMainLib,
                   QStringLiteral("SELECT COUNT(*) FROM DOCSADM.REGISTRY WHERE ENTITYID = %1").arg(kTbrown)),
            "0");
  EXPECT_EQ(Markers(kMainLib), "0");
  EXPECT_EQ(dialogs.boxes.back().text, "Finished cleaning up 1 libraries");
  EXPECT_EQ(ConnectedLibraryName(), kMainLib);

  const QSet<QString> after = Registry(kMainLib);
  Run();
  EXPECT_EQ(Sorted(Registry(kMainLib)), Sorted(after));
}

// A marker row already in the library: another computer's keeps this one out; one this station or
// an earlier run that named no station left behind (the program closed or killed mid-run, or the
// statement that takes it away failed) is taken away and the library worked.
TEST_P(ClientWorkspaceBuilder, AMarkerRowLeftBehindIsRecoveredAndAnotherComputersIsRespected) {
  const struct {
    const char* Name;
    const char* Holder;  // nullptr: no marker beforehand
    bool FailUnmark;     // the first run cannot take its marker away; a second run follows
    bool Worked;
  } cases[] = {
      {"another computer", "WS2", false, false},
      {"this station", "WS1", false, true},
      {"no holder", "", false, true},
      {"failed unmark", nullptr, true, true},
  };
  for (const auto& c : cases) {
    Exec(kMainLib, QStringLiteral("DELETE FROM DOCSADM.NEEDS_FOLDERING"));
    Exec(kMainLib, QStringLiteral("DELETE FROM DOCSADM.REGISTRY WHERE ENTITYSCOPE = 'USER' OR ENTITYID > 0"));
    if (c.Holder && *c.Holder)
      Exec(kMainLib,
           QStringLiteral("INSERT INTO DOCSADM.NEEDS_FOLDERING (SID, LOCKED_BY) VALUES (-99999, '%1')")
               .arg(QLatin1String(c.Holder)));
    else if (c.Holder)
      Exec(kMainLib, QStringLiteral("INSERT INTO DOCSADM.NEEDS_FOLDERING (SID) VALUES (-99999)"));
    if (c.FailUnmark) {
      Hooks().FailStatement(QStringLiteral("^DELETE FROM DOCSADM\\.NEEDS_FOLDERING"), 1205,
                            QStringLiteral("deadlock victim"));
      Run();
      EXPECT_EQ(Markers(kMainLib), "1") << c.Name;
      Exec(kMainLib,
           QStringLiteral("DELETE FROM DOCSADM.REGISTRY WHERE ENTITYSCOPE = 'USER' OR ENTITYID > 0"));
    }

    Run();

    EXPECT_EQ(!WorkspaceProperties(kMjones).isEmpty(), c.Worked) << c.Name;
    EXPECT_EQ(Markers(kMainLib), c.Worked ? "0" : "1") << c.Name;
  }
  EXPECT_TRUE(Logged("It appears another computer is running this process"));
}

// Another user's copy on this machine runs the builder under the same station name and is in the
// middle of its run: its marker is a living copy's, so this run is refused and leaves it; the other
// run ends with one workspace per user and its marker gone.
TEST_P(ClientWorkspaceBuilder, ASecondCopyOnThisMachineLeavesTheRunningCopysMarker) {
  host::StationClaims claims(dir.path() + QStringLiteral("/claims"));
  state.Claims = &claims;
  const QString ready = dir.path() + QStringLiteral("/ready");
  const QString go = dir.path() + QStringLiteral("/go");
  QProcess other;
  other.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  other.start(QStringLiteral(WORKSPACE_BUILDER_WORKER),
              {sim->Config().Path, state.Program.MachineName, claims.Folder(),
               dir.path() + QStringLiteral("/other.txt"), ready, go});
  QDeadlineTimer deadline(60000);
  while (!QFile::exists(ready) && other.state() != QProcess::NotRunning && !deadline.hasExpired())
    QThread::msleep(5);
  ASSERT_TRUE(QFile::exists(ready)) << "the other copy never marked the library";

  Run();

  // The refusal names the copy and what it is doing.
  const QRegularExpression refusal(
      QStringLiteral("^Another copy of %1 is working as station %2 on this machine \\(process %3 of user "
                     "[^,]+ since [0-9: -]+, building client workspaces\\) - job canceled\\.$")
          .arg(QRegularExpression::escape(kProductName), StationName(state),
               QString::number(other.processId())));
  ASSERT_FALSE(dialogs.boxes.empty());
  EXPECT_TRUE(refusal.match(dialogs.boxes.back().text).hasMatch()) << dialogs.boxes.back().text.toStdString();
  EXPECT_EQ(LogLines().filter(dialogs.boxes.back().text).size(), 1) << LogText().toStdString();
  EXPECT_EQ(Markers(kMainLib), "1");

  QFile(go).open(QIODevice::WriteOnly);
  ASSERT_TRUE(other.waitForFinished(120000));
  EXPECT_EQ(other.exitCode(), 0);
  QFile boxes(dir.path() + QStringLiteral("/other.txt"));
  ASSERT_TRUE(boxes.open(QIODevice::ReadOnly));
  EXPECT_EQ(boxes.readAll(), "Finished cleaning up 1 libraries\n");
  const QStringList created = {"DATE=today", "DESCRIPTION=My Matters-MAINLIB", "FAVORITE=0",
                               "NAME=My Matters", "WS-My Matters="};
  EXPECT_EQ(WorkspaceProperties(kMjones), created);
  EXPECT_EQ(WorkspaceProperties(kAlee), created);
  EXPECT_EQ(Markers(kMainLib), "0");

  // Once the other copy has ended, this one runs.
  dialogs.boxes.clear();
  Run();
  EXPECT_EQ(dialogs.boxes.back().text, "Finished cleaning up 1 libraries");
  EXPECT_EQ(WorkspaceProperties(kMjones), created);
}

// Exit or Esc while the builder works stops it between stages, as it does every long tool, instead of
// closing the program with the library marked; the next run does the rest.
TEST_P(ClientWorkspaceBuilder, AStopMidRunUnmarksTheLibraryAndTheNextRunFinishes) {
  bool stopped = false;
  ui.onPump = [&] {
    if (stopped || Markers(kMainLib) != QLatin1String("1")) return;
    stopped = true;
    EXPECT_TRUE(state.Run.RunFlag);
    state.Run.CancelFlag = true;
  };
  Run();
  ui.onPump = nullptr;

  EXPECT_TRUE(stopped);
  EXPECT_EQ(dialogs.boxes.back().text,
            "Cleaning up 1 libraries was stopped before it finished - run the command again to finish it.");
  EXPECT_EQ(Markers(kMainLib), "0");
  EXPECT_TRUE(WorkspaceProperties(kMjones).isEmpty());
  EXPECT_FALSE(state.Run.RunFlag);
  EXPECT_FALSE(state.Run.CancelFlag);

  Run();
  EXPECT_FALSE(WorkspaceProperties(kMjones).isEmpty());
  EXPECT_EQ(Markers(kMainLib), "0");
}

// A run whose write of a new workspace fails, alone or with everything after it (the program killed
// there), leaves each user a whole workspace or none and says it did not finish; the next run
// finishes. A node an older run left with only its NAME row gets the other four.
TEST_P(ClientWorkspaceBuilder, AWorkspaceIsWrittenWholeOrNotAtAllAndTheNextRunFinishes) {
  struct Case {
    const char* Name;
    const char* Row;  // what the failing insert holds: a property row
    bool Stop;        // every statement after it fails too
  };
  const Case cases[] = {
      {"refused", "'DESCRIPTION'", false},
      {"killed at its second row", "'DESCRIPTION'", true},
      {"killed at its fifth row", "'String', 'WS-My Matters', ''|'WS-My Matters', 'String'", true}};
  const QStringList whole = {"DATE=today", "DESCRIPTION=My Matters-MAINLIB", "FAVORITE=0", "NAME=My Matters",
                             "WS-My Matters="};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Exec(kMainLib, QStringLiteral("DELETE FROM DOCSADM.REGISTRY"));
    Exec(kMainLib, QStringLiteral("DELETE FROM DOCSADM.NEEDS_FOLDERING"));
    const QString box = RunFailing(
        QStringLiteral("^INSERT INTO DOCSADM\\.REGISTRY .*(%1)").arg(QLatin1String(c.Row)), c.Stop);
    EXPECT_TRUE(box.startsWith(QLatin1String("Cleaning up 1 libraries is not finished: ")))
        << box.toStdString();
    for (const int user : {kAlee, kMjones}) {
      const QStringList rows = WorkspaceProperties(user);
      EXPECT_TRUE(rows.isEmpty() || rows == whole) << user << ": " << rows.join(u',').toStdString();
    }

    Run();
    EXPECT_EQ(dialogs.boxes.back().text, "Finished cleaning up 1 libraries");
    for (const int user : {kAlee, kMjones}) EXPECT_EQ(WorkspaceProperties(user), whole) << user;
    EXPECT_EQ(Markers(kMainLib), "0");
  }

  Exec(kMainLib, QStringLiteral("DELETE FROM DOCSADM.REGISTRY WHERE ENTITYID <> 1100 AND SYSTEM_ID <> 1100"));
  Row(kMainLib, 1000, QStringLiteral("USER"), kJsmith, QStringLiteral("WORKSPACES"), QString(),
      QStringLiteral("SubTree"));
  Row(kMainLib, 1100, QStringLiteral("REGISTRY"), 1000, QStringLiteral("WS-My Matters"), kMyMatters,
      QStringLiteral("SubTree"));
  Row(kMainLib, 1101, QStringLiteral("REGISTRY"), 1100, QStringLiteral("NAME"), kMyMatters,
      QStringLiteral("String"));
  Run();
  EXPECT_EQ(WorkspaceProperties(kJsmith), whole);
}

// An item whose property rows are all gone gets them back from the one folder of its name.
TEST_P(ClientWorkspaceBuilder, ItemsWithoutPropertiesAreRebuiltFromTheirOneFolderOrRemoved) {
  JsmithWorkspace();
  Item(kMainLib, 1100, 1200, QStringLiteral("Zebra"), QStringLiteral("90"), kMainLib,
       QStringLiteral("FOLDER"), 1);
  const auto bareItem = [&](int id, const QString& text) {
    Row(kMainLib, id, QStringLiteral("REGISTRY"), 1100, QStringLiteral("WM") + text.left(13), text,
        QStringLiteral("SubTree"));
  };
  bareItem(2000, QStringLiteral("Lease review [1234.0001] archive"));
  bareItem(2100, QStringLiteral("Ghost"));
  bareItem(2200, QStringLiteral("Twin"));
  bareItem(2300, QStringLiteral("O'Hara"));
  bareItem(2400, QStringLiteral("Kept_1"));
  AddFolder(kMainLib, 500, QStringLiteral("Lease review [1234.0001]"));
  AddFolder(kMainLib, 510, QStringLiteral("Twin"));
  AddFolder(kMainLib, 511, QStringLiteral("Twin"));
  AddFolder(kMainLib, 520, QStringLiteral("O''Hara"));
  AddFolder(kMainLib, 530, QStringLiteral("Kept_1"));
  AddFolder(kMainLib, 531, QStringLiteral("KeptX1"));  // "_" in a name is no wildcard
  // The search for "Lost" fails: an item is not removed on a search that did not run.
  bareItem(2500, QStringLiteral("Lost"));
  Hooks().FailStatement(QStringLiteral("DOCNAME LIKE 'Lost'"), 208,
                        QStringLiteral("[Microsoft][ODBC] Invalid"));

  Run();

  EXPECT_EQ(Property(kMainLib, 2000, QStringLiteral("LINKID")), "500");
  EXPECT_EQ(Property(kMainLib, 2000, QStringLiteral("LIBRARY")), kMainLib);
  EXPECT_EQ(Property(kMainLib, 2000, QStringLiteral("TYPE")), "FOLDER");
  EXPECT_EQ(Property(kMainLib, 2000, QStringLiteral("DESCRIPTION")),
            "Lease review [1234.0001] archive-MAINLIB");
  EXPECT_EQ(Property(kMainLib, 2300, QStringLiteral("LINKID")), "520");
  EXPECT_EQ(Property(kMainLib, 2300, QStringLiteral("NAME")), "O'Hara");
  EXPECT_EQ(Scalar(kMainLib, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.REGISTRY WHERE ENTITYID = 2000")),
            "7");
  // Sorted by name after the rebuild.
  EXPECT_EQ(Property(kMainLib, 2400, QStringLiteral("LINKID")), "530");
  EXPECT_EQ(Property(kMainLib, 2400, QStringLiteral("ORDERNUMBER")), "1");
  EXPECT_EQ(Property(kMainLib, 2000, QStringLiteral("ORDERNUMBER")), "2");
  EXPECT_EQ(Property(kMainLib, 2300, QStringLiteral("ORDERNUMBER")), "3");
  EXPECT_EQ(Property(kMainLib, 1200, QStringLiteral("ORDERNUMBER")), "4");
  for (int gone : {2100, 2200})
    EXPECT_EQ(Scalar(kMainLib, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.REGISTRY "
                                              "WHERE SYSTEM_ID = %1 OR ENTITYID = %1")
                                   .arg(gone)),
              "0")
        << gone;
  EXPECT_EQ(Scalar(kMainLib, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.REGISTRY WHERE SYSTEM_ID = 2500")),
            "1");
  EXPECT_TRUE(Logged("Error: More than one item in library MAINLIB named Twin"));
  EXPECT_TRUE(Logged("Error: Cannot locate item Ghost in library MAINLIB"));
}

// Property rows left behind by a lost item of matter folder 500: the folder goes back into the
// workspaces of the matter's authors and typists, then the rows go.
TEST_P(ClientWorkspaceBuilder, UnattachedMatterFoldersGoBackToTheMattersUsers) {
  LostMatterItem();
  // Folder 502 of matter 0001 of client 1003 (MATTER 63): MJONES wrote its one document, which no
  // listed user typed; an author is enough.
  AddFolder(kMainLib, 502, QStringLiteral("Dispute [1003.0001]"));
  Exec(kMainLib,
       QStringLiteral("INSERT INTO DOCSADM.PROFILE (SYSTEM_ID, DOCNUMBER, DOCNAME, APPLICATION, ITEM_TYPE, "
                      "MATTER, AUTHOR, TYPIST) VALUES (702, 702, 'Claim', 1, 'D', 63, %1, 99)")
           .arg(kMjones));
  Orphan(3200, QStringLiteral("Dispute [1003.0001]"), QStringLiteral("502"));
  Orphan(3100, QStringLiteral("Misc ] notes"), QStringLiteral("501"));

  Run();

  const std::vector<std::vector<QString>> lease = {{"Lease review [1002.0001]", "500"}};
  const std::vector<std::vector<QString>> both = {{"Dispute [1003.0001]", "502"}, lease.front()};
  EXPECT_EQ(FolderItems(kMjones), both);
  EXPECT_EQ(FolderItems(kAlee), lease);
  EXPECT_TRUE(FolderItems(kJsmith).empty());
  for (int item : {3000, 3100, 3200}) EXPECT_EQ(RowsUnder(item), "0") << item;
  EXPECT_TRUE(Logged("Client or Matter not extracted from folder name \"Misc ] notes\""));
}

// The left-over rows are all that is left of the item: without the matter's users they stay.
TEST_P(ClientWorkspaceBuilder, UnattachedRowsStayWhenTheMattersTypistsCannotBeRead) {
  LostMatterItem();
  Hooks().FailStatement(QStringLiteral("SELECT DISTINCT TYPIST"), 208,
                        QStringLiteral("[Microsoft][ODBC] Invalid"));

  Run();

  EXPECT_TRUE(FolderItems(kMjones).empty());
  EXPECT_TRUE(FolderItems(kAlee).empty());
  EXPECT_EQ(RowsUnder(3000), "5");
}

// An item rebuilt by a run whose write or sort fails, alone or with everything after it: the item
// keeps all its rows or none, and the next run rebuilds and sorts it.
TEST_P(ClientWorkspaceBuilder, AnItemRebuiltByAStoppedRunIsFinishedByTheNext) {
  const struct {
    const char* Name;
    const char* Statement;  // the refused statement
    bool Stop;              // every statement after it fails too
  } cases[] = {
      {"a property row refused", "^INSERT INTO DOCSADM\\.REGISTRY .*'LINKID'", false},
      {"killed at a property row", "^INSERT INTO DOCSADM\\.REGISTRY .*'LINKID'", true},
      {"the sort refused", "^UPDATE DOCSADM\\.REGISTRY SET DATA", false},
  };
  AddFolder(kMainLib, 500, QStringLiteral("Lease review [1234.0001]"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Exec(kMainLib, QStringLiteral("DELETE FROM DOCSADM.REGISTRY"));
    Exec(kMainLib, QStringLiteral("DELETE FROM DOCSADM.NEEDS_FOLDERING"));
    JsmithWorkspace();
    // A workspace that lost its description and date, which the first run writes back.
    Exec(kMainLib, QStringLiteral("DELETE FROM DOCSADM.REGISTRY WHERE SYSTEM_ID IN (1105, 1106)"));
    Item(kMainLib, 1100, 1200, QStringLiteral("Zebra"), QStringLiteral("90"));
    Row(kMainLib, 2000, QStringLiteral("REGISTRY"), 1100, QStringLiteral("WMLease review "),
        QStringLiteral("Lease review [1234.0001] archive"), QStringLiteral("SubTree"));
    const QString box = RunFailing(QLatin1String(c.Statement), c.Stop);
    EXPECT_TRUE(box.startsWith(QLatin1String("Cleaning up 1 libraries is not finished")))
        << box.toStdString();
    EXPECT_TRUE(RowsUnder(2000) == QLatin1String("0") || RowsUnder(2000) == QLatin1String("7"))
        << RowsUnder(2000).toStdString();

    Run();
    EXPECT_EQ(dialogs.boxes.back().text, "Finished cleaning up 1 libraries");
    EXPECT_EQ(RowsUnder(2000), "7");
    EXPECT_EQ(Property(kMainLib, 2000, QStringLiteral("LINKID")), "500");
    EXPECT_EQ(Property(kMainLib, 2000, QStringLiteral("ORDERNUMBER")), "1");
    EXPECT_EQ(Property(kMainLib, 1200, QStringLiteral("ORDERNUMBER")), "2");
  }
}

// While a user of the library could not be given the workspace, or a user's workspaces or items
// could not be read, the rows of a lost matter item stay, and no second control record, workspace or
// item is made on a look-up that failed; the next run gives the folder to every user of the matter.
TEST_P(ClientWorkspaceBuilder, LostItemRowsStayUntilEveryUserOfTheMatterHasTheFolder) {
  const struct {
    const char* Name;
    const char* Statement;    // the refused statement
    bool MjonesHasTheFolder;  // MJONES's workspace (node 4100) holds the folder already
  } cases[] = {
      {"MJONES's control record refused", "^INSERT INTO DOCSADM\\.REGISTRY .*'MJONES '.*'WORKSPACES'", false},
      {"a control record look-up refused", "ENTITYID = 22 AND UPPER\\(NAME\\) = 'WORKSPACES'", false},
      {"a workspace look-up refused", "UPPER\\(NAME\\) LIKE 'WS%' AND UPPER\\(DATATYPE\\)", false},
      {"an item look-up refused", "UPPER\\(NAME\\) LIKE 'WM%' AND ENTITYID = 4100", true},
  };
  const auto count = [&](const char* what, int user) {
    const QString records = QStringLiteral(
                                "SELECT SYSTEM_ID FROM DOCSADM.REGISTRY "
                                "WHERE ENTITYSCOPE = 'USER' AND NAME = 'WORKSPACES' AND ENTITYID = %1")
                                .arg(user);
    const QString sql = QLatin1String(what) == QLatin1String("records")
                            ? QStringLiteral("SELECT COUNT(*) FROM (%1) C").arg(records)
                            : QStringLiteral(
                                  "SELECT COUNT(*) FROM DOCSADM.REGISTRY "
                                  "WHERE NAME LIKE 'WS-%' AND DATATYPE = 'SubTree' AND ENTITYID IN (%1)")
                                  .arg(records);
    return Scalar(kMainLib, sql).toInt();
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Exec(kMainLib, QStringLiteral("DELETE FROM DOCSADM.REGISTRY"));
    Exec(kMainLib, QStringLiteral("DELETE FROM DOCSADM.PROFILE WHERE DOCNUMBER IN (500, 700, 701)"));
    Exec(kMainLib, QStringLiteral("DELETE FROM DOCSADM.FOLDER WHERE DOCNUMBER = 500"));
    LostMatterItem();
    if (c.MjonesHasTheFolder) {
      Row(kMainLib, 4000, QStringLiteral("USER"), kMjones, QStringLiteral("WORKSPACES"),
          QStringLiteral("MJONES "), QStringLiteral("SubTree"));
      Row(kMainLib, 4100, QStringLiteral("REGISTRY"), 4000, QStringLiteral("WS-My Matters"), kMyMatters,
          QStringLiteral("SubTree"));
      Item(kMainLib, 4100, 4200, QStringLiteral("Lease review [1002.0001]"), QStringLiteral("500"));
      // As workspace filing writes an item node.
      Exec(kMainLib,
           QStringLiteral("UPDATE DOCSADM.REGISTRY SET DATATYPE = 'String' WHERE SYSTEM_ID = 4200"));
    }
    Hooks().FailStatement(QLatin1String(c.Statement), 1234, QStringLiteral("refused"));
    Run();
    Hooks().ClearStatementFaults();
    EXPECT_EQ(RowsUnder(3000), "5");
    EXPECT_LE(FolderItems(kMjones).size(), 1u);
    for (const int user : {kAlee, kMjones}) {
      EXPECT_LE(count("records", user), 1) << user;
      EXPECT_LE(count("workspaces", user), 1) << user;
    }

    Run();
    const std::vector<std::vector<QString>> lease = {{"Lease review [1002.0001]", "500"}};
    EXPECT_EQ(FolderItems(kMjones), lease);
    EXPECT_EQ(FolderItems(kAlee), lease);
    EXPECT_EQ(RowsUnder(3000), "0");
    for (const int user : {kAlee, kMjones}) {
      EXPECT_EQ(count("records", user), 1) << user;
      EXPECT_EQ(count("workspaces", user), 1) << user;
    }
  }
}

// The longest name the prompt takes, a character beyond the first plane at its end, which SQL Server
// counts as two places: every user's node holds "WS-" and the whole name, and the run ends without
// an error.
TEST_P(ClientWorkspaceBuilder, TheLongestWorkspaceNameThePromptTakesIsStoredWhole) {
  const QString name = QString(59, u'w') + QStringLiteral("\U0001F600");
  dialogs.ExpectText(name);
  dialogs.ExpectText(kMainLib);
  dialogs.Expect(BoxAnswer::Ok);
  MorvelWSCleanup(state);
  EXPECT_EQ(dialogs.boxes.back().text, "Finished cleaning up 1 libraries");
  const QString users =
      Scalar(kMainLib, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.REGISTRY "
                                      "WHERE ENTITYSCOPE = 'USER' AND NAME = 'WORKSPACES'"));
  EXPECT_NE(users, "0");
  EXPECT_EQ(Scalar(kMainLib, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.REGISTRY "
                                            "WHERE NAME = 'WS-%1' AND DATA = '%1'")
                                 .arg(name)),
            users);
  EXPECT_EQ(Markers(kMainLib), "0");
}

// The node's name holds "WS-" and 61 places more, which SQL Server counts in UTF-16 units (an emoji
// takes two) and Oracle in characters: a name is taken or refused as the library's engine counts,
// and a refusal says the limit in what the user can count.
TEST_P(ClientWorkspaceBuilder, AWorkspaceNameIsMeasuredAsTheLibrarysEngineCounts) {
  const QString face = QStringLiteral("\U0001F600");
  const QString pairs = QStringLiteral("a character beyond the first plane (such as an emoji) takes two");
  const struct {
    const char* Name;
    QString Workspace;
    QString OnServer;  // how it is too long; empty when it fits
    QString OnOracle;
  } cases[] = {
      {"31 emoji",
       face.repeated(31),
       QStringLiteral("longer than 61 places: its 31 characters take 62, as ") + pairs,
       {}},
      {"40 emoji",
       face.repeated(40),
       QStringLiteral("longer than 61 places: its 40 characters take 80, as ") + pairs,
       {}},
      {"62 emoji", face.repeated(62),
       QStringLiteral("longer than 61 places: its 62 characters take 124, as ") + pairs,
       QStringLiteral("longer than 61 characters")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const QString said = Mode() == RegistryMode::Oracle ? c.OnOracle : c.OnServer;
    const QSet<QString> before = Registry(kMainLib);
    dialogs.boxes.clear();
    dialogs.ExpectText(c.Workspace);
    if (said.isEmpty()) dialogs.ExpectText(kMainLib);
    dialogs.Expect(BoxAnswer::Ok);
    MorvelWSCleanup(state);
    ASSERT_FALSE(dialogs.boxes.empty());
    if (!said.isEmpty()) {
      EXPECT_EQ(dialogs.boxes.back().text,
                QStringLiteral("The workspace name \"%1\" is %2 - job canceled.").arg(c.Workspace, said));
      EXPECT_EQ(Registry(kMainLib), before);
      continue;
    }
    EXPECT_EQ(dialogs.boxes.back().text, "Finished cleaning up 1 libraries");
    EXPECT_NE(Scalar(kMainLib, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.REGISTRY "
                                              "WHERE NAME = 'WS-%1' AND DATA = '%1'")
                                   .arg(c.Workspace)),
              "0");
  }
  EXPECT_EQ(Markers(kMainLib), "0");
}

class ClientWorkspaceBuilderQuestions : public ClientWorkspaceBuilder {
 protected:
  void SetUp() override {}
};

// Every way the command ends before it works a library: nothing is written anywhere.
TEST_F(ClientWorkspaceBuilderQuestions, EndingBeforeTheWorkChangesNoLibrary) {
  StartMode(RegistryMode::SqlServerLike);
  Prepare();
  const QSet<QString> before = Registry(kMainLib);
  const auto setting = [&](const char* key) {
    return settings.GetSetting(kProductName, QStringLiteral("General"), QLatin1String(key),
                               QStringLiteral("-"));
  };
  const struct {
    const char* Name;
    const char* Client;
    bool Chosen;
    std::vector<ScriptedDialogs::Answer> Script;
    const char* LastBox;
    const char* SavedWorkspace;
  } cases[] = {
      {"empty workspace name", "MORVEL", true, {std::optional<QString>(QString())}, nullptr, "-"},
      {"blank workspace name", "MORVEL", true, {std::optional<QString>(QStringLiteral("   "))}, nullptr, "-"},
      {"blank folder library",
       "MORVEL",
       true,
       {std::optional<QString>(QStringLiteral("Matters X")), std::optional<QString>(QStringLiteral("  "))},
       nullptr,
       "Matters X"},
      {"unknown folder library",
       "MORVEL",
       true,
       {std::optional<QString>(QStringLiteral("Matters Y")),
        std::optional<QString>(QStringLiteral("NOWHERE")), BoxAnswer::Ok},
       "NOWHERE cannot be processed or does not exist - job canceled.",
       "Matters Y"},
      {"in-house identifier",
       "TRL TEST",
       true,
       {BoxAnswer::Ok},
       "MKR_AMBRELLIS cannot be processed or does not exist - job canceled.",
       "Matters Y"},
      // "WS-" and the name fill the node's 64 places of REGISTRY.NAME, which no run could write.
      {"workspace name too long for its node",
       "MORVEL",
       true,
       {std::optional<QString>(
            QStringLiteral("Matters of the clients whose workspace name is one too long!!x")),
        BoxAnswer::Ok},
       "The workspace name \"Matters of the clients whose workspace name is one too long!!x\" is longer than 61 characters - job canceled.",
       "Matters Y"},
      {"every library not confirmed",
       "MORVEL",
       false,
       {BoxAnswer::Ok, BoxAnswer::Yes, BoxAnswer::No},
       "Are you sure you want to process this function on 2 Libraries?",
       "Matters Y"},
  };
  for (const auto& c : cases) {
    state.Program.ClientName = QLatin1String(c.Client);
    const bool chosen = c.Chosen;
    sim->Session()->LibraryChooser = [chosen](const QStringList&) { return chosen ? kMainLib : QString(); };
    for (const auto& answer : c.Script) {
      if (std::holds_alternative<BoxAnswer>(answer))
        dialogs.Expect(std::get<BoxAnswer>(answer));
      else
        dialogs.ExpectText(std::get<std::optional<QString>>(answer));
    }
    dialogs.boxes.clear();

    MorvelWSCleanup(state);

    EXPECT_TRUE(dialogs.Exhausted()) << c.Name;
    EXPECT_EQ(dialogs.boxes.empty() ? QString() : dialogs.boxes.back().text,
              QString::fromUtf8(c.LastBox ? c.LastBox : ""))
        << c.Name;
    EXPECT_EQ(setting("MKR_WORKSPACE"), QLatin1String(c.SavedWorkspace)) << c.Name;
    EXPECT_EQ(Sorted(Registry(kMainLib)), Sorted(before)) << c.Name;
    EXPECT_EQ(Markers(kMainLib), "0") << c.Name;
    EXPECT_EQ(ConnectedLibraryName(), kMainLib) << c.Name;
  }
}

// Libraries of both engines in one run: the name typed before the libraries are reached is measured
// again in each, and the library whose engine cannot hold it is left out, said, and counted.
TEST_F(ClientWorkspaceBuilderQuestions, ALibraryWhoseEngineCannotHoldTheNameIsLeftOut) {
  StartSession({{kMainLib, Engine::SqlServer}, {kDocLib, Engine::Oracle}});
  ASSERT_TRUE(ConnectLibrary(state, kDocLib));
  ASSERT_TRUE(ConnectLibrary(state, kMainLib));
  state.Rules.KeepLoadedRules = true;
  Prepare();
  sim->Session()->LibraryChooser = [](const QStringList&) { return QString(); };
  const QString name = QStringLiteral("\U0001F600").repeated(40);
  dialogs.Expect(BoxAnswer::Ok);
  dialogs.Expect(BoxAnswer::Yes);
  dialogs.Expect(BoxAnswer::Yes);
  dialogs.ExpectText(name);
  dialogs.ExpectText(kMainLib);
  dialogs.Expect(BoxAnswer::Ok);
  MorvelWSCleanup(state);
  EXPECT_TRUE(dialogs.Exhausted());
  EXPECT_TRUE(dialogs.boxes.back().text.startsWith(
      QLatin1String("Cleaning up 2 libraries is not finished: 1 error(s)")))
      << dialogs.boxes.back().text.toStdString();
  EXPECT_TRUE(LogText().contains(
      QStringLiteral("The workspace name \"%1\" is longer than 61 places: its 40 characters "
                     "take 80, as a character beyond the first plane (such as an emoji) takes "
                     "two - skipping library %2")
          .arg(name, kMainLib)));
  const QString nodes =
      QStringLiteral("SELECT COUNT(*) FROM DOCSADM.REGISTRY WHERE NAME = 'WS-%1'").arg(name);
  EXPECT_EQ(Scalar(kMainLib, nodes), "0");
  EXPECT_TRUE(LogText().contains(QStringLiteral("Finished with library ") + kDocLib));
  EXPECT_EQ(Markers(kMainLib), "0");
  EXPECT_EQ(Markers(kDocLib), "0");
}

TEST(MatterCodesOfAFolderName, ComeFromTheFirstBracketsSplitAtTheFirstPoint) {
  const struct {
    const char* Text;
    const char* Client;
    const char* Matter;
  } cases[] = {
      {"Lease review [1234.0001] archive", "1234", "0001"},
      {"Dispute [ABC.12.3]", "ABC", "12.3"},
      {"A.B [1234.0001]", "1234", "0001"},
      {"1234.0001] tail", "1234", "0001"},
      {"Dispute [1234]", "", ""},
      {"Plain name", "", ""},
  };
  for (const auto& c : cases) {
    const MatterCodes codes = ReadMatterCodes(QString::fromUtf8(c.Text));
    EXPECT_EQ(codes.Client, c.Client) << c.Text;
    EXPECT_EQ(codes.Matter, c.Matter) << c.Text;
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, ClientWorkspaceBuilder, EveryMode(), ModeTestName);

}  // namespace
}  // namespace amb::test
