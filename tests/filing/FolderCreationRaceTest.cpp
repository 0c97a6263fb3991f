// Two workstations that need the same new folder at the same moment: the second one's creation is
// forced into the first one's, after the first has saved its folder and before it has filed it, at
// the top level and under a parent; one folder results. A place that another workstation holds
// makes the creation wait, and one that a stopped workstation left behind is taken over.
#include <sqlite3.h>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTimer>

#include "TwoStationFixture.h"
#include "common/library/LibraryConnection.h"
#include "common/library/LibraryFaults.h"
#include "common/library/QueueItem.h"
#include "common/sql/FolderCreationLock.h"
#include "common/sql/FolderLockTable.h"
#include "common/sql/SqlRunner.h"
#include "filing/CreateFolder.h"
#include "platform/dmsim/LibraryCheck.h"
#include "platform/dmsim/SimHooks.h"

namespace amb::test {
namespace {

class FolderCreationRaceTest : public TwoStationFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartTwoStations());
    ASSERT_EQ(LockRows(), 0);
  }

  static int Create(SharedState& station, const QString& name, int parent) {
    return CreateFolder(station, name, parent, QString(), 1, kMainLib, 0, kMainLib, QString(), kMainLib);
  }
  int Count(const QString& sql) { return Scalar(kMainLib, sql).toInt(); }
  int Folders() { return Count(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.FOLDER")); }
  int TopLevelFolders(const QString& name) {
    return Count(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.PROFILE P, DOCSADM.FOLDER F "
                                "WHERE F.DOCNUMBER = P.DOCNUMBER AND P.DOCNAME = '%1' "
                                "AND F.DOCNUMBER NOT IN (SELECT DOCNUMBER FROM DOCSADM.FOLDER_ITEM)")
                     .arg(name));
  }
};

TEST_P(FolderCreationRaceTest, ASecondStationInsideTheFirstOnesCreationMakesNoSecondFolder) {
  const int top = Create(state, QStringLiteral("Acme"), 0);
  ASSERT_NE(top, 0);
  const struct {
    const char* Title;
    QString Name;
    int Parent;
  } cases[] = {
      {"at the top level", QStringLiteral("Globex"), 0},
      {"under a parent", QStringLiteral("Reports"), top},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Title);
    const int folders = Folders();
    // The second station starts on the same folder once the first one has marked its new folder as
    // the system's own: saved, and not yet filed under the parent.
    int inside = -1;
    other.Clock = RacingClock();
    other.Run.FilingDeferred = false;
    state.Clock = [&] {
      const auto& sent = Hooks().Statements;
      if (inside < 0 && !sent.empty() &&
          sent.back().Text.startsWith(QLatin1String("UPDATE DOCSADM.FOLDER SET LAST_UPDATE"))) {
        inside = 0;
        inside = Create(other, c.Name, c.Parent);
      }
      return QDateTime::currentDateTime();
    };
    const int made = Create(state, c.Name, c.Parent);
    state.Clock = nullptr;
    ASSERT_NE(made, 0);
    ASSERT_GE(inside, 0) << "the second station never started";
    // It found the place held, made nothing, and its item waits for a later pass.
    EXPECT_EQ(inside, 0);
    EXPECT_TRUE(other.Run.FilingDeferred);
    // On that pass it finds the folder the first one made.
    EXPECT_EQ(Create(other, c.Name, c.Parent), made);
    EXPECT_EQ(Folders(), folders + 1);
    if (c.Parent == 0) {
      EXPECT_EQ(TopLevelFolders(c.Name), 1);
    } else {
      EXPECT_EQ(Chain(kMainLib, top), QStringList{c.Name});
    }
    EXPECT_EQ(LockRows(), 0);
  }
}

