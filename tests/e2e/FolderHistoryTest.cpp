// The histories a library grows. The platform's records of adds: every add into a folder leaves its
// record on the folder, and nothing takes those records away. The road's reads and clean-ups of an
// item's own add records must find them without going through that history, and whatever day the
// platform dated them. The queue's backlog: a library just set up, or queued whole, holds a row for
// every document, and the statements about one item's row must find it without walking the others;
// a pass reads its own station's rows and the waiting ones, not another station's backlog. The
// folders and documents: a creation, the search for a top-level folder, public or not, and the like
// documents' claim read the few rows they are about, however many folders and documents the library
// holds.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <tuple>
#include <utility>

#include "FakeUi.h"
#include "ScriptedDialogs.h"
#include "SimulatedLogOn.h"
#include "common/SettingsStore.h"
#include "common/SharedState.h"
#include "common/library/LibraryConnection.h"
#include "common/rules/RuleIndexes.h"
#include "engine/pipeline/DocumentPipeline.h"
#include "engine/pipeline/FilingStages.h"
#include "engine/runloop/RunLoop.h"
#include "platform/dmsim/LibraryCheck.h"
#include "platform/dmsim/LibraryDatabase.h"
#include "platform/dmsim/SimHooks.h"
#include "platform/dmsim/Simulator.h"
#include "setup/TriggerCommands.h"

namespace amb::test {
namespace {

using dmsim::Engine;

const QString kLibrary = QStringLiteral("MAINLIB");
constexpr int kHistory = 500;  // records of earlier adds on each folder, by each user

class FolderHistory : public ::testing::TestWithParam<Engine> {
 protected:
  QString Session() const { return dir.path() + QStringLiteral("/library/session.ini"); }

  // A command of the simulator's tool on the test's session (init makes it).
  int Tool(const QStringList& arguments) {
    QProcess tool;
    tool.start(QStringLiteral(DMSIM_TOOL),
               arguments.first() == QLatin1String("init")
                   ? arguments
                   : arguments + QStringList{QStringLiteral("--session"), Session()});
    if (!tool.waitForFinished(120000)) return -1;
    EXPECT_EQ(tool.exitCode(), 0)
        << QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError()).toStdString();
    return tool.exitCode();
  }

  // The simulator of the test's library, made by init and set-up, with `documents` queued.
  std::unique_ptr<dmsim::Simulator> MakeLibrary(int documents) {
    const QString engine =
        GetParam() == Engine::Oracle ? QStringLiteral("oracle") : QStringLiteral("sqlserver");
    if (Tool({QStringLiteral("init"), dir.path() + QStringLiteral("/library"), QStringLiteral("--engine"),
              engine}) != 0 ||
        Tool({QStringLiteral("setup")}) != 0 ||
        Tool({QStringLiteral("add-documents"), QString::number(documents)}) != 0)
      return nullptr;
    QString error;
    auto config = dmsim::SessionConfig::Load(Session(), &error);
    EXPECT_TRUE(config) << error.toStdString();
    return config ? std::make_unique<dmsim::Simulator>(*config) : nullptr;
  }

