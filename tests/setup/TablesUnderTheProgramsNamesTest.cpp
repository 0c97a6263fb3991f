// Tables, indexes and triggers a DBA made under the names of the program's own: set-up, "Re-install
// Triggers", a run, "Clear Folders" and "Remove a Library" each say such an object once and leave it and
// its rows as they are.
#include "CommandFixture.h"
#include "common/rules/RuleIndexes.h"
#include "common/sql/FolderLockTable.h"
#include "common/sql/IndexProbe.h"
#include "common/sql/OwnIndexes.h"
#include "platform/dmsim/LibraryCheck.h"
#include "setup/FolderItemIndexes.h"
#include "setup/LibraryAdditions.h"
#include "setup/LibraryRemoval.h"
#include "setup/LibrarySetup.h"
#include "setup/SystemTables.h"
#include "setup/TriggerCommands.h"
#include "setup/TriggerProbe.h"
#include "setup/TriggerTexts.h"
#include "tools/folders/LibraryClearing.h"
#include "tools/workspaces/FolderCommandServices.h"

using namespace amb;
using namespace amb::test;

namespace {

// A DBA's table under a program table's name: its own columns (some of them named as the program's),
// and one row.
struct DbaTable {
  QString Name;
  QString Columns;
  QString Row;
};

const DbaTable kFolderLock{QStringLiteral("TREL_FOLDER_LOCK"),
                           QStringLiteral("LOCK_NAME VARCHAR(40), LOCKED_BY VARCHAR(32), NOTE VARCHAR(80)"),
                           QStringLiteral("'nightly load', 'WS1', 'held by the load job'")};
const DbaTable kOrderCheck{QStringLiteral("TREL_ORDER_CHECK"),
                           QStringLiteral("PARENT_LIBRARY VARCHAR(64), PARENT INT, CHECKED_BY VARCHAR(32)"),
                           QStringLiteral("'MAINLIB', 7, 'audit'")};

class TablesUnderTheProgramsNames : public CommandFixture, public ::testing::WithParamInterface<EngineCase> {
 protected:
  void MakeDbaTable(const DbaTable& table) {
    Exec(kMain, QStringLiteral("CREATE TABLE DOCSADM.%1 (%2)").arg(table.Name, table.Columns));
    Exec(kMain, QStringLiteral("INSERT INTO DOCSADM.%1 VALUES (%2)").arg(table.Name, table.Row));
  }
  // The DBA's rows, as one text each.
  QStringList RowsOf(const DbaTable& table) {
    QStringList rows;
    for (const auto& row : Rows(QStringLiteral("SELECT * FROM DOCSADM.%1").arg(table.Name), kMain))
      rows << QStringList(row.begin(), row.end()).join(u'|');
    return rows;
  }
  // How often the log says that the table is not the program's.
  int TimesSaid(const QString& table) {
    return LogText().count(
        QStringLiteral("Table %1 in library MAINLIB was not made by Ambrellis (its columns are ").arg(table));
  }
  void ExpectKept(const std::vector<DbaTable>& tables, const char* step) {
    for (const DbaTable& table : tables) {
      const QStringList row = RowsOf(table);
      EXPECT_EQ(row.size(), 1) << step << ' ' << table.Name.toStdString();
      EXPECT_EQ(TimesSaid(table.Name), 1)
          << step << ' ' << table.Name.toStdString() << LogText().toStdString();
      EXPECT_EQ(IndexPresent(state, table.Name + QStringLiteral("_KEY")), false) << step;
    }
  }
  void SetUpLibrary() {
    dialogs.Expect(BoxAnswer::Yes);  // continue
    dialogs.Expect(BoxAnswer::No);   // new profiles only
    dialogs.Expect(BoxAnswer::Ok);
    MNAmbrellisSetup_Click(state);
  }
  void ReInstall() {
    dialogs.Expect(BoxAnswer::Yes);  // continue
    dialogs.Expect(BoxAnswer::No);   // new profiles only
    dialogs.Expect(BoxAnswer::No);   // keep the folder-item trigger
    dialogs.Expect(BoxAnswer::Ok);
    MNAmbrellisReInstallTriggers_Click(state);
  }
  void Remove() {
    dialogs.Expect(BoxAnswer::Yes);
    dialogs.Expect(BoxAnswer::Ok);
    MNAmbrellisRemove_Click(state);
  }
};

// The folder-lock and order-check tables of a DBA's, through set-up, the run's look at the library,
// "Re-install Triggers" and "Remove a Library": each says each table once, names the step, makes
// nothing on it and drops nothing of it; the program's own objects are made and removed all the same.
TEST_P(TablesUnderTheProgramsNames, AreSaidOnceByEachCommandAndKeptWithTheirRows) {
  StartLibraries({{kMain, GetParam().Db}}, GetParam().VendorCode);
  const std::vector<DbaTable> tables = {kFolderLock, kOrderCheck};
  for (const DbaTable& table : tables) MakeDbaTable(table);
  const QStringList before = RowsOf(kFolderLock) + RowsOf(kOrderCheck);

  SetUpLibrary();
  ASSERT_FALSE(dialogs.boxes.empty());
  EXPECT_TRUE(dialogs.boxes.back().text.startsWith(QStringLiteral("Setup complete for MAINLIB")))
      << dialogs.boxes.back().text.toStdString() << LogText().toStdString();
  EXPECT_EQ(ProbeTrigger(state, kProfileTrigger), TriggerState::Enabled);
  ExpectKept(tables, "set-up");
  EXPECT_TRUE(LogText().contains(QStringLiteral(
      "Table TREL_FOLDER_LOCK in library MAINLIB was not made by Ambrellis (its columns are LOCK_NAME, "
      "LOCKED_BY, NOTE): Ambrellis makes none of its own in its place, and leaves it and its rows as they are "
      "- without Ambrellis's own TREL_FOLDER_LOCK, two workstations filing at once can each make the same "
      "folder, or break a folder's order. To have Ambrellis make its own, rename or drop that table, then run "
      "\"Re-install Triggers\" (Setup > Initial Setup...).")))
      << LogText().toStdString();

  // What a run says of the library: the tables, once each, and nothing of a lack Re-install would mend.
  const QString lacks = LibraryLacksText(state);
  for (const DbaTable& table : tables)
    EXPECT_EQ(
        lacks.count(QStringLiteral("Table %1 in library MAINLIB was not made by Ambrellis").arg(table.Name)),
        1)
        << lacks.toStdString();
  EXPECT_TRUE(lacks.contains(QStringLiteral("this run files without it"))) << lacks.toStdString();
  EXPECT_FALSE(lacks.contains(QStringLiteral("lacks what"))) << lacks.toStdString();

  ClearLog();
  dialogs.boxes.clear();
  ReInstall();
  ASSERT_EQ(dialogs.boxes.size(), 4u) << LogText().toStdString();
  EXPECT_EQ(
      dialogs.boxes.back().text,
      QStringLiteral("Ambrellis successfully re-installed the trigger for MAINLIB, but made no "
                     "TREL_FOLDER_LOCK, TREL_ORDER_CHECK of its own: a table that Ambrellis did not make "
                     "has that name (see the log)"));
  ExpectKept(tables, "re-install");

  ClearLog();
  dialogs.boxes.clear();
  Remove();
  ASSERT_EQ(dialogs.boxes.size(), 2u);
  EXPECT_TRUE(dialogs.boxes.back().text.startsWith(QStringLiteral(
      "The Ambrellis Ruruvidodav For OpenText eDOCS table and trigger in library MAINLIB were successfully "
      "removed, and TREL_FOLDER_LOCK, TREL_ORDER_CHECK, not made by Ambrellis, stayed as it was")))
      << dialogs.boxes.back().text.toStdString() << LogText().toStdString();
  EXPECT_EQ(ProbeTrigger(state, kProfileTrigger), TriggerState::Missing);
  ExpectKept(tables, "removal");
  EXPECT_EQ(RowsOf(kFolderLock) + RowsOf(kOrderCheck), before);
  EXPECT_EQ(dmsim::CheckLibrary(*sim->Session(), kMain), QStringList{});
}

// The set-up's own tables of a DBA's, each in a library of its own: set-up says the table once, makes
// none in its place (nor triggers that would write into a queue table of another's) and keeps its row;
// the removal keeps it too. Without its queue or settings table the library is not set up.
TEST_P(TablesUnderTheProgramsNames, SetUpAndRemovalKeepEachOfTheirTablesADbaMade) {
  // The removal drops the queue and proxy tables, and never the settings table: only those two are said.
  const struct {
    QString library;
    DbaTable table;
    bool setUpCompletes;
    bool removalSays;
  } cases[] = {
      {QStringLiteral("QUEUELIB"),
       {QStringLiteral("NEEDS_FOLDERING"), QStringLiteral("SID INT, NOTE VARCHAR(40)"),
        QStringLiteral("1, 'mine'")},
       false,
       true},
      {QStringLiteral("PROXYLIB"),
       {QStringLiteral("TREL_PROXY"), QStringLiteral("PROXY_SOURCE INT, OWNER_NAME VARCHAR(40)"),
        QStringLiteral("3, 'dba'")},
       true,
       true},
      {QStringLiteral("SETTINGSLIB"),
       {QStringLiteral("TREL_SETTINGS"), QStringLiteral("MASTER_KEY VARCHAR(64), NOTE VARCHAR(80)"),
        QStringLiteral("'DBA', 'kept'")},
       false,
       false},
  };
  std::vector<std::pair<QString, Engine>> libraries;
  for (const auto& c : cases) libraries.emplace_back(c.library, GetParam().Db);
  StartLibraries(libraries, GetParam().VendorCode, [&](dmsim::SessionConfig& config) {
    for (auto& library : config.Libraries) library.VendorCode = GetParam().VendorCode;
  });
  for (const auto& c : cases) {
    Exec(c.library, QStringLiteral("CREATE TABLE DOCSADM.%1 (%2)").arg(c.table.Name, c.table.Columns));
    Exec(c.library, QStringLiteral("INSERT INTO DOCSADM.%1 VALUES (%2)").arg(c.table.Name, c.table.Row));
  }
  const auto said = [&](const QString& library, const QString& table) {
    return LogText().count(
        QStringLiteral("Table %1 in library %2 was not made by Ambrellis").arg(table, library));
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table.Name.toStdString());
    Choose(c.library);
    ClearLog();
    dialogs.boxes.clear();
    dialogs.Expect(BoxAnswer::Yes);  // continue
    const bool queue = c.table.Name == QLatin1String("NEEDS_FOLDERING");
    if (!queue) dialogs.Expect(BoxAnswer::No);  // new profiles only
    dialogs.Expect(BoxAnswer::Ok);
    MNAmbrellisSetup_Click(state);
    ASSERT_FALSE(dialogs.boxes.empty());
    EXPECT_EQ(dialogs.boxes.back().text.startsWith(QStringLiteral("Setup complete")), c.setUpCompletes)
        << dialogs.boxes.back().text.toStdString();
    EXPECT_EQ(said(c.library, c.table.Name), 1) << LogText().toStdString();
    ASSERT_TRUE(ConnectLibrary(state, c.library));
    EXPECT_EQ(ProbeTrigger(state, kProfileTrigger), queue ? TriggerState::Missing : TriggerState::Enabled);

    ClearLog();
    Remove();
    EXPECT_EQ(Rows(QStringLiteral("SELECT * FROM DOCSADM.%1").arg(c.table.Name), c.library).size(), 1u);
    EXPECT_EQ(said(c.library, c.table.Name), c.removalSays ? 1 : 0) << LogText().toStdString();
    // The library check reads any table of the queue's name as the queue.
    if (!queue) {
      EXPECT_EQ(dmsim::CheckLibrary(*sim->Session(), c.library), QStringList{});
    }
  }
}

