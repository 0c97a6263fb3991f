// The roads' figure: documents per second, statements per document by stage, and the bench's run loop
// against the floor of its own statements, for three rules.
#include <map>
#include <utility>

#include "FigureTable.h"
#include "Figures.h"
#include "FilingRoad.h"
#include "ProgramRuns.h"
#include "StatementFloor.h"
#include "common/rules/RuleRecord.h"

namespace amb::bench {
namespace {

constexpr int kMeasuredDocuments = 200;
// Pairs of a timed batch and its floor: a single pair's ratio moves by a fifth with the machine's
// file system work, so the median takes more of them than the other ratios.
constexpr int kRoadPairs = 11;
// Metered batches for the shares of a batch's CPU time (metering reads the clock at every statement,
// so these are not among the timed pairs).
constexpr int kMeteredPairs = 3;

// A timed batch and its floor.
struct FloorPair {
  Timing program, floor;
  size_t statements = 0;
  QString problem;
};

// Whether the floor's copy and the timed library reached the end state of the recorded one.
QString SameEndState(dmsim::LibraryDatabase& recorded, dmsim::LibraryDatabase& timed,
                     dmsim::LibraryDatabase& floor) {
  const QByteArray expected = bench::EndState(recorded);
  if (bench::EndState(floor) != expected)
    return QStringLiteral("the floor did not reach the program's end state");
  if (bench::EndState(timed) != expected)
    return QStringLiteral("the timed library did not reach the recorded one's end state");
  return {};
}

// A timed batch of `road` and its floor, the program first when `programFirst`: the floor runs the
// statements of the same batch filed by `twin`, a library given the same documents in the same
// order, recorded and not timed, so that the floor may go first too.
FloorPair TimedAgainstFloor(Road& road, Road& twin, int documents, bool programFirst) {
  FloorPair pair;
  const QString copy = twin.dir.path() + QStringLiteral("/floor.sqlite");
  RunRecords records;
  pair.problem = twin.RecordBatch(documents, copy, &records);
  pair.statements = records.size();
  if (!pair.problem.isEmpty()) return pair;
  Floor floor(twin.CopyConfig(copy), records);
  if (!floor.problem.isEmpty()) {
    pair.problem = floor.problem;
    return pair;
  }
  BothInTurn(
      programFirst, [&] { pair.program = road.File(documents); },
      [&] { pair.floor = Time([&] { floor.Run(); }); });
  pair.problem = floor.problem.isEmpty() ? SameEndState(*twin.db, *road.db, *floor.Replica()) : floor.problem;
  return pair;
}

// One batch metered: the CPU time of its statements in the simulator, and its floor's.
FloorPair MeteredAgainstFloor(Road& road, int documents, double* meter) {
  FloorPair pair;
  const QString copy = road.dir.path() + QStringLiteral("/floor.sqlite");
  RunRecords records;
  pair.problem = road.RecordBatch(documents, copy, &records, &pair.program, meter);
  if (!pair.problem.isEmpty()) return pair;
  Floor floor(road.CopyConfig(copy), records);
  if (floor.problem.isEmpty()) pair.floor = Time([&] { floor.Run(); });
  pair.problem = floor.problem;
  return pair;
}

struct RoadFigures {
  double documentsPerSecond = 0;
  std::array<double, static_cast<size_t>(Stage::Count)> perDocument{};
  double statementsPerDocument = 0;
  double repeatsPerDocument = 0;
  std::map<QString, int> repeated;
  double sqlitePerDocument = 0;
  Ratio floorRatio;
  // Of a metered batch's CPU time: the simulator's statements beyond SQLite's own work (their
  // translation, their rows), and SQLite's work as the floor measures it; medians of a few metered
  // batches, as a single floor moves by a fifth.
  double simulatorShare = 0, engineShare = 0;
  QString problem;
};

// Warm-up, a counted batch (the statement log on), then pairs of a timed batch and its floor, and
// one metered batch for the shares of the run.
RoadFigures MeasureRoad(const std::function<void(RuleRecord&)>& adjustRule, bool printStatements) {
  RoadFigures figures;
  // The twin files the same documents in the same order, recorded and not timed: its batches' statements
  // are the floor of the timed road's.
  Road road(adjustRule), twin(adjustRule);
  if (!road.Ready() || !twin.Ready()) {
    figures.problem = QStringLiteral("the library was not set up: ") + road.toolOutput;
    return figures;
  }
  for (Road* library : {&road, &twin}) library->File(kWarmUpDocuments);

  road.sim->Hooks().LogStatements = true;
  road.marks.Clear();
  RunRecords counted;
  road.File(kMeasuredDocuments, [&] { road.db->SetRecording(&counted); });
  road.db->SetRecording(nullptr);
  road.sim->Hooks().LogStatements = false;
  twin.File(kMeasuredDocuments);
  const auto counts = road.marks.Counts();
  for (size_t s = 0; s < counts.size(); ++s) {
    figures.perDocument[s] = double(counts[s]) / kMeasuredDocuments;
    figures.statementsPerDocument += figures.perDocument[s];
  }
  figures.repeatsPerDocument = double(road.marks.Repeats(&figures.repeated)) / kMeasuredDocuments;
  figures.sqlitePerDocument = double(counted.size()) / kMeasuredDocuments;
  if (printStatements) road.marks.PrintOneDocument();
  road.marks.Clear();

  // The program's time is a timed batch's, without the statement log or a recording; each side goes
  // first in every other pair.
  std::vector<double> ratios, walls;
  for (int t = 0; t < kRoadPairs; ++t) {
    const FloorPair pair = TimedAgainstFloor(road, twin, kMeasuredDocuments, t % 2 == 0);
    if (!pair.problem.isEmpty()) {
      figures.problem = pair.problem;
      return figures;
    }
    ratios.push_back(pair.program.cpu / pair.floor.cpu);
    walls.push_back(pair.program.wall);
  }
  std::vector<double> simulatorShares, engineShares;
  for (int t = 0; t < kMeteredPairs; ++t) {
    double simulator = 0;
    const FloorPair metered = MeteredAgainstFloor(road, kMeasuredDocuments, &simulator);
    if (metered.program.cpu <= 0) continue;
    simulatorShares.push_back((simulator - metered.floor.cpu) / metered.program.cpu);
    engineShares.push_back(metered.floor.cpu / metered.program.cpu);
  }
  figures.simulatorShare = Median(simulatorShares);
  figures.engineShare = Median(engineShares);
  if (road.Waiting() != 0) figures.problem = QStringLiteral("documents left in the queue");
  figures.documentsPerSecond = kMeasuredDocuments / Median(walls);
  figures.floorRatio = RatioOf(ratios);
  return figures;
}

void PrintRoad(const RoadFigures& f, bool printStatements) {
  if (!f.problem.isEmpty()) Print("  PROBLEM", f.problem);
  Print("  documents per second (steady state)", QString::number(f.documentsPerSecond, 'f', 0));
  Print("  statements per document (SQL objects)", QString::number(f.statementsPerDocument, 'f', 2));
  Print("  exact repeats per document (same text again)", QString::number(f.repeatsPerDocument, 'f', 2));
  if (printStatements)
    for (const auto& [text, count] : f.repeated)
      std::printf("    %.2f x %s\n", double(count) / kMeasuredDocuments, text.toUtf8().constData());
  for (size_t s = 0; s < f.perDocument.size(); ++s)
    Print(QStringLiteral("    %1").arg(QLatin1String(kStageNames[s])).toUtf8().constData(),
          QString::number(f.perDocument[s], 'f', 2));
  Print("  SQLite statements per document (all, replayed)", QString::number(f.sqlitePerDocument, 'f', 2));
  Print("  the bench's run loop CPU time / its floor (median, spread)", f.floorRatio.Text());
  Print("  of a batch's CPU time: the simulator beyond SQLite",
        QStringLiteral("%1%").arg(f.simulatorShare * 100, 0, 'f', 1));
  Print("                         SQLite (the floor)",
        QStringLiteral("%1%").arg(f.engineShare * 100, 0, 'f', 1));
  Print("                         the program's own code",
        QStringLiteral("%1%").arg((1 - f.simulatorShare - f.engineShare) * 100, 0, 'f', 1));
}

}  // namespace

void ReportRoads(bool harness, bool statements) {
  std::printf(
      "Filing on the main road, SQL Server library, %d documents per measured batch, %d pairs; the program "
      "itself (offscreen, logging off with /NV, and under the default rule at its defaults too) on %d "
      "documents, %d pairs, each with its start and its end\n",
      kMeasuredDocuments, kRoadPairs, kProgramDocuments, kProgramPairs);
  const struct {
    const char* name;
    std::function<void(RuleRecord&)> adjust;
  } rules[] = {
      {"Default rule (client \\ matter \\ document type, with its security)", {}},
      {"Default rule without security (no options)", [](RuleRecord& rule) { rule[RuleSecurity].clear(); }},
      {"Rule of three chained column token levels",
       [](RuleRecord& rule) { rule[RuleTemplate] = kChainedTemplate; }},
  };
  // The program at its defaults under the default rule: the log's cost hardly depends on the rule.
  bool first = true;
  for (const auto& rule : rules) {
    std::printf("\n%s\n", rule.name);
    if (harness) PrintRoad(MeasureRoad(rule.adjust, statements), statements);
    // The program loads the rule the editor's save stored; the default rule is the one it makes.
    PrintProgram(MeasureProgram(rule.adjust, std::exchange(first, false)), statements);
  }
}

}  // namespace amb::bench