TEST_P(FolderCreationRaceTest, APlaceHeldElsewhereWaitsAndOneLeftBehindIsTakenOver) {
  const QString waits = QStringLiteral(
      "Warning: %1 is still creating folder \"%2\" under parent #0 in library MAINLIB - the item waits for a "
      "later pass");
  const QString takesOver = QStringLiteral(
      "Warning: Taking over the lock that %1 left on folder \"%2\" under parent #0 in library MAINLIB");
  const struct {
    const char* Title;
    QString Name;
    QString Holder;
    QString Since;
    bool Made;
  } cases[] = {
      {"another station holds it", QStringLiteral("Globex"), QStringLiteral("WS9"),
       QStringLiteral("2999-01-01 00:00:00"), false},
      {"a station that stopped long ago left it", QStringLiteral("Initech"), QStringLiteral("WS9"),
       QStringLiteral("2000-01-01 00:00:00"), true},
      {"this station left it in an earlier run", QStringLiteral("Umbrella"), QStringLiteral("WS1"),
       QStringLiteral("2999-01-01 00:00:00"), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Title);
    Exec(kMainLib,
         QStringLiteral("INSERT INTO DOCSADM.TREL_FOLDER_LOCK (PARENT_LIBRARY, PARENT, FOLDER_LIBRARY, "
                        "FOLDER_NAME, LOCKED_BY, LOCK_TIME) VALUES ('MAINLIB', 0, 'MAINLIB', '%1', "
                        "'%2', '%3')")
             .arg(c.Name.toUpper(), c.Holder, c.Since));
    state.Clock = RacingClock();
    state.Run.FilingDeferred = false;
    const int folders = Folders();
    const int made = Create(state, QStringLiteral("  %1 ").arg(c.Name), 0);
    state.Clock = nullptr;
    EXPECT_TRUE(Logged((c.Made ? takesOver : waits).arg(c.Holder, c.Name))) << LogText().toStdString();
    EXPECT_EQ(made != 0, c.Made);
    EXPECT_EQ(state.Run.FilingDeferred, !c.Made);
    EXPECT_EQ(Folders(), folders + (c.Made ? 1 : 0));
    // The holder's row stays while it holds the place; a place taken over is given back.
    EXPECT_EQ(LockRows(), c.Made ? 0 : 1);
    Exec(kMainLib, QStringLiteral("DELETE FROM DOCSADM.TREL_FOLDER_LOCK"));
  }
}

// Esc or Exit while the creation waits for another station's place ends the wait at once, as a stop
// does: the item waits for a later pass, and the holder's row stays.
TEST_P(FolderCreationRaceTest, EscEndsTheWaitForAPlaceHeldElsewhere) {
  Exec(kMainLib,
       QStringLiteral("INSERT INTO DOCSADM.TREL_FOLDER_LOCK (PARENT_LIBRARY, PARENT, FOLDER_LIBRARY, "
                      "FOLDER_NAME, LOCKED_BY, LOCK_TIME) VALUES ('MAINLIB', 0, 'MAINLIB', 'GLOBEX', 'WS9', "
                      "'2999-01-01 00:00:00')"));
  state.Run.FilingDeferred = false;
  state.Run.CancelFlag = false;
  // As Esc sets it, from the event loop the wait keeps running.
  QTimer::singleShot(200, [this] { state.Run.CancelFlag = true; });
  QElapsedTimer took;
  took.start();
  EXPECT_EQ(Create(state, QStringLiteral("Globex"), 0), 0);
  // A bound that only catches a wait that ignores Esc (it would last its 15 s).
  EXPECT_LT(took.elapsed(), 10000);
  EXPECT_TRUE(state.Run.FilingDeferred);
  EXPECT_TRUE(
      Logged(QStringLiteral("Warning: WS9 is still creating folder \"Globex\" under parent #0 in "
                            "library MAINLIB - the item waits for a later pass")))
      << LogText().toStdString();
  EXPECT_EQ(LockRows(), 1);
  EXPECT_EQ(dmsim::CheckLibrary(*sim->Session(), kMainLib), QStringList{});
}

