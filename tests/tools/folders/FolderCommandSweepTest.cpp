// The folder commands stopped half-way, at every statement of their run in turn, over two libraries:
// statement k fails alone, or the run stops at k (k and everything after it fails, then the program
// starts afresh); then the command is run again to its end. Both libraries must then hold what a run
// without faults followed by the same rerun leaves (keys aside), pass the library check, and no box
// may have reported success over libraries unlike a successful run's. The state a stop leaves at each
// statement of the run passes the check as well: all of them are checked in one run, before each of
// its statements, whatever the sweep samples.
// The sweep samples its statements; LIBRARY_SWEEP_FULL=1 runs every one, SWEEP_ONLY=k only k;
// SWEEP_TRACE=1 prints the first statement that failed in each stopped run.
#include <QRegularExpression>
#include <QSet>
#include <cstdio>
#include <functional>

#include "../workspaces/RegistryFixture.h"
#include "GoingOnUser.h"
#include "LibraryDump.h"
#include "SimulatedLogOn.h"
#include "StatementSweep.h"
#include "common/SettingsStore.h"
#include "common/sql/FolderLockTable.h"
#include "platform/dmsim/LibraryCheck.h"
#include "tools/folders/DuplicateMerge.h"
#include "tools/folders/LibraryClearing.h"
#include "tools/workspaces/FolderCommandServices.h"

namespace amb::test {
namespace {

const QDateTime kNow(QDate(2024, 5, 15), QTime(10, 0));
const QString kLibraries[] = {kMainLib, kDocLib};

// A merge appends the items it moves at the end of the folder it keeps, and puts them in name order
// before the duplicate it moved them from goes: a folder out of name order while a duplicate of it
// still stands beside it (the check names both), or while it holds duplicates the next pass merges,
// is a merge under way, which its rerun finishes. Any other chain out of name order is a fault.
QStringList WithoutMergesUnderWay(const QStringList& breaches) {
  static const QRegularExpression outOfOrder(
      QStringLiteral("^(\\w+): folder ([0-9]+): its chain is out of name order"));
  static const QRegularExpression oneName(
      QStringLiteral("^(\\w+): folder ([0-9]+) holds sub-folders ([0-9, ]+) of one name"));
  QSet<QString> merging;
  for (const QString& breach : breaches) {
    const QRegularExpressionMatch m = oneName.match(breach);
    if (!m.hasMatch()) continue;
    merging.insert(m.captured(1) + u':' + m.captured(2));
    for (const QString& folder : m.captured(3).split(QStringLiteral(", ")))
      merging.insert(m.captured(1) + u':' + folder);
  }
  QStringList left;
  for (const QString& breach : breaches) {
    const QRegularExpressionMatch m = outOfOrder.match(breach);
    if (!m.hasMatch() || !merging.contains(m.captured(1) + u':' + m.captured(2))) left << breach;
  }
  return left;
}

// One program run on a workstation's copies of the libraries.
class Station : public SweptStation {
 public:
  Station(const dmsim::SessionConfig& base, const QString& folder)
      : SweptStation(base, folder, kMainLib, kNow) {
    state.Dialog = &user;
    LogOnAndConnect({kDocLib, kMainLib});
  }

  QString LastBox() const { return user.boxes.isEmpty() ? QString() : user.boxes.last(); }
  // Both libraries, each line led by its library's name.
  QStringList Dump() {
    QStringList lines;
    for (const QString& library : kLibraries)
      for (const QString& line : DumpLibrary(*Sim().Session()->Database(library)).Lines)
        lines << library + QStringLiteral(": ") + line;
    return lines;
  }
  QStringList Breaches() { return WithoutMergesUnderWay(LibraryBreaches(Sim(), kLibraries)); }

