// The program itself making new folders in a library shaped like a user's, against a fresh library:
// each rule stored through the editor's save, each batch filed by "/G /X /NV" as a scheduler starts it.
#include <QDir>
#include <QFile>
#include <algorithm>
#include <unordered_map>

#include "EditorSave.h"
#include "FigureTable.h"
#include "Figures.h"
#include "GrownLibrary.h"
#include "ProgramRun.h"
#include "StatementFloor.h"
#include "platform/dmsim/StatementRecording.h"
#include "setup/LibraryAdditions.h"

namespace amb::bench {
namespace {

// What each document of a batch brings that the library has not seen, so that the folder of that
// level is new: a document type (of one of the library's own matters, a big one among them), a
// matter of a client the library knows, a matter of a new client, an author, or a value of CUSTOM1.
enum class Brings { Type, Matter, Client, Author, Custom };

const char* BringsName(Brings kind) {
  switch (kind) {
    case Brings::Type:
      return "a new document type";
    case Brings::Matter:
      return "a new matter";
    case Brings::Client:
      return "a new client";
    case Brings::Author:
      return "a new author";
    case Brings::Custom:
      return "a new CUSTOM1 value";
  }
  return "";
}

// One row: the rule (none stored: the default rule the program makes for a library that stores
// none; else a one-level rule under a fixed top-level folder, stored through the editor's save) and
// what each document brings.
struct LevelCase {
  const char* rule;
  QString folderTemplate;
  Brings kind;
};

// The statements that give the queued documents after `last` each a value of `kind` of its own.
QStringList NewValues(Brings kind, const QString& last) {
  const QString added = AddedAfter(last);
  const QString documents = QStringLiteral(" WHERE DOCNUMBER IN (SELECT DOCNUMBER ") + added + u')';
  switch (kind) {
    case Brings::Custom:
      return {QStringLiteral("UPDATE DOCSADM.PROFILE SET CUSTOM1 = printf('New value %08d', DOCNUMBER)") +
              documents};
    case Brings::Author:
      return {QStringLiteral("INSERT INTO DOCSADM.PEOPLE (SYSTEM_ID, USER_ID, FULL_NAME, PRIMARY_GROUP) "
                             "SELECT 60000000 + DOCNUMBER, printf('U%08d', DOCNUMBER), "
                             "printf('New author %08d', DOCNUMBER), "
                             "(SELECT PRIMARY_GROUP FROM DOCSADM.PEOPLE WHERE SYSTEM_ID = PROFILE.AUTHOR) ") +
                  added,
              QStringLiteral("UPDATE DOCSADM.PROFILE SET AUTHOR = 60000000 + DOCNUMBER") + documents};
    case Brings::Type:
      return {QStringLiteral("INSERT INTO DOCSADM.DOCUMENTTYPES (SYSTEM_ID, TYPE_ID, DESCRIPTION) "
                             "SELECT 30000000 + DOCNUMBER, printf('T%08d', DOCNUMBER), 'New type' ") +
                  added,
              QStringLiteral("UPDATE DOCSADM.PROFILE SET DOCUMENTTYPE = 30000000 + DOCNUMBER, MATTER = ") +
                  OwnMatter() + documents};
    case Brings::Matter:
    case Brings::Client:
      break;
  }
  const bool client = kind == Brings::Client;
  QStringList statements;
  if (client)
    statements << QStringLiteral(
                      "INSERT INTO DOCSADM.CLIENT (SYSTEM_ID, CLIENT_ID, CLIENT_NAME) "
                      "SELECT 70000000 + DOCNUMBER, printf('C%08d', DOCNUMBER), "
                      "printf('New client %08d', DOCNUMBER) ") +
                      added;
  statements << QStringLiteral(
                    "INSERT INTO DOCSADM.MATTER (SYSTEM_ID, MATTER_ID, MATTER_NAME, CLIENT_ID) "
                    "SELECT 50000000 + DOCNUMBER, printf('M%08d', DOCNUMBER), "
                    "printf('New matter %08d', DOCNUMBER), ") +
                    (client ? QStringLiteral("70000000 + DOCNUMBER")
                            : QStringLiteral("(SELECT MIN(SYSTEM_ID) FROM DOCSADM.CLIENT)")) +
                    u' ' + added
             << QStringLiteral("UPDATE DOCSADM.PROFILE SET MATTER = 50000000 + DOCNUMBER") + documents;
  return statements;
}

// The rule of `c` stored through the editor's save, which makes the indexes it needs as it saves;
// nothing is stored for the default rule.
bool StoreThroughSave(Road& road, const LevelCase& c) {
  if (c.folderTemplate.isEmpty()) return true;
  return SaveFirstRule(road.state, kLibrary, QStringLiteral("LEVEL"),
                       [&](RuleRecord& rule) { rule[RuleTemplate] = c.folderTemplate; });
}

// The library of one side of a row, ready for the program: set up, its rule stored, a warm-up filed
// (so that the folders of the library's own values exist), grown when asked, and `documents`
// documents queued, each bringing a value of its own. Its starting file and session are kept for
// the runs. Empty, or what went wrong.
QString PrepareSide(Road& road, const LevelCase& c, int grownTo, int documents, const QString& startFile) {
  if (!road.Ready()) return QStringLiteral("the library was not set up");
  if (!StoreThroughSave(road, c)) return QStringLiteral("the editor's save did not store the rule");
  road.File(kWarmUpDocuments);
  if (road.Waiting() != 0) return QStringLiteral("the warm-up was not filed");
  if (grownTo > 0) {
    // A firm's library, set up by an earlier version: its folder items indexed by properties mark
    // alone, as simulated libraries once were, without the program's index of mark and document.
    if (!road.Exec(QStringLiteral("DROP INDEX DOCSADM.FOLDER_ITEM_TREL04")) ||
        !road.Exec(QStringLiteral("CREATE INDEX DOCSADM.FOLDER_ITEM_HAS_PROPS ON FOLDER_ITEM (HAS_PROPS)")))
      return QStringLiteral("the earlier version's index could not be made");
    // Three matters of tens of thousands of documents beside many of fifty, a hundred matters a
    // client, and a CUSTOM1 value to every fifty documents; its statistics taken, as a server keeps them.
    const auto started = SteadyClock::now();
    GrownLibrary library(road, {3, 25000, 50, 100});
    if (!library.GrowTo(grownTo) || !road.SetQueueTriggers(false) ||
        !road.Exec(QStringLiteral("UPDATE DOCSADM.PROFILE SET CUSTOM1 = printf('Grown value %07d', "
                                  "DOCNUMBER / 50) WHERE CUSTOM1 IS NULL")) ||
        !road.SetQueueTriggers(true) || !road.Exec(QStringLiteral("ANALYZE")))
      return QStringLiteral("the library could not be grown");
    std::fprintf(stderr, "  (grown to %d documents in %.0f s)\n", grownTo, Seconds(started));
    // Then upgraded as the run's warning says: what "Re-install Triggers" adds to it.
    if (!MakeLibraryAdditions(road.state)) return QStringLiteral("the upgrade's additions were not made");
  }
  const QString last = LastAdded(road);
  road.AddDocuments(documents, 7);
  for (const QString& statement : NewValues(c.kind, last))
    if (!road.Exec(statement)) return QStringLiteral("the documents' new values were not written");
  return Snapshot(road.db->Config(), startFile);
}

// The queue of a run's library; -1 when it does not open.
int QueuedIn(const dmsim::LibraryConfig& config, const QString& file) {
  dmsim::LibraryConfig at = config;
  at.File = file;
  QString error;
  const auto library = dmsim::LibraryDatabase::Open(at, nullptr, &error);
  const auto count = library ? library->Run(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.NEEDS_FOLDERING"))
                             : dmsim::RawResult{};
  return count.Ok && !count.Rows.empty() ? count.Rows[0][0].toInt() : -1;
}

struct SideRun {
  ProgramRun run;
  QString problem;
};

// One run of the program on a fresh copy of `road`'s starting library, its statements recorded in
// `recording` when given; it must leave nothing queued.
SideRun RunSide(Road& road, const QString& startFile, const QString& runDir, const QString& recording = {}) {
  SideRun side;
  QDir(runDir).removeRecursively();  // its settings and logs too, so that every run starts alike
  if (!CopySession(QFileInfo(road.sessionPath).absolutePath(), runDir + QStringLiteral("/session"), kLibrary,
                   startFile)) {
    side.problem = QStringLiteral("the library could not be copied");
    return side;
  }
  side.run =
      RunProgram(runDir, {QStringLiteral("/G"), QStringLiteral("/X"), QStringLiteral("/NV")}, recording);
  side.problem = side.run.problem;
  const QString file = runDir + QStringLiteral("/session/") + kLibrary + QStringLiteral(".sqlite");
  if (side.problem.isEmpty() && QueuedIn(road.db->Config(), file) != 0)
    side.problem = QStringLiteral("the run left documents queued");
  return side;
}

struct LevelFigures {
  Ratio ratio;
  double freshMs = 0, grownMs = 0;  // median CPU ms per document, the whole run's
  // The bare replays of one recorded run of each side (see Floor): what SQLite's own work grew by.
  Ratio floorRatio;
  double freshStatements = 0, grownStatements = 0;  // per document, the whole run's
  QString problem;
};

// One side's recorded run: its statements, for its bare replay.
struct SideRecording {
  RunRecords records;
  QString problem;
};
SideRecording RecordSide(Road& road, const QString& startFile) {
  SideRecording side;
  const QString file = road.dir.path() + QStringLiteral("/statements");
  const SideRun run = RunSide(road, startFile, road.dir.path() + QStringLiteral("/recorded"), file);
  side.problem = run.problem;
  if (side.problem.isEmpty()) dmsim::ReadStatementRecording(file, &side.records, &side.problem);
  return side;
}

// A bare replay of `records` on a copy of `startFile`, timed; its CPU seconds, or -1 with `problem`.
double ReplaySide(Road& road, const QString& startFile, const RunRecords& records, QString* problem) {
  const QString copy = road.dir.path() + QStringLiteral("/floor.sqlite");
  QFile::remove(copy);
  if (!QFile::copy(startFile, copy)) {
    *problem = QStringLiteral("the library could not be copied");
    return -1;
  }
  dmsim::LibraryConfig config = road.db->Config();
  config.File = copy;
  Floor floor(config, records);
  if (floor.problem.isEmpty()) {
    const Timing timing = Time([&] { floor.Run(); });
    if (floor.problem.isEmpty()) return timing.cpu;
  }
  *problem = floor.problem;
  return -1;
}

LevelFigures MeasureLevel(const LevelCase& c, int grownTo, int documents, int pairs, dmsim::Engine engine) {
  LevelFigures figures;
  Road fresh({}, engine), grown({}, engine);
  const QString freshStart = fresh.dir.path() + QStringLiteral("/start.sqlite");
  const QString grownStart = grown.dir.path() + QStringLiteral("/start.sqlite");
  figures.problem = PrepareSide(fresh, c, 0, documents, freshStart);
  if (figures.problem.isEmpty()) figures.problem = PrepareSide(grown, c, grownTo, documents, grownStart);
  SideRecording freshRecording, grownRecording;
  if (figures.problem.isEmpty()) freshRecording = RecordSide(fresh, freshStart);
  if (figures.problem.isEmpty()) figures.problem = freshRecording.problem;
  if (figures.problem.isEmpty()) grownRecording = RecordSide(grown, grownStart);
  if (figures.problem.isEmpty()) figures.problem = grownRecording.problem;
  figures.freshStatements = double(freshRecording.records.size()) / documents;
  figures.grownStatements = double(grownRecording.records.size()) / documents;
  std::vector<double> ratios, freshMs, grownMs, floorRatios;
  for (int t = 0; t < pairs && figures.problem.isEmpty(); ++t) {
    SideRun f, g;
    BothInTurn(
        t % 2 == 0, [&] { f = RunSide(fresh, freshStart, fresh.dir.path() + QStringLiteral("/run")); },
        [&] { g = RunSide(grown, grownStart, grown.dir.path() + QStringLiteral("/run")); });
    figures.problem = !f.problem.isEmpty() ? f.problem : g.problem;
    ratios.push_back(g.run.cpu / f.run.cpu);
    freshMs.push_back(f.run.cpu * 1000 / documents);
    grownMs.push_back(g.run.cpu * 1000 / documents);
    double freshFloor = 0, grownFloor = 0;
    BothInTurn(
        t % 2 != 0,
        [&] { freshFloor = ReplaySide(fresh, freshStart, freshRecording.records, &figures.problem); },
        [&] { grownFloor = ReplaySide(grown, grownStart, grownRecording.records, &figures.problem); });
    if (freshFloor > 0 && grownFloor > 0) floorRatios.push_back(grownFloor / freshFloor);
  }
  figures.ratio = RatioOf(ratios);
  figures.floorRatio = RatioOf(floorRatios);
  figures.freshMs = Median(freshMs);
  figures.grownMs = Median(grownMs);
  return figures;
}

// The bare replay of one side's recording on a copy of `startFile`, each shape timed: the best of
// `rounds` replays per shape; `plans` gets each shape's query plan when given.
using ShapeCosts = std::unordered_map<QString, Floor::ShapeCost>;
ShapeCosts ReplayByShape(Road& road, const QString& startFile, const RunRecords& records, int rounds,
                         std::unordered_map<QString, QString>* plans, QString* problem) {
  ShapeCosts best;
  for (int round = 0; round < rounds && problem->isEmpty(); ++round) {
    const QString copy = road.dir.path() + QStringLiteral("/shapes.sqlite");
    QFile::remove(copy);
    if (!QFile::copy(startFile, copy)) {
      *problem = QStringLiteral("the library could not be copied");
      break;
    }
    dmsim::LibraryConfig config = road.db->Config();
    config.File = copy;
    Floor floor(config, records);
    ShapeCosts costs;
    if (floor.problem.isEmpty()) floor.RunByShape(&costs);
    if (!floor.problem.isEmpty()) *problem = floor.problem;
    for (const auto& [sql, cost] : costs) {
      auto [at, added] = best.try_emplace(sql, cost);
      if (!added && cost.nanoseconds < at->second.nanoseconds) at->second = cost;
    }
    if (plans && round == 0) {
      // The plans on the library as the run left it, the indexes the program made among them.
      for (const auto& [sql, cost] : costs) {
        sqlite3_stmt* explain = nullptr;
        QString plan;
        if (sqlite3_prepare_v2(floor.Replica()->Handle(), ("EXPLAIN QUERY PLAN " + sql).toUtf8().constData(),
                               -1, &explain, nullptr) == SQLITE_OK)
          while (sqlite3_step(explain) == SQLITE_ROW)
            plan += QStringLiteral("\n        ") +
                    QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(explain, 3)));
        sqlite3_finalize(explain);
        (*plans)[sql] = plan;
      }
    }
  }
  return best;
}

// The statement shapes whose replay grew most from the fresh library to the grown one, per document,
// each with its runs per document on both sides and its plan in the grown library.
void ReportShapes(const LevelCase& c, int grownTo, int documents, dmsim::Engine engine) {
  Road fresh({}, engine), grown({}, engine);
  const QString freshStart = fresh.dir.path() + QStringLiteral("/start.sqlite");
  const QString grownStart = grown.dir.path() + QStringLiteral("/start.sqlite");
  QString problem = PrepareSide(fresh, c, 0, documents, freshStart);
  if (problem.isEmpty()) problem = PrepareSide(grown, c, grownTo, documents, grownStart);
  SideRecording freshRecording, grownRecording;
  if (problem.isEmpty()) freshRecording = RecordSide(fresh, freshStart);
  if (problem.isEmpty()) problem = freshRecording.problem;
  if (problem.isEmpty()) grownRecording = RecordSide(grown, grownStart);
  if (problem.isEmpty()) problem = grownRecording.problem;
  std::unordered_map<QString, QString> plans;
  ShapeCosts freshCosts, grownCosts;
  if (problem.isEmpty())
    freshCosts = ReplayByShape(fresh, freshStart, freshRecording.records, 3, nullptr, &problem);
  if (problem.isEmpty())
    grownCosts = ReplayByShape(grown, grownStart, grownRecording.records, 3, &plans, &problem);
  std::printf("  %s, %s: statement shapes by their growth in a bare replay (us per document)\n", c.rule,
              BringsName(c.kind));
  if (!problem.isEmpty()) Print("    PROBLEM", problem);
  struct Row {
    QString sql;
    Floor::ShapeCost fresh, grown;
  };
  std::vector<Row> rows;
  double freshAll = 0, grownAll = 0;
  for (const auto& [sql, cost] : grownCosts) {
    const auto at = freshCosts.find(sql);
    rows.push_back({sql, at == freshCosts.end() ? Floor::ShapeCost{} : at->second, cost});
    grownAll += cost.nanoseconds;
  }
  for (const auto& [sql, cost] : freshCosts) freshAll += cost.nanoseconds;
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    return a.grown.nanoseconds - a.fresh.nanoseconds > b.grown.nanoseconds - b.fresh.nanoseconds;
  });
  std::printf("    all shapes: fresh %.1f, grown %.1f\n", freshAll / 1000 / documents,
              grownAll / 1000 / documents);
  for (size_t i = 0; i < std::min<size_t>(rows.size(), 12); ++i) {
    const Row& row = rows[i];
    std::printf("    fresh %.1f (%.2f runs), grown %.1f (%.2f runs): %s%s\n",
                row.fresh.nanoseconds / 1000 / documents, double(row.fresh.runs) / documents,
                row.grown.nanoseconds / 1000 / documents, double(row.grown.runs) / documents,
                qPrintable(row.sql.simplified()), qPrintable(plans[row.sql]));
  }
}