  // The run left nothing queued and the library check finds nothing.
  static void ExpectEverythingFiledAndSound(dmsim::Simulator& sim) {
    auto db = sim.Session()->Database(kLibrary);
    EXPECT_EQ(db->Run(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.NEEDS_FOLDERING")).Rows[0][0].toInt(), 0);
    EXPECT_EQ(dmsim::CheckLibrary(*sim.Session(), kLibrary), QStringList{});
  }

  // One run of "&Go!" over the queue, by `clock` (empty: the real one); the statements it sent.
  std::vector<dmsim::StatementRecord> Go(dmsim::Simulator& sim, std::function<QDateTime()> clock = {}) {
    FakeUi ui;
    ScriptedDialogs dialogs;
    SettingsStore settings(dir.path() + QStringLiteral("/settings"));
    SharedState state;
    state.Ui = &ui;
    state.Dialog = &dialogs;
    state.Settings = &settings;
    state.Clock = std::move(clock);
    state.Program.LogFilePath = dir.path() + QStringLiteral("/Ambrellis.LOG");
    state.Program.MachineName = QStringLiteral("WS1");
    state.Program.CommandLine = QStringLiteral("/G");
    TickForRun(ui, kLibrary);
    LogOnToSimulator(state, sim);
    EXPECT_TRUE(ConnectLibrary(state, kLibrary));
    sim.Hooks().Statements.clear();
    FilingStages stages;
    DocumentPipeline pipeline(&stages);
    RunLoop(state, pipeline, RunLoopHooks{{}, {}, {}, [](int) {}, dir.path(), {}, {}, {}}).Button_Go_Click();
    return std::exchange(sim.Hooks().Statements, {});
  }

  // "Re-install Triggers" from the menu, answered as a user keeping the queue and the folder-item
  // trigger answers it; it must say it succeeded.
  void ReinstallTriggers(dmsim::Simulator& sim) {
    FakeUi ui;
    ScriptedDialogs dialogs;
    SettingsStore settings(dir.path() + QStringLiteral("/settings"));
    SharedState state;
    state.Ui = &ui;
    state.Dialog = &dialogs;
    state.Settings = &settings;
    state.Program.LogFilePath = dir.path() + QStringLiteral("/Ambrellis.LOG");
    state.Program.MachineName = QStringLiteral("WS1");
    TickForRun(ui, kLibrary);
    LogOnToSimulator(state, sim);
    ASSERT_TRUE(ConnectLibrary(state, kLibrary));
    dialogs.Expect(BoxAnswer::Yes);  // continue
    dialogs.Expect(BoxAnswer::No);   // new profiles only
    dialogs.Expect(BoxAnswer::No);   // keep the folder-item trigger
    dialogs.Expect(BoxAnswer::Ok);
    MNAmbrellisReInstallTriggers_Click(state);
    ASSERT_EQ(dialogs.boxes.size(), 4u);
    EXPECT_EQ(dialogs.boxes[3].text,
              QStringLiteral("Ambrellis successfully re-installed the trigger for ") + kLibrary);
  }

  QTemporaryDir dir;
};

// How SQLite goes through `table` for one statement as it ran.
QStringList TablePlan(dmsim::LibraryDatabase& db, const QString& ran, QLatin1String table) {
  QStringList steps;
  for (const auto& row : db.Run(QStringLiteral("EXPLAIN QUERY PLAN ") + ran).Rows) {
    const QString detail = row.back().toString();
    if (detail.contains(table)) steps << detail;
  }
  return steps;
}
QStringList ActivityPlan(dmsim::LibraryDatabase& db, const QString& ran) {
  return TablePlan(db, ran, QLatin1String("ACTIVITYLOG"));
}
QStringList QueuePlan(dmsim::LibraryDatabase& db, const QString& ran) {
  return TablePlan(db, ran, QLatin1String("NEEDS_FOLDERING"));
}

// Each list of a mark's documents in the library's folder-item queue trigger, as SQLite runs it for
// one new item, reads FOLDER_ITEM through the program's index by mark and document alone; there are
// `expected` lists.
void ExpectMarkedItemsListedByTheProgramsIndex(dmsim::LibraryDatabase& db, int expected) {
  static const QRegularExpression kList(QStringLiteral(
      "SELECT DISTINCT DOCNUMBER FROM FOLDER_ITEM WHERE .*?HAS_PROPS = '[XG]'( COLLATE DMCI)?"));
  static const QRegularExpression kNewValue(QStringLiteral("\\bNEW\\.\\w+"));
  static const QRegularExpression kByMark(
      QStringLiteral("^SEARCH FOLDER_ITEM USING (COVERING )?INDEX FOLDER_ITEM_TREL04 \\(HAS_PROPS=\\?\\)"));
  int lists = 0;
  for (const auto& row : db.Run(QStringLiteral("SELECT sql FROM DOCSADM.sqlite_master "
                                               "WHERE type = 'trigger' AND tbl_name = 'FOLDER_ITEM'"))
                             .Rows)
    for (const auto& match : kList.globalMatch(row[0].toString())) {
      const QString list = match.captured().replace(kNewValue, QStringLiteral("7"));
      SCOPED_TRACE(list.toStdString());
      const QStringList plan =
          TablePlan(db, QStringLiteral("SELECT 1 WHERE 7 IN (%1)").arg(list), QLatin1String("FOLDER_ITEM"));
      ASSERT_FALSE(plan.isEmpty());
      for (const QString& step : plan) EXPECT_TRUE(kByMark.match(step).hasMatch()) << step.toStdString();
      ++lists;
    }
  EXPECT_EQ(lists, expected);
}

// The deletes by which the library's queue triggers take an item's earlier row before queueing it
// again, as the simulator runs them, for the item numbered `sid`.
QStringList TriggerQueueDeletes(dmsim::LibraryDatabase& db, int sid) {
  static const QRegularExpression kDelete(QStringLiteral("DELETE FROM NEEDS_FOLDERING [^;]*"));
  static const QRegularExpression kNewValue(QStringLiteral("\\bNEW\\.\\w+"));
  QStringList deletes;
  for (const auto& row :
       db.Run(QStringLiteral("SELECT sql FROM DOCSADM.sqlite_master WHERE type = 'trigger'")).Rows)
    for (const auto& match : kDelete.globalMatch(row[0].toString()))
      deletes << match.captured().replace(kNewValue, QString::number(sid));
  return deletes;
}

TEST_P(FolderHistory, AFoldersOwnAddRecordsAreFoundWithoutItsHistory) {
  const auto made = MakeLibrary(4);
  ASSERT_TRUE(made);
  dmsim::Simulator& sim = *made;
  Go(sim);
  auto db = sim.Session()->Database(kLibrary);
  // Years of adds by every user, the program's own among them.
  ASSERT_TRUE(
      db->Run(QStringLiteral("WITH RECURSIVE n(v) AS "
                             "(SELECT 1 UNION ALL SELECT v + 1 FROM n WHERE v < %1) INSERT "
                             "INTO DOCSADM.ACTIVITYLOG (DOCNUMBER, TYPIST, ACTIVITY_TYPE, START_DATE) "
                             "SELECT F.DOCNUMBER, U.SYSTEM_ID, 46, '2020-01-01' FROM n, DOCSADM.FOLDER F, "
                             "DOCSADM.PEOPLE U")
                  .arg(kHistory))
          .Ok);
  ASSERT_EQ(Tool({QStringLiteral("add-documents"), QStringLiteral("4")}), 0);

  // One item's records are sought by its number; the items that hold a creation record by the
  // program's user (a creation clears them at its end) by type and user.
  static const QRegularExpression kOneItem(
      QStringLiteral("ACTIVITYLOG_TREL02 \\(ACTIVITY_TYPE=\\? AND TYPIST=\\? AND DOCNUMBER=\\?\\)"));
  static const QRegularExpression kCreated(
      QStringLiteral("ACTIVITYLOG_TREL02 \\(ACTIVITY_TYPE=\\? AND TYPIST=\\?\\)"));
  int reads = 0;
  for (const auto& statement : Go(sim)) {
    if (!statement.Text.contains(QLatin1String("ACTIVITY_TYPE")) || statement.Translated.contains(u';'))
      continue;
    const QStringList plan = ActivityPlan(*db, statement.Translated);
    SCOPED_TRACE(statement.Text.toStdString());
    ASSERT_FALSE(plan.isEmpty());
    const bool createdSet = statement.Text.contains(QLatin1String("IN (SELECT A.DOCNUMBER"));
    for (const QString& step : plan)
      EXPECT_TRUE(kOneItem.match(step).hasMatch() || (createdSet && kCreated.match(step).hasMatch()))
          << step.toStdString();
    ++reads;
  }
  EXPECT_GT(reads, 0);
  ExpectEverythingFiledAndSound(sim);
}

// Every statement that finds one item's queue row by its SID seeks that row through an index that
// leads with SID: the run's lock, read-back and disposal of the item, and the triggers' delete as a
// save queues it again. Through the lock-order index they would read every queued row of the table.
TEST_P(FolderHistory, AnItemsQueueRowIsFoundWithoutTheQueuesBacklog) {
  const auto made = MakeLibrary(4);
  ASSERT_TRUE(made);
  dmsim::Simulator& sim = *made;
  auto db = sim.Session()->Database(kLibrary);
  static const QRegularExpression kBySid(
      QStringLiteral("USING (COVERING )?INDEX \\w+ \\((LOCKED_BY=\\? AND )?SID=\\?"));
  const QStringList deletes = TriggerQueueDeletes(*db, 7);
  EXPECT_EQ(deletes.size(), 3);
  for (const QString& deletion : deletes) {
    SCOPED_TRACE(deletion.toStdString());
    const QStringList plan = QueuePlan(*db, deletion);
    ASSERT_FALSE(plan.isEmpty());
    for (const QString& step : plan) EXPECT_TRUE(kBySid.match(step).hasMatch()) << step.toStdString();
  }

  static const QRegularExpression kOneItem(QStringLiteral("NEEDS_FOLDERING.*\\bSID = \\d"));
  int reads = 0;
  for (const auto& statement : Go(sim)) {
    if (!kOneItem.match(statement.Text).hasMatch() || statement.Translated.contains(u';')) continue;
    const QStringList plan = QueuePlan(*db, statement.Translated);
    SCOPED_TRACE(statement.Text.toStdString());
    ASSERT_FALSE(plan.isEmpty());
    for (const QString& step : plan) EXPECT_TRUE(kBySid.match(step).hasMatch()) << step.toStdString();
    ++reads;
  }
  EXPECT_GT(reads, 0);
  ExpectEverythingFiledAndSound(sim);
}

// A library set up by an earlier version: its folder items indexed by mark alone, as the platform may
// have them, and not by the program's index of mark and document; many items without a mark, as the
// platform's adds leave them; its statistics taken, as a server keeps them. The folder-item queue
// trigger, on every insert, lists the documents of each mark it asks about. After "Re-install
// Triggers", the step the run's warning names, each list reads the marked items alone through the
// program's index, which leads with the mark and holds the item's document, not every item of the
// library in document order; so too once the statistics are taken again.
TEST_P(FolderHistory, AfterTheUpgradeTheFolderItemTriggerListsOnlyTheMarkedItems) {
  const auto made = MakeLibrary(4);
  ASSERT_TRUE(made);
  dmsim::Simulator& sim = *made;
  Go(sim);
  auto db = sim.Session()->Database(kLibrary);
  for (const char* earlier :
       {"DROP INDEX IF EXISTS DOCSADM.FOLDER_ITEM_TREL04",
        "CREATE INDEX DOCSADM.FOLDER_ITEM_HAS_PROPS ON FOLDER_ITEM (HAS_PROPS)",
        "WITH RECURSIVE n(v) AS (SELECT 1 UNION ALL SELECT v + 1 FROM n WHERE v < 2000) "
        "INSERT INTO DOCSADM.FOLDER_ITEM (SYSTEM_ID, PARENT, PARENT_LIBRARY, DOCNUMBER, "
        "LIBRARY, NODE_TYPE, HAS_PROPS) SELECT 900000 + v, 800000 + v / 50, 0, "
        "900000 + v, 0, 'D', CASE WHEN v % 2 = 0 THEN '' END FROM n",
        "ANALYZE DOCSADM"})
    ASSERT_TRUE(db->Run(QString::fromLatin1(earlier)).Ok) << earlier;
  // Each mark's test and the item's own; on Oracle the test and the update of the item's mark.
  const int lists = GetParam() == Engine::SqlServer ? 3 : 2;
  ReinstallTriggers(sim);
  ExpectMarkedItemsListedByTheProgramsIndex(*db, lists);
  ASSERT_TRUE(db->Run(QStringLiteral("ANALYZE DOCSADM")).Ok);
  ExpectMarkedItemsListedByTheProgramsIndex(*db, lists);
  // The items that stood for the platform's adds name no folder or document of the library.
  ASSERT_TRUE(db->Run(QStringLiteral("DELETE FROM DOCSADM.FOLDER_ITEM WHERE SYSTEM_ID > 900000")).Ok);
  ExpectEverythingFiledAndSound(sim);
}

// Another station holds a backlog of queued documents. The pass's check for waiting work and its
// release of this station's stale locks read this station's own rows and the waiting ones through
// the index by holder, and not the other station's rows; the backlog stays as it was.
TEST_P(FolderHistory, APassReadsNoRowOfAnotherStationsBacklog) {
  const auto made = MakeLibrary(4);
  ASSERT_TRUE(made);
  dmsim::Simulator& sim = *made;
  auto db = sim.Session()->Database(kLibrary);
  ASSERT_TRUE(db->Run(QStringLiteral("WITH RECURSIVE n(v) AS "
                                     "(SELECT 1 UNION ALL SELECT v + 1 FROM n WHERE v < 300) INSERT "
                                     "INTO DOCSADM.NEEDS_FOLDERING (SID, TABLE_NAME, STATUS, LOCKED_BY, "
                                     "RETRY_COUNT) SELECT 900000 + v, 'PROFILE', -1, 'WS2', 0 FROM n"))
                  .Ok);
  static const QRegularExpression kByHolder(
      QStringLiteral("NEEDS_FOLDERING +WHERE (\\(LOCKED_BY|(TABLE_NAME = 'PROFILE' AND )?LOCKED_BY IN)"));
  int reads = 0;
  for (const auto& statement : Go(sim)) {
    if (!kByHolder.match(statement.Text).hasMatch()) continue;
    SCOPED_TRACE(statement.Text.toStdString());
    const QStringList plan = QueuePlan(*db, statement.Translated);
    ASSERT_FALSE(plan.isEmpty());
    for (const QString& step : plan)
      EXPECT_TRUE(step.contains(QLatin1String("INDEX NEEDS_FOLDERING_HOLDER (LOCKED_BY")))
          << step.toStdString();
    ++reads;
  }
  EXPECT_GE(reads, 3);
  EXPECT_EQ(db->Run(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.NEEDS_FOLDERING "
                                   "WHERE LOCKED_BY = 'WS2' AND STATUS = -1"))
                .Rows[0][0]
                .toInt(),
            300);
  EXPECT_EQ(db->Run(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.NEEDS_FOLDERING")).Rows[0][0].toInt(), 300);
}

// The library holds many documents and another station's backlog. The first pass's look for queued
// documents that were transferred reads the queue's free rows through the index by holder, each
// spelling apart so that no row is kept while it counts, and each row's profile by its number: neither
// the library's profiles nor the other station's rows.
TEST_P(FolderHistory, TheFirstPassFindsTransferredDocumentsFromTheQueuesFreeRows) {
  const auto made = MakeLibrary(4);
  ASSERT_TRUE(made);
  dmsim::Simulator& sim = *made;
  auto db = sim.Session()->Database(kLibrary);
  const QString rows =
      QStringLiteral("WITH RECURSIVE n(v) AS (SELECT 1 UNION ALL SELECT v + 1 FROM n WHERE v < 300) ");
  for (
      const char* insert :
      {"INSERT INTO DOCSADM.PROFILE (SYSTEM_ID, DOCNUMBER, DOCNAME, APPLICATION, ITEM_TYPE, STATUS) "
       "SELECT 900000 + v, 900000 + v, printf('Filed %03d', v), 1, 'D', CASE WHEN v % 2 = 0 THEN 4 ELSE 0 END "
       "FROM n",
       "INSERT INTO DOCSADM.NEEDS_FOLDERING (SID, TABLE_NAME, STATUS, LOCKED_BY, RETRY_COUNT) "
       "SELECT 900000 + v, 'PROFILE', -1, 'WS2', 0 FROM n"})
    ASSERT_TRUE(db->Run(rows + QLatin1String(insert)).Ok) << insert;
  ASSERT_TRUE(db->Run(QStringLiteral("ANALYZE")).Ok);
  int counts = 0;
  for (const auto& statement : Go(sim)) {
    if (!statement.Text.startsWith(QLatin1String("SELECT COUNT(*)")) ||
        !statement.Text.contains(QLatin1String("P.STATUS = 4")))
      continue;
    SCOPED_TRACE(statement.Text.toStdString());
    const QStringList plan = TablePlan(*db, statement.Translated, QLatin1String(""));
    const QStringList queue = plan.filter(QStringLiteral("NEEDS_FOLDERING"));
    ASSERT_EQ(queue.size(), 2) << plan.join(u'\n').toStdString();
    for (const QString& step : queue)
      EXPECT_TRUE(step.contains(QLatin1String("INDEX NEEDS_FOLDERING_HOLDER (LOCKED_BY")))
          << step.toStdString();
    for (const QString& step : plan) {
      EXPECT_FALSE(step.startsWith(QLatin1String("SCAN P"))) << step.toStdString();
      EXPECT_FALSE(step.contains(QLatin1String("MULTI-INDEX OR"))) << step.toStdString();
    }
    ++counts;
  }
  EXPECT_EQ(counts, 1);
  EXPECT_EQ(db->Run(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.NEEDS_FOLDERING WHERE LOCKED_BY = 'WS2'"))
                .Rows[0][0]
                .toInt(),
            300);
  EXPECT_EQ(dmsim::CheckLibrary(*sim.Session(), kLibrary), QStringList{});
}

// The library holds many folders its users made. A new sub-folder's creation looks for the folders an
// earlier creation left under the same name among those that hold its user's creation record, and
// reads no other folder's profile.
TEST_P(FolderHistory, ACreationReadsNoOtherFoldersProfile) {
  const auto made = MakeLibrary(4);
  ASSERT_TRUE(made);
  dmsim::Simulator& sim = *made;
  auto db = sim.Session()->Database(kLibrary);
  const QString others =
      QStringLiteral("WITH RECURSIVE n(v) AS (SELECT 1 UNION ALL SELECT v + 1 FROM n WHERE v < 300) ");
  for (const char* insert :
       {"INSERT INTO DOCSADM.PROFILE (SYSTEM_ID, DOCNUMBER, DOCNAME, APPLICATION, ITEM_TYPE, STATUS) "
        "SELECT 900000 + v, 900000 + v, printf('Folder %03d', v), "
        "(SELECT SYSTEM_ID FROM DOCSADM.APPS WHERE APPLICATION = 'FOLDER'), 'F', 0 FROM n",
        "INSERT INTO DOCSADM.FOLDER (SYSTEM_ID, DOCNUMBER) SELECT 900000 + v, 900000 + v FROM n"})
    ASSERT_TRUE(db->Run(others + QLatin1String(insert)).Ok) << insert;
  int searches = 0;
  for (const auto& statement : Go(sim)) {
    if (!statement.Text.contains(QLatin1String("UNION ALL SELECT 2, F.DOCNUMBER"))) continue;
    SCOPED_TRACE(statement.Text.toStdString());
    // The folders as F, their profiles as P.
    static const QRegularExpression kFolderScan(QStringLiteral("^SCAN (F|P)\\b"));
    for (const QString& step : TablePlan(*db, statement.Translated, QLatin1String("")))
      EXPECT_FALSE(kFolderScan.match(step).hasMatch()) << step.toStdString();
    ++searches;
  }
  EXPECT_GT(searches, 0);
  ExpectEverythingFiledAndSound(sim);
}

// A retroactive rule makes its folders in a library of many documents with a backlog in the queue.
// The like documents' queueing finds the documents alike in the rule's columns through the set-up's
// index on the one that holds the fewest (the matter before the author, either before the type), or,
// for a rule that names a custom column, through the index its stored rule was given (here by
// set-up run again over the rule stored before), and asks for each whether it is queued by its
// number, and the claim of their waiting rows reads the profile of each queued document by its
// number, not the library's whole profile table.
TEST_P(FolderHistory, LikeDocumentsAreClaimedWithoutReadingEveryProfile) {
  const auto made = MakeLibrary(4);
  ASSERT_TRUE(made);
  dmsim::Simulator& sim = *made;
  auto db = sim.Session()->Database(kLibrary);
  // The library's one rule, retroactive, its levels `levels`, stored as the editor stores it.
  const auto storeRule = [&](const QString& levels) {
    bool stored = db->Run(QStringLiteral("DELETE FROM DOCSADM.TREL_SETTINGS WHERE SUB_KEY = 'ALIKE'")).Ok;
    for (const auto& [field, text, value, type] :
         {std::tuple{"RULE_VALUES", QStringLiteral("%APPLICATION.APPLICATION% <> 'FOLDER'"), 1, 1},
          std::tuple{"RULE_TEMPLATE", levels, 0, 1}, std::tuple{"RULE_RETROACTIVE", QString(), 1, 2}})
      stored = db->Run(QStringLiteral(
                           "INSERT INTO DOCSADM.TREL_SETTINGS (MASTER_KEY, SECTION_KEY, SUB_KEY, "
                           "KEY_TYPE, CHAR_VAL, INT_VAL) VALUES ('AMBRELLIS', ?1, 'ALIKE', ?2, ?3, ?4)"),
                       {QString::fromLatin1(field), type, text, value})
                   .Ok &&
               stored;
    return stored;
  };
  // Each level kind, alone and as the shipped and stored rules name them together: the like documents
  // are read through an index of every column the rule names, never a whole matter, author or type.
  const auto ruleIndex = [](std::initializer_list<const char*> columns, const char* used) {
    QStringList names;
    for (const char* column : columns) names << QLatin1String(column);
    return RuleIndexName(names) + QStringLiteral(" (") + QLatin1String(used);
  };
  const struct {
    const char* levels;  // null: the default rule, while the library stores none
    QString index;
    bool customColumn = false;
  } cases[] = {
      {nullptr, ruleIndex({"MATTER", "DOCUMENTTYPE", "APPLICATION"}, "MATTER=? AND DOCUMENTTYPE=?")},
      {"CLIENTS %\\% [%MATTER.CLIENT_ID.CLIENT_ID%] %MATTER.CLIENT_ID.CLIENT_NAME% %\\% "
       "[%MATTER.CLIENT_ID.CLIENT_ID%.%MATTER.MATTER_ID%] %MATTER.MATTER_NAME% %\\% %DOCUMENTTYPE.TYPE_ID%",
       ruleIndex({"MATTER", "DOCUMENTTYPE", "APPLICATION"}, "MATTER=? AND DOCUMENTTYPE=?")},
      {"CLIENTS %\\% %MATTER.CLIENT_ID.CLIENT_NAME% %\\% %AUTHOR.USER_ID%",
       ruleIndex({"MATTER", "AUTHOR", "APPLICATION"}, "MATTER=? AND AUTHOR=?")},
      {"%AUTHOR.PRIMARY_GROUP.GROUP_ID% %\\% %AUTHOR.USER_ID% %\\% %DOCUMENTTYPE.TYPE_ID%",
       ruleIndex({"AUTHOR", "DOCUMENTTYPE", "APPLICATION"}, "AUTHOR=? AND DOCUMENTTYPE=?")},
      {"TYPES %\\% %DOCUMENTTYPE.TYPE_ID%", ruleIndex({"DOCUMENTTYPE", "APPLICATION"}, "DOCUMENTTYPE=?")},
      {"CUSTOM %\\% %MATTER.MATTER_ID% %\\% %CUSTOM1%",
       ruleIndex({"MATTER", "CUSTOM1", "APPLICATION"}, "MATTER=? AND CUSTOM1=?"), true},
      {"CUSTOM %\\% %CUSTOM1%", ruleIndex({"CUSTOM1", "APPLICATION"}, "CUSTOM1=? AND APPLICATION=?)"), true},
  };
  bool first = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.levels ? c.levels : "the default rule");
    if (c.levels) {
      ASSERT_TRUE(storeRule(QLatin1String(c.levels)));
      // Set-up run again makes the index the stored rule needs, as the editor's save does; the
      // documents are queued after it.
      ASSERT_EQ(Tool({QStringLiteral("setup")}), 0);
    }
    if (!std::exchange(first, false)) {
      ASSERT_EQ(Tool({QStringLiteral("add-documents"), QStringLiteral("4")}), 0);
    }
    if (c.customColumn) {
      ASSERT_TRUE(db->Run(QStringLiteral("UPDATE DOCSADM.PROFILE SET CUSTOM1 = 'Value ' || (DOCNUMBER % 2) "
                                         "WHERE DOCNUMBER IN (SELECT SID FROM DOCSADM.NEEDS_FOLDERING)"))
                      .Ok);
    }
    int reads = 0;
    for (const auto& statement : Go(sim)) {
      const bool queueing = statement.Text.startsWith(QLatin1String("INSERT INTO DOCSADM.NEEDS_FOLDERING"));
      const bool claiming = statement.Text.contains(QLatin1String("STATUS = 8")) &&
                            statement.Text.contains(QLatin1String("DOCSADM.PROFILE P"));
      if (!queueing && !claiming) continue;
      SCOPED_TRACE(statement.Text.toStdString());
      // The queue as NF in the queueing, the profiles as P in the claim.
      static const QRegularExpression kQueued(QStringLiteral("^(SCAN|SEARCH) NF\\b"));
      static const QRegularExpression kProfiles(QStringLiteral("^(SCAN|SEARCH) P\\b"));
      int steps = 0;
      for (const QString& step : TablePlan(*db, statement.Translated, QLatin1String(""))) {
        if (queueing && kQueued.match(step).hasMatch()) {
          EXPECT_TRUE(step.contains(QLatin1String("(SID=?"))) << step.toStdString();
          ++steps;
        }
        if (kProfiles.match(step).hasMatch()) {
          EXPECT_TRUE(step.contains(queueing ? c.index : QLatin1String("PROFILE_DOCNUMBER (DOCNUMBER=?)")))
              << step.toStdString();
          ++steps;
        }
      }
      EXPECT_EQ(steps, queueing ? 2 : 1);
      ++reads;
    }
    EXPECT_GE(reads, 3);
    // The documents of earlier folders that the new ones queued are filed by the next pass.
    Go(sim);
    ExpectEverythingFiledAndSound(sim);
  }
}

// The library's users made many top-level folders: public ones, each with its root object, or
// folders kept to their makers, each with a folder filed in it. The search for the rule's top-level
// folder reads the folders of its name through the set-up's index `index`, not the profile of every
// folder nor every folder's links; it finds the folder the run made, whatever the others.
void ExpectTopLevelFolderFoundByName(dmsim::Simulator& sim, bool publicRule, QLatin1String index,
                                     const std::function<std::vector<dmsim::StatementRecord>()>& go) {
  auto db = sim.Session()->Database(kLibrary);
  // One rule, filing by document type under its top-level folder "Matters".
  for (const auto& [field, text, value, type] :
       {std::tuple{"RULE_VALUES", "%APPLICATION.APPLICATION% <> ''FOLDER''", 1, 1},
        std::tuple{"RULE_TEMPLATE", "Matters %\\% %DOCUMENTTYPE.TYPE_ID%", 0, 1},
        std::tuple{"RULE_CREATE_PUBLIC_FOLDERS", "", publicRule ? 1 : 0, 2}})
    ASSERT_TRUE(db->Run(QStringLiteral("INSERT INTO DOCSADM.TREL_SETTINGS (MASTER_KEY, SECTION_KEY, SUB_KEY, "
                                       "KEY_TYPE, CHAR_VAL, INT_VAL) VALUES ('AMBRELLIS', '%1', 'CLIENTS', "
                                       "%2, '%3', %4)")
                            .arg(QLatin1String(field), QString::number(type), QLatin1String(text),
                                 QString::number(value)))
                    .Ok);
  const QString others =
      QStringLiteral("WITH RECURSIVE n(v) AS (SELECT 1 UNION ALL SELECT v + 1 FROM n WHERE v < 300) ");
  const QString folders =
      QStringLiteral("INSERT INTO DOCSADM.FOLDER (SYSTEM_ID, DOCNUMBER) SELECT %1 + v, %1 + v FROM n");
  const QString profiles = QStringLiteral(
      "INSERT INTO DOCSADM.PROFILE (SYSTEM_ID, DOCNUMBER, DOCNAME, APPLICATION, ITEM_TYPE, STATUS) "
      "SELECT %1 + v, %1 + v, printf('%2 %03d', v), "
      "(SELECT SYSTEM_ID FROM DOCSADM.APPS WHERE APPLICATION = 'FOLDER'), 'F', 0 FROM n");
  QStringList inserts{profiles.arg(QString::number(900000), QLatin1String("Matters")), folders.arg(900000)};
  if (publicRule)
    inserts << QStringLiteral(
        "INSERT INTO DOCSADM.ROOT_OBJECT (SYSTEM_ID, DOCNUMBER, DISPLAYNAME, NODE_TYPE, LIBRARY) "
        "SELECT 900000 + v, 900000 + v, printf('Matters %03d', v), 'F', 0 FROM n");
  else
    inserts << profiles.arg(QString::number(910000), QLatin1String("Client")) << folders.arg(910000)
            << QStringLiteral(
                   "INSERT INTO DOCSADM.FOLDER_ITEM (SYSTEM_ID, PARENT, PARENT_LIBRARY, DOCNUMBER, LIBRARY, "
                   "DISPLAYNAME, NODE_TYPE, \"NEXT\", ISFIRST, STATUS) SELECT 910000 + v, 900000 + v, 0, "
                   "910000 + v, 0, printf('Client %03d', v), 'F', 0, 'Y', 0 FROM n");
  for (const QString& insert : inserts) ASSERT_TRUE(db->Run(others + insert).Ok) << insert.toStdString();

  int searches = 0;
  int leftSearches = 0;
  for (const auto& statement : go()) {
    // The search for a profile a stopped creation left without its folder, sent at each creation:
    // through the creation records by type and user, not the library's profiles, activity, folders
    // or links (the lock table holds only the places at work).
    if (statement.Text.contains(QLatin1String("FROM DOCSADM.PROFILE F WHERE F.DOCNUMBER IN"))) {
      SCOPED_TRACE(statement.Text.toStdString());
      static const QRegularExpression kLibraryScan(QStringLiteral(
          "^SCAN (F|P|D|I|R|A|FI|DOCSADM\\.(PROFILE|ACTIVITYLOG|FOLDER|FOLDER_ITEM|ROOT_OBJECT))\\b"));
      for (const QString& step : TablePlan(*db, statement.Translated, QLatin1String("")))
        EXPECT_FALSE(kLibraryScan.match(step).hasMatch()) << step.toStdString();
      ++leftSearches;
      continue;
    }
    if (!statement.Text.startsWith(QLatin1String("SELECT F.DOCNUMBER"))) continue;
    SCOPED_TRACE(statement.Text.toStdString());
    // The folders as F, their profiles as P, the root objects as R, the links as FI.
    static const QRegularExpression kScan(QStringLiteral("^SCAN (F|P|R|FI|P1|DOCSADM\\.\\w+)\\b"));
    bool byName = false;
    for (const QString& step : TablePlan(*db, statement.Translated, QLatin1String(""))) {
      EXPECT_FALSE(kScan.match(step).hasMatch()) << step.toStdString();
      byName = byName || step.contains(QStringLiteral("INDEX ") + index);
    }
    EXPECT_TRUE(byName);
    ++searches;
  }
  EXPECT_GT(searches, 0);
  EXPECT_GT(leftSearches, 0);
  EXPECT_EQ(
      db->Run(QStringLiteral(
                  "SELECT COUNT(*) FROM DOCSADM.FOLDER F "
                  "WHERE NOT EXISTS (SELECT 1 FROM DOCSADM.FOLDER_ITEM I WHERE I.DOCNUMBER = F.DOCNUMBER)"))
          .Rows[0][0]
          .toInt(),
      301);
}

TEST_P(FolderHistory, APublicFolderIsFoundWithoutTheOtherPublicFolders) {
  const auto made = MakeLibrary(4);
  ASSERT_TRUE(made);
  ExpectTopLevelFolderFoundByName(*made, true, QLatin1String("ROOT_OBJECT_TREL01"),
                                  [&] { return Go(*made); });
  ExpectEverythingFiledAndSound(*made);
}

TEST_P(FolderHistory, AFolderKeptToItsMakersIsFoundWithoutTheOtherTopLevelFolders) {
  const auto made = MakeLibrary(4);
  ASSERT_TRUE(made);
  ExpectTopLevelFolderFoundByName(*made, false, QLatin1String("PROFILE_TREL01"), [&] { return Go(*made); });
  ExpectEverythingFiledAndSound(*made);
}

// A document's filing begins before midnight and ends after: the platform dated its add by the
// evening, the clean-up runs on the next day. It clears every record the filing made and leaves
// another user's add of that evening.
TEST_P(FolderHistory, AFilingThatRunsPastMidnightLeavesNoAddRecordOfItsOwn) {
  const auto made = MakeLibrary(2);
  ASSERT_TRUE(made);
  dmsim::Simulator& sim = *made;
  auto db = sim.Session()->Database(kLibrary);
  const QString user = sim.Session()->Library(kLibrary)->UserId;
  const int document =
      db->Run(QStringLiteral("SELECT MAX(SID) FROM DOCSADM.NEEDS_FOLDERING")).Rows[0][0].toInt();
  ASSERT_TRUE(db->Run(QStringLiteral("INSERT INTO DOCSADM.ACTIVITYLOG (DOCNUMBER, TYPIST, ACTIVITY_TYPE, "
                                     "START_DATE) SELECT ?1, MIN(SYSTEM_ID), 47, '2026-03-10 00:00:00' "
                                     "FROM DOCSADM.PEOPLE WHERE UPPER(USER_ID) <> UPPER(?2)"),
                      {document, user})
                  .Ok);
  QDateTime now(QDate(2026, 3, 10), QTime(23, 59, 50));
  sim.Hooks().Clock = [&now] { return now; };
  // Midnight passes after the document's add, when its filing has stamped the folder it went into.
  dmsim::SimHooks& hooks = sim.Hooks();
  hooks.BeforeStatement(QStringLiteral("^SELECT LAST_EDIT_DATE, LAST_ACCESS_DATE, STATUS "
                                       "FROM DOCSADM\\.PROFILE WHERE DOCNUMBER = %1\\b")
                            .arg(document),
                        [&] {
                          hooks.BeforeStatement(QStringLiteral("^UPDATE DOCSADM\\.FOLDER SET LAST_UPDATE"),
                                                [&now] { now = now.addSecs(20); });
                        });
  Go(sim, [&now] { return now; });

  ASSERT_EQ(now.date(), QDate(2026, 3, 11)) << "the document's filing never reached its clean-up";
  const auto records = [&](const char* typist) {
    return db
        ->Run(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.ACTIVITYLOG A, DOCSADM.PEOPLE U "
                             "WHERE A.DOCNUMBER = ?1 AND A.ACTIVITY_TYPE IN (45, 46, 47) "
                             "AND U.SYSTEM_ID = A.TYPIST AND UPPER(U.USER_ID) %1 UPPER(?2)")
                  .arg(QLatin1String(typist)),
              {document, user})
        .Rows[0][0]
        .toInt();
  };
  EXPECT_EQ(records("="), 0);
  EXPECT_EQ(records("<>"), 1);
  ExpectEverythingFiledAndSound(sim);
}

INSTANTIATE_TEST_SUITE_P(BothEngines, FolderHistory, ::testing::Values(Engine::SqlServer, Engine::Oracle),
                         [](const auto& info) {
                           return info.param == Engine::Oracle ? std::string("Oracle")
                                                               : std::string("SqlServer");
                         });

}  // namespace
}  // namespace amb::test