// The insert that another station's row refuses is how the lock works, not a fault: it counts as
// no failed statement and logs no error, only an ordinary line while verbose logging is on. An
// insert refused with no station holding the place counts, unless the one tried again at once is
// taken (the holder gave the place back in between).
TEST_P(FolderCreationRaceTest, ALockInsertRefusedForAnotherStationsRowIsNoFailedStatement) {
  const FolderPlace place{kMainLib, 0, kMainLib, QStringLiteral("Globex")};
  const QString lost = QStringLiteral(
      "SQL Instruction Not Carried Out on MAINLIB because WS2 held the lock on folder \"Globex\" under "
      "parent #0");
  for (const int verbose : {1, 0}) {
    SCOPED_TRACE(verbose);
    ClearLog();
    ui.checks[QStringLiteral("CheckLogMethod")] = verbose;
    FolderCreationLock held(other, place);
    ASSERT_EQ(held.Take(), FolderLockOutcome::Held);
    const int failed = state.Run.FailedStatements;
    state.Clock = RacingClock();
    FolderCreationLock waiting(state, place);
    EXPECT_EQ(waiting.Take(), FolderLockOutcome::Busy);
    state.Clock = nullptr;
    EXPECT_EQ(state.Run.FailedStatements, failed);
    EXPECT_FALSE(LogText().contains(QStringLiteral("SQL Error #"))) << LogText().toStdString();
    EXPECT_EQ(LogText().contains(lost), verbose == 1) << LogText().toStdString();
    held.Release();
  }

  // Refused with no holder to be found each time: the inserts failed, and no workstation is said to
  // hold the place.
  const struct {
    int Refusals;
    int Counted;
    FolderLockOutcome Outcome;
  } cases[] = {{1, 0, FolderLockOutcome::Held},
               {2, 2, FolderLockOutcome::Held},
               {1000, -1, FolderLockOutcome::Failed}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Refusals);
    ClearLog();
    const int failed = state.Run.FailedStatements;
    Hooks().FailStatement(QStringLiteral("^INSERT INTO DOCSADM\\.TREL_FOLDER_LOCK"), 1005,
                          QStringLiteral("[DMSIM][SQL Server][SQLite] database is locked"), c.Refusals);
    FolderCreationLock lock(state, place);
    // The wait for a holder ends after a few rounds.
    if (c.Outcome == FolderLockOutcome::Failed) state.Clock = RacingClock();
    EXPECT_EQ(lock.Take(), c.Outcome);
    state.Clock = nullptr;
    if (c.Outcome == FolderLockOutcome::Failed) {
      Hooks().ClearStatementFaults();
      EXPECT_EQ(lock.Holder(), QString());
      EXPECT_GT(state.Run.FailedStatements, failed);
      EXPECT_FALSE(LogText().contains(QStringLiteral("Waiting for"))) << LogText().toStdString();
      continue;
    }
    lock.Release();
    EXPECT_EQ(state.Run.FailedStatements, failed + c.Counted);
    EXPECT_EQ(LogText().count(QStringLiteral("SQL Error #1005")), c.Counted) << LogText().toStdString();
  }
  EXPECT_EQ(LockRows(), 0);
  EXPECT_EQ(dmsim::CheckLibrary(*sim->Session(), kMainLib), QStringList());
}