// Every row: the default rule's three, then the stored rules of one level.
std::vector<LevelCase> LevelCases() {
  return {
      {"the default rule (client \\ matter \\ document type)", {}, Brings::Type},
      {"the default rule", {}, Brings::Matter},
      {"the default rule", {}, Brings::Client},
      {"a stored rule MATTERS \\ %MATTER.MATTER_ID%", QStringLiteral("MATTERS %\\% %MATTER.MATTER_ID%"),
       Brings::Matter},
      {"a stored rule CLIENTS \\ %MATTER.CLIENT_ID.CLIENT_ID%",
       QStringLiteral("CLIENTS %\\% %MATTER.CLIENT_ID.CLIENT_ID%"), Brings::Client},
      {"a stored rule TYPES \\ %DOCUMENTTYPE.TYPE_ID%", QStringLiteral("TYPES %\\% %DOCUMENTTYPE.TYPE_ID%"),
       Brings::Type},
      {"a stored rule AUTHORS \\ %AUTHOR.USER_ID%", QStringLiteral("AUTHORS %\\% %AUTHOR.USER_ID%"),
       Brings::Author},
      {"a stored rule CUSTOM \\ %CUSTOM1%", QStringLiteral("CUSTOM %\\% %CUSTOM1%"), Brings::Custom},
  };
}

}  // namespace