  GoingOnUser user;
};

struct FolderCommand {
  const char* Name;
  void (*Lay)(class FolderCommandSweep&);
  std::function<void(SharedState&)> Run;
  const char* Success;  // how the closing box of a successful run begins
  QStringList Counted;  // the work its closing box counts, each count's text after its number
  std::vector<NamedStatement> Named = {};  // tried whatever the sweep samples
};

struct SweepCase {
  const char* Name;
  Engine Db;
  size_t Command;
};

class FolderCommandSweep : public RegistryFixture, public ::testing::WithParamInterface<SweepCase> {
 public:
  using FolderFixture::AddDocument;
  using FolderFixture::AddFolder;
  using FolderFixture::AddLink;
  using FolderFixture::RemoteId;
  using LibraryFixture::Exec;
  using RegistryFixture::Item;
  using RegistryFixture::Workspace;

  void Chained(const QString& library, int parent, const std::vector<std::pair<int, int>>& links,
               const QString& nodeType, int parentLibrary = 0, int itemLibrary = 0) {
    for (size_t i = 0; i < links.size(); ++i)
      AddLink(library, links[i].first, parent, links[i].second, Name(library, links[i].second),
              i + 1 < links.size() ? links[i + 1].first : 0,
              i == 0 ? QStringLiteral("Y") : QStringLiteral("N"), parentLibrary, itemLibrary, nodeType);
  }
  // The folder-lock table in both libraries, as set-up makes it.
  void MakeFolderLockTables() {
    for (const QString& library : kLibraries)
      for (const QString& statement : FolderLockTableStatements(state.Library.DatabaseEngine))
        SqlExec(library, QString(statement).replace(QLatin1String("[OWNER]"), QLatin1String("DOCSADM")));
  }
  QString Name(const QString& library, int docnumber) {
    return Scalar(library,
                  QStringLiteral("SELECT DOCNAME FROM DOCSADM.PROFILE WHERE DOCNUMBER = %1").arg(docnumber));
  }

 protected:
  void SetUp() override {
    StartMode(GetParam().Db == Engine::Oracle ? RegistryMode::Oracle : RegistryMode::SqlServerLike);
    Exec(kMainLib, QStringLiteral("CREATE TABLE DOCSADM.TREL_SETTINGS (MASTER_KEY VARCHAR(20), "
                                  "SECTION_KEY VARCHAR(40), SUB_KEY VARCHAR(80), INT_VAL INTEGER)"));
  }

  // The libraries as laid, copied once; each run works on copies of these.
  void Prepare() {
    for (const QString& library : kLibraries)
      Exec(library, QStringLiteral("SELECT 1 FROM DOCSADM.PROFILE WHERE 1 = 0"));
    laidOut.Save(*sim);
  }

  SweptRun RunCommand(const FolderCommand& command, const QString& folder, int k, bool stop) {
    Station w(laidOut.Base(), folder);
    SweptRun outcome = RunOnStation(w, command.Run, k, stop);
    // A box that counts errors does not report success.
    outcome.Reported = outcome.LastBox.startsWith(QLatin1String(command.Success)) &&
                       (!outcome.LastBox.contains(QLatin1String("error(s)")) ||
                        outcome.LastBox.contains(QLatin1String(" 0 error(s)")));
    return outcome;
  }