// A run stopped between a sub-folder's save and its filing leaves the folder in no chain. The next
// creation of the name under the place's lock removes it before it makes the one it files, unless
// another place of the name is held (a creation at work there keeps its folder); a folder of the
// name that no creation left (a top-level one) stays.
TEST_P(FolderCreationRaceTest, AStoppedCreationsUnfiledFolderGoesBeforeTheNextIsMade) {
  AddFolder(kMainLib, 900, QStringLiteral("Reports"), QStringLiteral("AMBRELLIS Rule One"));
  const auto unfiled = [&] {
    return Count(
        QStringLiteral("SELECT COUNT(*) FROM DOCSADM.FOLDER F, DOCSADM.PROFILE P "
                       "WHERE P.DOCNUMBER = F.DOCNUMBER AND P.DOCNAME = 'Reports' "
                       "AND F.DOCNUMBER NOT IN (SELECT DOCNUMBER FROM DOCSADM.FOLDER_ITEM)"));
  };
  const QRegularExpression removing(
      QStringLiteral("^Removing folder #\\d+ \"Reports\", which an earlier run left unfiled$"));
  const struct {
    const char* Title;
    QString Parent;
    bool HeldElsewhere;
  } cases[] = {
      {"nothing else holds the name", QStringLiteral("Acme"), false},
      {"another station holds a place of the name", QStringLiteral("Globex"), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Title);
    const int top = Create(state, c.Parent, 0);
    ASSERT_NE(top, 0);
    const int folders = Folders();
    Hooks().BeforeStatement(QStringLiteral("^UPDATE DOCSADM.FOLDER SET LAST_UPDATE"),
                            [&] { Hooks().StopAtStatementNumber(Hooks().StatementsSent()); });
    EXPECT_EQ(Create(state, QStringLiteral("Reports"), top), 0);
    Hooks().FailFromStatementNumber(0, dmsim::SimHooks::FaultsFrom::Everything);
    ASSERT_EQ(unfiled(), 2);
    if (c.HeldElsewhere)
      Exec(kMainLib,
           QStringLiteral("INSERT INTO DOCSADM.TREL_FOLDER_LOCK (PARENT_LIBRARY, PARENT, "
                          "FOLDER_LIBRARY, FOLDER_NAME, LOCKED_BY, LOCK_TIME) VALUES ('MAINLIB', 0, "
                          "'MAINLIB', 'REPORTS', 'WS9', '2999-01-01 00:00:00')"));

    ClearLog();
    const int made = Create(state, QStringLiteral("Reports"), top);
    ASSERT_NE(made, 0);
    EXPECT_EQ(LogLines().filter(removing).size(), c.HeldElsewhere ? 0 : 1) << LogText().toStdString();
    EXPECT_EQ(Chain(kMainLib, top), QStringList{QStringLiteral("Reports")});
    EXPECT_EQ(unfiled(), c.HeldElsewhere ? 2 : 1);
    EXPECT_EQ(Folders(), folders + (c.HeldElsewhere ? 2 : 1));
    EXPECT_EQ(LockRows(), c.HeldElsewhere ? 1 : 0);
    Exec(kMainLib, QStringLiteral("DELETE FROM DOCSADM.TREL_FOLDER_LOCK"));
  }
  EXPECT_EQ(
      Scalar(kMainLib, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.FOLDER WHERE DOCNUMBER = 900")).toInt(),
      1);
}

// A run stopped between a folder's profile save and the folder's own save leaves a folder profile
// without its FOLDER row, which no look for the folder finds. The next creation of the name, at the
// top or under a parent, removes it before it makes the folder.
TEST_P(FolderCreationRaceTest, AProfileSavedWithoutItsFolderGoesBeforeTheNextIsMade) {
  const int top = Create(state, QStringLiteral("Acme"), 0);
  ASSERT_NE(top, 0);
  const auto profilesWithoutFolder = [&] {
    return Count(
        QStringLiteral("SELECT COUNT(*) FROM DOCSADM.PROFILE P "
                       "WHERE P.ITEM_TYPE = 'F' "
                       "AND NOT EXISTS (SELECT 1 FROM DOCSADM.FOLDER F WHERE F.DOCNUMBER = P.DOCNUMBER)"));
  };
  // With `LeftElsewhere`, an earlier stopped run of this workstation also left another place of the
  // name held: no creation is at work there, so the profile still goes.
  const struct {
    const char* Name;
    int Parent;
    bool LeftElsewhere;
  } cases[] = {{"Globex", 0, false}, {"Reports", top, false}, {"Initech", 0, true}, {"Agendas", top, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const QString name = QString::fromLatin1(c.Name);
    // The profile's save goes through; the folder's save and the clean-up after it fail.
    Hooks().FailDmCallNumber(Hooks().DmCallsMade() + 2);
    Hooks().FailNextDelete(5, QStringLiteral("Delete refused"));
    EXPECT_EQ(Create(state, name, c.Parent), 0);
    ASSERT_EQ(profilesWithoutFolder(), 1);
    EXPECT_EQ(LockRows(), 0)
        << "the place is given back: the next creation of the name looks for the profile";
    if (c.LeftElsewhere)
      Exec(kMainLib, QStringLiteral("INSERT INTO DOCSADM.TREL_FOLDER_LOCK (PARENT_LIBRARY, PARENT, "
                                    "FOLDER_LIBRARY, FOLDER_NAME, LOCKED_BY, LOCK_TIME) VALUES ('MAINLIB', "
                                    "%1, 'MAINLIB', '%2', '%3', '2999-01-01 00:00:00')")
                         .arg(QString::number(top + 1000), name.toUpper(),
                              QueueStationName(state.Program.MachineName)));

    const int made = Create(state, name, c.Parent);
    ASSERT_NE(made, 0);
    EXPECT_EQ(profilesWithoutFolder(), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.PROFILE WHERE DOCNAME = '%1'").arg(name)),
              1);
    EXPECT_EQ(LockRows(), c.LeftElsewhere ? 1 : 0);
    Exec(kMainLib, QStringLiteral("DELETE FROM DOCSADM.TREL_FOLDER_LOCK"));
  }
  EXPECT_EQ(dmsim::CheckLibrary(*sim->Session(), kMainLib), QStringList());
}

// A run stopped anywhere in a folder's creation, at a statement or while the platform saved (between
// the folder's profile and the folder itself, say), then a next run that gives back at its start the
// places its predecessor left held, as every run does, and makes the folder: one whole folder of the
// name, no profile without its folder, no place held, and a sound library. At the top and under a
// parent; every statement and DM call of the creation in turn.
TEST_P(FolderCreationRaceTest, ACreationStoppedAnywhereIsMadeWholeByTheNextRun) {
  const int top = Create(state, QStringLiteral("Acme"), 0);
  ASSERT_NE(top, 0);
  const auto profilesOfName = [&](const QString& name) {
    return Count(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.PROFILE WHERE DOCNAME = '%1'").arg(name));
  };
  const struct {
    const char* Title;
    int Parent;
  } places[] = {{"at the top level", 0}, {"under a parent", top}};
  for (const auto& place : places) {
    SCOPED_TRACE(place.Title);
    // The steps of one creation at the place, counted on a creation without a stop.
    const int statementsBefore = Hooks().StatementsSent();
    const int callsBefore = Hooks().DmCallsMade();
    ASSERT_NE(Create(state, QStringLiteral("Counted %1").arg(place.Parent), place.Parent), 0);
    const int statements = Hooks().StatementsSent() - statementsBefore;
    const int calls = Hooks().DmCallsMade() - callsBefore;
    ASSERT_GT(calls, 1);
    for (int step = 1; step <= statements + calls; ++step) {
      const bool atCall = step > statements;
      const int k = atCall ? step - statements : step;
      const QString name = QStringLiteral("Stopped %1 %2%3")
                               .arg(QString::number(place.Parent),
                                    atCall ? QStringLiteral("C") : QStringLiteral("S"), QString::number(k));
      SCOPED_TRACE(name.toStdString());
      if (atCall)
        Hooks().StopAtDmCallNumber(Hooks().DmCallsMade() + k);
      else
        Hooks().StopAtStatementNumber(Hooks().StatementsSent() + k);
      Create(state, name, place.Parent);
      Hooks().StopAtDmCallNumber(0);
      Hooks().FailFromStatementNumber(0, dmsim::SimHooks::FaultsFrom::Everything);

      ASSERT_TRUE(ConnectLibrary(state, kMainLib));
      ReleaseLeftFolderLocks(state);
      const int made = Create(state, name, place.Parent);
      ASSERT_NE(made, 0);
      EXPECT_EQ(profilesOfName(name), 1);
      if (place.Parent != 0) {
        EXPECT_EQ(Chain(kMainLib, top).count(name), 1);
      }
      EXPECT_EQ(LockRows(), 0);
      ASSERT_EQ(dmsim::CheckLibrary(*sim->Session(), kMainLib), QStringList());
    }
  }
}

// Cloud hosts' names are long and often differ only at their end; each host keeps its own place.
TEST_P(FolderCreationRaceTest, HostsWhoseLongNamesShareTheirBeginningKeepTheirOwnPlaces) {
  const QString stem = QStringLiteral("build-agent-westeurope-pool-0042");  // 32 characters
  state.Program.MachineName = stem + QStringLiteral("-a.internal.cloudapp.net");
  other.Program.MachineName = stem + QStringLiteral("-b.internal.cloudapp.net");
  FolderCreationLock held(other, FolderPlace{kMainLib, 0, kMainLib, QStringLiteral("Globex")});
  ASSERT_EQ(held.Take(), FolderLockOutcome::Held);

  state.Clock = RacingClock();
  state.Run.FilingDeferred = false;
  const int folders = Folders();
  EXPECT_EQ(Create(state, QStringLiteral("Globex"), 0), 0) << LogText().toStdString();
  state.Clock = nullptr;
  EXPECT_TRUE(state.Run.FilingDeferred);
  EXPECT_EQ(Folders(), folders);
  EXPECT_EQ(Scalar(kMainLib, QStringLiteral("SELECT LOCKED_BY FROM DOCSADM.TREL_FOLDER_LOCK")),
            QueueStationName(other.Program.MachineName))
      << "the lock is written under the name the queue knows the station by";

  held.Release();
  EXPECT_NE(Create(state, QStringLiteral("Globex"), 0), 0);
  EXPECT_EQ(LockRows(), 0);
}

// A library set up before the lock table existed creates its folders without one, and without
// statements that fail on the missing table.
TEST_P(FolderCreationRaceTest, ALibraryWithoutTheLockTableCreatesWithoutFailedStatements) {
  Exec(kMainLib, QStringLiteral("DROP TABLE DOCSADM.TREL_FOLDER_LOCK"));
  const size_t mark = Hooks().Statements.size();
  EXPECT_NE(Create(state, QStringLiteral("Globex"), 0), 0);
  const auto& sent = Hooks().Statements;
  for (size_t i = mark; i < sent.size(); ++i)
    EXPECT_EQ(sent[i].ErrorNumber, 0)
        << sent[i].Text.toStdString() << " -> " << sent[i].ErrorText.toStdString();
}

// A library that another program locks just as a new folder's place is asked for is at fault: the
// creation ends there with nothing made and nothing more sent, not even the folder's own save, and
// its document waits for a later run, which makes the folder.
TEST_P(FolderCreationRaceTest, ALibraryLockedAtTheFolderLockEndsTheCreationWithNothingMoreSent) {
  const QString file = sim->Session()->Database(kMainLib)->Config().File;
  sqlite3* keeper = nullptr;
  int statements = -1;
  int calls = -1;
  Hooks().BeforeStatement(QStringLiteral(R"(^INSERT INTO DOCSADM\.TREL_FOLDER_LOCK )"), [&] {
    statements = Hooks().StatementsSent();
    calls = Hooks().DmCallsMade();
    if (sqlite3_open(QFile::encodeName(file).constData(), &keeper) == SQLITE_OK)
      sqlite3_exec(keeper, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
  });
  state.Run.FilingDeferred = false;
  const int folders = Folders();
  EXPECT_EQ(Create(state, QStringLiteral("Globex"), 0), 0);
  sqlite3_close(keeper);
  ASSERT_GE(statements, 0) << "the lock was never asked for";
  EXPECT_TRUE(ConnectedLibraryFaulted(state));
  // The insert that met the lock, and nothing after it.
  EXPECT_LE(Hooks().StatementsSent(), statements + 1);
  EXPECT_EQ(Hooks().DmCallsMade(), calls);
  EXPECT_TRUE(state.Run.FilingDeferred);
  EXPECT_EQ(Folders(), folders);

  ForgetLibraryFaults(state);
  EXPECT_NE(Create(state, QStringLiteral("Globex"), 0), 0);
  EXPECT_EQ(Folders(), folders + 1);
  EXPECT_EQ(LockRows(), 0);
  EXPECT_EQ(dmsim::CheckLibrary(*sim->Session(), kMainLib), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Engines, FolderCreationRaceTest,
                         ::testing::Values(Engine::SqlServer, Engine::Oracle), [](const auto& info) {
                           return info.param == Engine::Oracle ? std::string("Oracle")
                                                               : std::string("SqlServer");
                         });

}  // namespace
}  // namespace amb::test