// A DBA's index or trigger under the name of one the program adds, on a table of theirs or on other
// columns, made in the engine's dialect (none: the program makes no such object on that engine), and
// the commands that meet it and so say it once: s set-up, r "Re-install Triggers", u a run, c "Clear
// Folders", d "Remove a Library", i "Create Folder_Item Indexes". The retired ACTIVITYLOG_TREL01 is
// neither needed nor dropped, so nothing says it. The index a rule of the library needs, under its
// name of the rule's columns' hash, joins the table once the library's rules are known.
struct DbaObject {
  const char* Kind;  // "Index", "Trigger" or "Table"
  const char* Name;
  const char* Table;
  const char* Keys;  // an index's keys, a table's columns
  bool Unique;
  bool SqlServerOnly;
  const char* SaidBy;
};

const DbaObject kDbaObjects[] = {
    {"Index", "PROFILE_TREL02", "PROFILE", "LAST_EDIT_DATE", false, false, "srud"},
    {"Index", "FOLDER_ITEM_TREL03", "FOLDER_ITEM", "PARENT", false, false, "srud"},
    {"Index", "FOLDER_ITEM_TREL04", "FOLDER_ITEM", "DOCNUMBER", false, false, "srud"},
    {"Index", "PROFILE_TREL01", "PROFILE", "AUTHOR", false, false, "srud"},
    {"Index", "ACTIVITYLOG_TREL02", "ACTIVITYLOG", "DOCNUMBER", true, false, "srud"},
    {"Index", "ROOT_OBJECT_TREL01", "DBA_AUDIT", "A, B", false, false, "srud"},
    {"Index", "ACTIVITYLOG_TREL01", "ACTIVITYLOG", "TYPIST", false, false, ""},
    {"Index", "TREL_FOLDER_LOCK_KEY", "DBA_AUDIT", "A", true, false, "sru"},
    {"Index", "TREL_ORDER_CHECK_KEY", "DBA_AUDIT", "B", false, false, "sru"},
    {"Index", "NEEDS_FOLDERING_LOCK_ORDER", "DBA_AUDIT", "C", false, false, "sru"},
    {"Index", "TREL_PROXY_INDEX", "DBA_AUDIT", "C, A", false, false, "s"},
    {"Index", "NEEDS_FOLDERING_INDEX", "DBA_AUDIT", "A, C", false, true, "s"},
    {"Index", "TREL_SETTINGS_INDEX", "DBA_AUDIT", "B, C", false, true, "s"},
    {"Index", "FOLDER_ITEM_TREL01", "FOLDER_ITEM", "DOCNUMBER, PARENT", true, true, "si"},
    {"Trigger", "PROFILE_NEEDS_FOLDERING", "DBA_AUDIT", "", false, false, "srud"},
    {"Trigger", "FOLDER_ITEM_NEEDS_FOLDERING", "DBA_AUDIT", "", false, false, "srud"},
    {"Table", "TREL_AUTOBUILDER", "TREL_AUTOBUILDER", "SID, NOTE", false, false, "sc"},
};