  void Sweep(const FolderCommand& command) {
    command.Lay(*this);
    Prepare();
    const SweptRun first = RunCommand(command, laidOut.NewStation(QStringLiteral("clean")), 0, false);
    ASSERT_TRUE(first.LastBox.startsWith(QLatin1String(command.Success))) << first.LastBox.toStdString();
    ASSERT_TRUE(first.Reported) << first.LastBox.toStdString();
    ASSERT_EQ(first.Breaches, QStringList());
    const SweptRun expected = RunCommand(command, dir.path() + QStringLiteral("/clean"), 0, false);
    ASSERT_EQ(BoxCounts(expected.LastBox, {QStringLiteral("error(s)")}).front(), 0)
        << expected.LastBox.toStdString();
    ASSERT_EQ(expected.Breaches, QStringList());
    // What the check finds in the libraries as laid (folders the command is to merge) is no fault
    // of a stopped run, nor is the row of a folder whose removal is under way: the rerun finishes it,
    // as the comparison of the rerun's libraries with a clean rerun's shows.
    const QStringList laid = Station(laidOut.Base(), laidOut.NewStation(QStringLiteral("laid"))).Breaches();
    const auto stopLeft = [&](const QString& breach) {
      return !LaidBreach(breach, laid) && !breach.endsWith(QLatin1String(": its removal is under way"));
    };
    // Every state a stop leaves, each statement's in one run, which the sampled stops below may miss.
    Station stops(laidOut.Base(), laidOut.NewStation(QStringLiteral("stops")));
    for (const StopBreach& stop : BreachesAtEveryStop(stops, command.Run))
      if (stopLeft(stop.Breach))
        ADD_FAILURE() << command.Name << " stopped at " << stop.At << " ("
                      << stop.Statement.left(200).toStdString() << "): " << stop.Breach.toStdString();
    SweepPlan plan;
    plan.Title = std::string(GetParam().Name) + ' ' + command.Name;
    plan.Command = command.Name;
    plan.Counted = command.Counted;
    plan.Run = [&](const QString& folder, int k, bool stop) { return RunCommand(command, folder, k, stop); };
    plan.NewStation = [&](int k) { return laidOut.NewStation(QStringLiteral("k%1").arg(k)); };
    plan.Differences = Differences;
    plan.StopLeft = stopLeft;
    plan.Named = command.Named;
    SweepEveryStatement(plan, first, expected);
  }