void ReportProgramNewFolderShapes(int grownTo, int documents, const QString& rule, dmsim::Engine engine) {
  for (const LevelCase& c : LevelCases())
    if (rule.isEmpty() ? c.folderTemplate.isEmpty() : c.folderTemplate.startsWith(rule))
      ReportShapes(c, grownTo, documents, engine);
}

void ReportProgramNewFolders(int grownTo, int documents, int pairs, dmsim::Engine engine) {
  std::printf(
      "\nNew folders made by the program itself (\"/G /X /NV\", the process's CPU time from its start to "
      "its end, %d pairs of whole runs taken in turns, %d queued documents each bringing a value of its "
      "own; the grown library: %d documents, three matters of 25,000 beside matters of fifty, a hundred "
      "matters a client, set up by an earlier version, its statistics taken, then upgraded; each stored "
      "rule saved through the editor's save; %s)\n",
      pairs, documents, grownTo, engine == dmsim::Engine::Oracle ? "Oracle" : "SQL Server");
  for (const LevelCase& c : LevelCases()) {
    const LevelFigures figures = MeasureLevel(c, grownTo, documents, pairs, engine);
    std::printf("  %s, %s\n", c.rule, BringsName(c.kind));
    if (!figures.problem.isEmpty()) Print("    PROBLEM", figures.problem);
    Print("    grown library / fresh library", figures.ratio.Text());
    Print("    CPU ms per document: fresh, grown",
          QStringLiteral("%1, %2").arg(QString::number(figures.freshMs, 'f', 2),
                                       QString::number(figures.grownMs, 'f', 2)));
    Print("    bare replay of its recording: grown / fresh", figures.floorRatio.Text());
    Print("    SQLite statements per document: fresh, grown",
          QStringLiteral("%1, %2").arg(QString::number(figures.freshStatements, 'f', 1),
                                       QString::number(figures.grownStatements, 'f', 1)));
  }
}

}  // namespace amb::bench