class ObjectsUnderTheProgramsNames : public TablesUnderTheProgramsNames {
 protected:
  bool Oracle() const { return GetParam().Db == Engine::Oracle; }

  // The table's objects, and a DBA's index under the name of the first index the library's rules need.
  void ListDbaObjects() {
    objects_.assign(std::begin(kDbaObjects), std::end(kDbaObjects));
    ASSERT_TRUE(ConnectLibrary(state, kMain));
    const std::optional<QMap<QString, QStringList>> needed = NeededRuleIndexes(state);
    ASSERT_TRUE(needed && !needed->isEmpty());
    ruleIndex_ = needed->firstKey().toStdString();
    objects_.push_back(
        {"Index", ruleIndex_.c_str(), "PROFILE", "LAST_EDIT_DATE, DOCNUMBER", false, false, "srud"});
  }

  void MakeDbaObjects() {
    SqlExec(kMain, Oracle()
                       ? QStringLiteral("CREATE TABLE DOCSADM.DBA_AUDIT (A NUMBER NULL, B VARCHAR2(40) "
                                        "NULL, C NUMBER NULL)")
                       : QStringLiteral("CREATE TABLE DOCSADM.DBA_AUDIT (A INT NULL, B VARCHAR(40) NULL, "
                                        "C INT NULL)"));
    SqlExec(kMain, QStringLiteral("CREATE TABLE DOCSADM.DBA_LOG (X INT NULL)"));
    SqlExec(kMain, QStringLiteral("INSERT INTO DOCSADM.DBA_AUDIT (A, B, C) VALUES (1, 'audit', 2)"));
    for (const DbaObject& o : objects_) {
      if (o.SqlServerOnly && Oracle()) continue;
      const QString name = QLatin1String(o.Name);
      const QString table = QLatin1String(o.Table);
      if (o.Kind == std::string("Index")) {
        SqlExec(kMain, QStringLiteral("CREATE %1INDEX %2 ON DOCSADM.%3 (%4)")
                           .arg(o.Unique ? QStringLiteral("UNIQUE ") : QString(), name, table,
                                QLatin1String(o.Keys)));
      } else if (o.Kind == std::string("Trigger")) {
        SqlExec(kMain,
                Oracle()
                    ? QStringLiteral("CREATE OR REPLACE TRIGGER DOCSADM.%1 AFTER INSERT ON DOCSADM.%2 "
                                     "FOR EACH ROW BEGIN INSERT INTO DOCSADM.DBA_LOG (X) VALUES (:NEW.A); "
                                     "END; ")
                          .arg(name, table)
                    : QStringLiteral("CREATE TRIGGER DOCSADM.%1 ON DOCSADM.%2 AFTER INSERT AS\r\nINSERT "
                                     "INTO DOCSADM.DBA_LOG (X) SELECT A FROM INSERTED")
                          .arg(name, table));
      } else {
        SqlExec(kMain,
                QStringLiteral("CREATE TABLE DOCSADM.%1 (SID INT NULL, NOTE VARCHAR(40) NULL)").arg(name));
        SqlExec(kMain, QStringLiteral("INSERT INTO DOCSADM.%1 (SID, NOTE) VALUES (7, 'dba')").arg(name));
      }
    }
  }

