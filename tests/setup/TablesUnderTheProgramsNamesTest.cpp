// Tables a DBA made under the names of the program's own: set-up, "Re-install Triggers" and "Remove a
// Library" each say such a table once and leave it and its rows as they are.
#include "CommandFixture.h"
#include "common/sql/IndexProbe.h"
#include "platform/dmsim/LibraryCheck.h"
#include "setup/LibraryAdditions.h"
#include "setup/LibraryRemoval.h"
#include "setup/LibrarySetup.h"
#include "setup/TriggerCommands.h"
#include "setup/TriggerProbe.h"
#include "setup/TriggerTexts.h"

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
  const struct {
    QString library;
    DbaTable table;
    bool setUpCompletes;
  } cases[] = {
      {QStringLiteral("QUEUELIB"),
       {QStringLiteral("NEEDS_FOLDERING"), QStringLiteral("SID INT, NOTE VARCHAR(40)"),
        QStringLiteral("1, 'mine'")},
       false},
      {QStringLiteral("PROXYLIB"),
       {QStringLiteral("TREL_PROXY"), QStringLiteral("PROXY_SOURCE INT, OWNER_NAME VARCHAR(40)"),
        QStringLiteral("3, 'dba'")},
       true},
      {QStringLiteral("SETTINGSLIB"),
       {QStringLiteral("TREL_SETTINGS"), QStringLiteral("MASTER_KEY VARCHAR(64), NOTE VARCHAR(80)"),
        QStringLiteral("'DBA', 'kept'")},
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
    EXPECT_LE(said(c.library, c.table.Name), 1) << LogText().toStdString();
    // The library check reads any table of the queue's name as the queue.
    if (!queue) {
      EXPECT_EQ(dmsim::CheckLibrary(*sim->Session(), c.library), QStringList{});
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, TablesUnderTheProgramsNames,
                         ::testing::Values(EngineCase{"SqlServer", Engine::SqlServer, 1},
                                           EngineCase{"Oracle", Engine::Oracle, 2}),
                         EngineCaseName);

}  // namespace