  LaidLibraries laidOut{dir.path(), kLibraries};
};

// Duplicates "Smith" 120, 250 and 251 filed in one chain in folder 10, each holding a document, with
// duplicate sub-folders "Matter" 300 and 301 under 120 and 250 (a second pass); DOCLIB files its
// document 804 into 250 and keeps JSMITH's workspace items for 250 and 251 as MAINLIB does. Every
// folder has security on and a trustee row, which a removal must not leave behind its profile. The
// documents' names come before "Matter": the merge appends them out of name order.
void LayDuplicates(FolderCommandSweep& t) {
  const QString f = QStringLiteral("F");
  const QString d = QStringLiteral("D");
  t.AddFolder(kMainLib, 10, QStringLiteral("Parent"), QStringLiteral("AMBRELLIS"));
  for (int folder : {120, 250, 251})
    t.AddFolder(kMainLib, folder, QStringLiteral("Smith"), QStringLiteral("AMBRELLIS"));
  for (int folder : {300, 301})
    t.AddFolder(kMainLib, folder, QStringLiteral("Matter"), QStringLiteral("AMBRELLIS"));
  for (int folder : {10, 120, 250, 251, 300, 301}) {
    t.Exec(kMainLib, QStringLiteral("INSERT INTO DOCSADM.SECURITY (THING, PERSONORGROUP, ACCESSRIGHTS) "
                                    "VALUES (%1, 1, 63)")
                         .arg(folder));
    t.Exec(kMainLib,
           QStringLiteral("UPDATE DOCSADM.PROFILE SET DEFAULT_RIGHTS = 1 WHERE DOCNUMBER = %1").arg(folder));
  }
  for (int doc : {801, 802, 803, 805}) t.AddDocument(kMainLib, doc, QStringLiteral("Doc %1").arg(doc));
  t.AddDocument(kDocLib, 804, QStringLiteral("Doc 804"));
  t.Chained(kMainLib, 10, {{1, 120}, {2, 250}, {3, 251}}, f);
  t.Chained(kMainLib, 120, {{11, 801}, {12, 300}}, d);
  t.Chained(kMainLib, 250, {{13, 802}, {14, 301}}, d);
  t.Chained(kMainLib, 251, {{15, 803}}, d);
  t.Chained(kMainLib, 301, {{16, 805}}, d);
  for (int id : {12, 14})
    t.Exec(kMainLib,
           QStringLiteral("UPDATE DOCSADM.FOLDER_ITEM SET NODE_TYPE = 'F' WHERE SYSTEM_ID = %1").arg(id));
  const int docInMain = t.RemoteId(kMainLib, kDocLib);
  const int mainInDoc = t.RemoteId(kDocLib, kMainLib);
  t.AddLink(kMainLib, 17, 250, 804, QStringLiteral("Doc 804"), 0, QStringLiteral("N"), 0, docInMain);
  t.Exec(kMainLib, QStringLiteral("UPDATE DOCSADM.FOLDER_ITEM SET \"NEXT\" = 17 WHERE SYSTEM_ID = 14"));
  t.AddLink(kDocLib, 17, 250, 804, QStringLiteral("Doc 804"), 0, QStringLiteral("N"), mainInDoc, 0);
  for (const QString& library : kLibraries) {
    t.Workspace(library, 1000, 1100, QStringLiteral("Clients"));
    t.Item(library, 1100, 1200, QStringLiteral("Smith"), QStringLiteral("250"));
    t.Item(library, 1100, 1210, QStringLiteral("Smith"), QStringLiteral("251"));
  }
}

// The same duplicates in libraries that have the folder-lock table: the merge holds chains there.
void LayDuplicatesWithLockTables(FolderCommandSweep& t) {
  LayDuplicates(t);
  t.MakeFolderLockTables();
}

// Public root folders "Acme" 400 and 401: 400 holds the sub-folders "Deal" 410 and 411, each with a
// document, and a document of its own; 401 holds the sub-folder "Case" 412 with a document. Roots are
// merged alone in a pass: the first pass moves 412 into 400 and removes 401, the second merges the two
// "Deal". A run stopped after it emptied 401 leaves its rerun a first pass that only removes 401.
void LayRootDuplicates(FolderCommandSweep& t) {
  const QString f = QStringLiteral("F");
  const QString d = QStringLiteral("D");
  for (int folder : {400, 401}) {
    t.AddFolder(kMainLib, folder, QStringLiteral("Acme"), QStringLiteral("AMBRELLIS"));
    t.Exec(kMainLib, QStringLiteral("INSERT INTO DOCSADM.ROOT_OBJECT (SYSTEM_ID, DOCNUMBER, DISPLAYNAME, "
                                    "NODE_TYPE, LIBRARY) VALUES (%1, %1, 'Acme', 'F', 0)")
                         .arg(folder));
  }
  for (int folder : {410, 411})
    t.AddFolder(kMainLib, folder, QStringLiteral("Deal"), QStringLiteral("AMBRELLIS"));
  t.AddFolder(kMainLib, 412, QStringLiteral("Case"), QStringLiteral("AMBRELLIS"));
  for (int doc : {806, 807, 808, 809}) t.AddDocument(kMainLib, doc, QStringLiteral("Doc %1").arg(doc));
  t.Chained(kMainLib, 400, {{41, 410}, {42, 411}, {43, 808}}, d);
  t.Exec(kMainLib,
         QStringLiteral("UPDATE DOCSADM.FOLDER_ITEM SET NODE_TYPE = 'F' WHERE SYSTEM_ID IN (41, 42)"));
  t.Chained(kMainLib, 401, {{44, 412}}, f);
  t.Chained(kMainLib, 410, {{45, 806}}, d);
  t.Chained(kMainLib, 411, {{46, 807}}, d);
  t.Chained(kMainLib, 412, {{47, 809}}, d);
}

// The public root 100 of rule CLIENTS (holding 120 and document 901), its folder 120 holding 105
// (a lower number than its parent's, as a folder moved there has) with document 903; migration
// folder 110 (document 902), user folder 130 (document 902); DOCLIB files its document 950 into 100
// and 110 and keeps folder 120 in its own folder 500, after its document 951, under the folder-lock
// table; JSMITH's workspaces link 100, 120 and 130 in both libraries. The library check knows the
// rule, so that it names a folder of it that nothing reaches.
void LaySystemFolders(FolderCommandSweep& t) {
  t.Exec(kMainLib, QStringLiteral("INSERT INTO DOCSADM.TREL_SETTINGS (MASTER_KEY, SECTION_KEY, SUB_KEY, "
                                  "INT_VAL) VALUES ('AMBRELLIS', 'RULE_VALUES', 'CLIENTS', 1)"));
  t.AddFolder(kMainLib, 100, QStringLiteral("Clients"), QStringLiteral("AMBRELLIS CLIENTS"));
  t.Exec(kMainLib, QStringLiteral("INSERT INTO DOCSADM.ROOT_OBJECT (SYSTEM_ID, DOCNUMBER, DISPLAYNAME, "
                                  "NODE_TYPE, LIBRARY) VALUES (100, 100, 'Clients', 'F', 0)"));
  t.AddFolder(kMainLib, 105, QStringLiteral("Jones"), QStringLiteral("AMBRELLIS CLIENTS"));
  t.AddFolder(kMainLib, 110, QStringLiteral("Old"), QStringLiteral("Ambrellis Migration OLD"));
  t.AddFolder(kMainLib, 120, QStringLiteral("Smith"), QStringLiteral("AMBRELLIS CLIENTS"));
  t.AddFolder(kMainLib, 130, QStringLiteral("Mine"));
  t.AddDocument(kMainLib, 901, QStringLiteral("Memo"));
  t.AddDocument(kMainLib, 902, QStringLiteral("Letter"));
  t.AddDocument(kMainLib, 903, QStringLiteral("Deed"));
  t.AddLink(kMainLib, 1, 100, 901, QStringLiteral("Memo"), 2, QStringLiteral("Y"));
  t.AddLink(kMainLib, 2, 100, 120, QStringLiteral("Smith"), 0, QStringLiteral("N"), 0, 0,
            QStringLiteral("F"));
  t.AddLink(kMainLib, 5, 120, 105, QStringLiteral("Jones"), 0, QStringLiteral("Y"), 0, 0,
            QStringLiteral("F"));
  t.AddLink(kMainLib, 6, 105, 903, QStringLiteral("Deed"), 0, QStringLiteral("Y"));
  t.AddLink(kMainLib, 3, 110, 902, QStringLiteral("Letter"), 0, QStringLiteral("Y"));
  t.AddLink(kMainLib, 4, 130, 902, QStringLiteral("Letter"), 0, QStringLiteral("Y"));
  const int mainInDoc = t.RemoteId(kDocLib, kMainLib);
  t.AddDocument(kDocLib, 950, QStringLiteral("Brief"));
  t.AddFolder(kDocLib, 500, QStringLiteral("Theirs"));
  t.AddLink(kDocLib, 21, 100, 950, QStringLiteral("Brief"), 0, QStringLiteral("Y"), mainInDoc);
  t.AddLink(kDocLib, 22, 110, 950, QStringLiteral("Brief"), 0, QStringLiteral("Y"), mainInDoc);
  t.AddDocument(kDocLib, 951, QStringLiteral("Alpha"));
  t.AddLink(kDocLib, 24, 500, 951, QStringLiteral("Alpha"), 23, QStringLiteral("Y"));
  t.AddLink(kDocLib, 23, 500, 120, QStringLiteral("Smith"), 0, QStringLiteral("N"), 0, mainInDoc,
            QStringLiteral("F"));
  t.MakeFolderLockTables();
  for (const QString& library : kLibraries) {
    t.Workspace(library, 1000, 1100, QStringLiteral("Clients"));
    t.Item(library, 1100, 1200, QStringLiteral("Clients"), QStringLiteral("100"));
    t.Item(library, 1100, 1210, QStringLiteral("Smith"), QStringLiteral("120"));
    t.Item(library, 1100, 1220, QStringLiteral("Mine"), QStringLiteral("130"));
  }
}

// The same system folders, with the public root 100 linked as the first item of its own descendant
// 105, as a hand edit or another program leaves it: a loop of links the clear cuts before its
// deepest-first removal.
void LayLoopedSystemFolders(FolderCommandSweep& t) {
  LaySystemFolders(t);
  t.Exec(kMainLib, QStringLiteral("UPDATE DOCSADM.FOLDER_ITEM SET ISFIRST = 'N' WHERE SYSTEM_ID = 6"));
  t.AddLink(kMainLib, 7, 105, 100, QStringLiteral("Clients"), 6, QStringLiteral("Y"), 0, 0,
            QStringLiteral("F"));
}

const QStringList kMergeCounts = {QStringLiteral("folders(s) and item(s) moved"),
                                  QStringLiteral("folder(s) removed")};

// Where a stopped merge once left its rerun unfinished, each tried whatever the sample.
const NamedStatement kMemberEmptiedNotRemoved = {
    "a merge stopped after it emptied a member and before it removed it: the rerun's pass that only "
    "removes the member must call for another pass, which merges the duplicates it left below the survivor",
    QStringLiteral("^UPDATE \\S+\\.FOLDER SET PATH = '[^']*~REMOVAL UNDER WAY~")};
const NamedStatement kStoppedAfterProfileDelete = {
    "a merge stopped after it deleted a member's profile: the member is its removal, though the read that "
    "would confirm it fails, so that the stopped run and its rerun count the removals a clean run counts",
    QStringLiteral("^DELETE FROM \\S+\\.SECURITY WHERE THING = \\d+ AND NOT EXISTS")};

const FolderCommand kFolderCommands[] = {
    {"RemoveDuplicateFolders",
     LayDuplicates,
     [](SharedState& s) { RemoveDupFolders(s, FolderMergeServices()); },
     "Finished processing duplicate folder item(s)",
     kMergeCounts,
     {kStoppedAfterProfileDelete}},
    {"ClearALibrary",
     LaySystemFolders,
     [](SharedState& s) { ClearLibraryFolders(s, LibraryClearServices()); },
     "Library MAINLIB folder information has been cleared",
     {QStringLiteral("row(s) were removed or updated")}},
    {"RemoveDuplicateFoldersUnderLocks",
     LayDuplicatesWithLockTables,
     [](SharedState& s) { RemoveDupFolders(s, FolderMergeServices()); },
     "Finished processing duplicate folder item(s)",
     kMergeCounts,
     {kStoppedAfterProfileDelete}},
    {"RemoveDuplicateRootFolders",
     LayRootDuplicates,
     [](SharedState& s) { RemoveDupFolders(s, FolderMergeServices()); },
     "Finished processing duplicate folder item(s)",
     kMergeCounts,
     {kMemberEmptiedNotRemoved}},
    {"ClearALibraryWithALoopOfLinks",
     LayLoopedSystemFolders,
     [](SharedState& s) { ClearLibraryFolders(s, LibraryClearServices()); },
     "Library MAINLIB folder information has been cleared",
     {QStringLiteral("row(s) were removed or updated")}},
};

class MergeSweep : public FolderCommandSweep {};
class ClearSweep : public FolderCommandSweep {};

TEST_P(MergeSweep, EveryStoppedRunIsFinishedByTheNext) {
  Sweep(kFolderCommands[GetParam().Command]);
}

TEST_P(ClearSweep, EveryStoppedRunIsFinishedByTheNext) {
  Sweep(kFolderCommands[GetParam().Command]);
}

const auto kCaseName = [](const auto& info) { return std::string(info.param.Name); };
const SweepCase kMergeCases[] = {{"SqlServer_RemoveDuplicateFolders", Engine::SqlServer, 0},
                                 {"Oracle_RemoveDuplicateFolders", Engine::Oracle, 0},
                                 {"SqlServer_RemoveDuplicateFoldersUnderLocks", Engine::SqlServer, 2},
                                 {"Oracle_RemoveDuplicateFoldersUnderLocks", Engine::Oracle, 2},
                                 {"SqlServer_RemoveDuplicateRootFolders", Engine::SqlServer, 3},
                                 {"Oracle_RemoveDuplicateRootFolders", Engine::Oracle, 3}};
const SweepCase kClearCases[] = {{"SqlServer_ClearALibrary", Engine::SqlServer, 1},
                                 {"Oracle_ClearALibrary", Engine::Oracle, 1},
                                 {"SqlServer_ClearALibraryWithALoopOfLinks", Engine::SqlServer, 4},
                                 {"Oracle_ClearALibraryWithALoopOfLinks", Engine::Oracle, 4}};
INSTANTIATE_TEST_SUITE_P(Commands, MergeSweep, ::testing::ValuesIn(kMergeCases), kCaseName);
INSTANTIATE_TEST_SUITE_P(Commands, ClearSweep, ::testing::ValuesIn(kClearCases), kCaseName);

}  // namespace
}  // namespace amb::test