  // Each object is there as the DBA made it, and each of their tables keeps its one row.
  void ExpectKept(const char* step) {
    SCOPED_TRACE(step);
    for (const DbaObject& o : objects_) {
      if (o.SqlServerOnly && Oracle()) continue;
      SCOPED_TRACE(o.Name);
      const QString name = QLatin1String(o.Name);
      if (o.Kind == std::string("Index")) {
        IndexShape theirs{name, QLatin1String(o.Table),
                          QString::fromLatin1(o.Keys).split(QStringLiteral(", ")), o.Unique};
        EXPECT_EQ(ProbeIndexMaker(state, theirs), TableMaker::Program);
      } else if (o.Kind == std::string("Trigger")) {
        QString table;
        ProbeTriggerMaker(state, name, &table);
        EXPECT_EQ(table, QLatin1String(o.Table));
      } else {
        EXPECT_EQ(Scalar(kMain, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.%1").arg(name)),
                  QStringLiteral("1"));
      }
    }
    EXPECT_EQ(Scalar(kMain, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.DBA_AUDIT")), QStringLiteral("1"));
  }

  // How often `text` says each object is not the program's, against what the command `step` says.
  void ExpectSaidOnce(const QString& text, char command, const char* step) {
    SCOPED_TRACE(step);
    for (const DbaObject& o : objects_) {
      if (o.SqlServerOnly && Oracle()) continue;
      const int said = text.count(QStringLiteral("%1 %2 in library MAINLIB was not made by Ambrellis (")
                                      .arg(QLatin1String(o.Kind), QLatin1String(o.Name)));
      EXPECT_EQ(said, std::string(o.SaidBy).find(command) != std::string::npos ? 1 : 0) << o.Name << '\n'
                                                                                        << text.toStdString();
    }
  }

  std::vector<DbaObject> objects_;
  std::string ruleIndex_;
};

// Every kind of object the program adds, each under a DBA's object of its name, through every command
// that meets them: each is said once by each, none is dropped, replaced or taken for the program's, and
// what the program makes where nothing stands in its way is made all the same.
TEST_P(ObjectsUnderTheProgramsNames, AreSaidOnceByEachCommandAndKept) {
  StartLibraries({{kMain, GetParam().Db}}, GetParam().VendorCode);
  ASSERT_NO_FATAL_FAILURE(ListDbaObjects());
  MakeDbaObjects();

  dialogs.Expect(BoxAnswer::Yes);  // continue
  dialogs.Expect(BoxAnswer::Ok);   // the profile trigger's name is another's
  dialogs.Expect(BoxAnswer::Ok);
  MNAmbrellisSetup_Click(state);
  ASSERT_FALSE(dialogs.boxes.empty());
  // Without its triggers the library queues nothing: the set-up is not complete.
  EXPECT_TRUE(dialogs.boxes.back().text.contains(QStringLiteral("Setup did not complete successfully")))
      << dialogs.boxes.back().text.toStdString();
  ExpectSaidOnce(LogText(), 's', "set-up");
  ExpectKept("set-up");
  EXPECT_EQ(IndexMakerOf(state, QStringLiteral("CREATE INDEX PROFILE_TREL03 ON DOCSADM.PROFILE (AUTHOR)")),
            TableMaker::Program);
  // The lock table's key is another's index: no workstation takes a place through it.
  ASSERT_TRUE(ConnectLibrary(state, kMain));
  EXPECT_FALSE(FolderLockTableOurs(state));

  ClearLog();
  dialogs.boxes.clear();
  dialogs.Expect(BoxAnswer::Yes);  // continue
  dialogs.Expect(BoxAnswer::Ok);   // the profile trigger's name is another's
  dialogs.Expect(BoxAnswer::Ok);
  MNAmbrellisReInstallTriggers_Click(state);
  ASSERT_FALSE(dialogs.boxes.empty());
  EXPECT_TRUE(dialogs.boxes.back().text.startsWith(
      QStringLiteral("Ambrellis did NOT successfully re-install the trigger for MAINLIB")))
      << dialogs.boxes.back().text.toStdString();
  ExpectSaidOnce(LogText(), 'r', "re-install");
  ExpectKept("re-install");

  ASSERT_TRUE(ConnectLibrary(state, kMain));
  ExpectSaidOnce(LibraryLacksText(state), 'u', "run");
  // The profile trigger's name is on the DBA's table: no menu entry offers to switch it.
  EXPECT_FALSE(ui.menuVisible.value(QStringLiteral("MNAmbrellisToggleTrigger"), true));

  ClearLog();
  dialogs.boxes.clear();
  for (BoxAnswer answer : {BoxAnswer::Yes, BoxAnswer::Yes, BoxAnswer::Ok}) dialogs.Expect(answer);
  ClearLibraryFolders(state, LibraryClearServices());
  ASSERT_FALSE(dialogs.boxes.empty());
  EXPECT_EQ(dialogs.boxes.back().text, QStringLiteral("No Ambrellis items to remove from library MAINLIB"));
  EXPECT_FALSE(LogText().contains(QStringLiteral("Unable to read the folders to remove")))
      << LogText().toStdString();
  ExpectSaidOnce(LogText(), 'c', "clear");
  ExpectKept("clear");

  if (!Oracle()) {
    ClearLog();
    dialogs.boxes.clear();
    dialogs.Expect(BoxAnswer::Ok);
    MNAmbrellisCreateIndexes_Click(state);
    ExpectSaidOnce(LogText(), 'i', "folder-item indexes");
    ExpectKept("folder-item indexes");
  }

  ClearLog();
  dialogs.boxes.clear();
  Remove();
  ASSERT_EQ(dialogs.boxes.size(), 2u);
  EXPECT_TRUE(dialogs.boxes.back().text.contains(QStringLiteral("were successfully removed, and ")))
      << dialogs.boxes.back().text.toStdString() << LogText().toStdString();
  ExpectSaidOnce(LogText(), 'd', "removal");
  ExpectKept("removal");
  EXPECT_EQ(dmsim::CheckLibrary(*sim->Session(), kMain), QStringList{});
}

// The commands beside set-up tell set-up's tables by the columns set-up makes them with.
TEST(SetUpTableShapes, AreTheColumnsSetUpMakes) {
  EXPECT_EQ(ProxyTableShape().Columns, SystemTableShape(TableKind::Proxy).Columns);
  EXPECT_EQ(AutobuilderTableShape().Columns, SystemTableShape(TableKind::Autobuilder).Columns);
}

INSTANTIATE_TEST_SUITE_P(Engines, ObjectsUnderTheProgramsNames,
                         ::testing::Values(EngineCase{"SqlServer", Engine::SqlServer, 1},
                                           EngineCase{"Oracle", Engine::Oracle, 2}),
                         EngineCaseName);

INSTANTIATE_TEST_SUITE_P(Engines, TablesUnderTheProgramsNames,
                         ::testing::Values(EngineCase{"SqlServer", Engine::SqlServer, 1},
                                           EngineCase{"Oracle", Engine::Oracle, 2}),
                         EngineCaseName);

}  // namespace
