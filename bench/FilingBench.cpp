// Filing throughput on the main road: documents added through the DM objects (the triggers queue
// them) and filed by the run loop, the document pipeline and the filing, on a library set up by the
// system's own set-up, logging off, no workspace or quick-search options. Three rules: the default
// rule (client \ matter \ document type) with its security settings and without them, and a rule
// whose three template levels are chained column tokens. Figures, printed as one table:
// - documents per second in the steady state (the folders exist after the first documents);
// - statements per document sent through the SQL objects, by stage of the document's road, counted
//   from the simulator's statement log; the stage is told by the calls between the run loop, the
//   pipeline and the folder stages and by what the pipeline shows in the window; beside it, the
//   statements a document's pipeline sent again with exactly the same text;
// - the floor: the statements the library's engine (SQLite) was given in the timed batch itself,
//   with the literals they were bound with, run again into a copy of the library as it was before
//   the batch, each distinct text prepared and the copy's pages read before the timing starts (the
//   simulator keeps its prepared shapes and a warm cache too); the ratio is program time / floor
//   time, both by the thread's CPU time, taken in pairs, each side first in every other pair (the
//   floor's statements are those of the same batch filed by a twin library, recorded and not timed):
//   the median of the pairs' ratios and their spread; every floor's statements must end as they did
//   for the program and leave the program's end state; beside it, the shares of one batch's CPU
//   time: the simulator's statements beyond SQLite's work (metered in the simulator), SQLite's (the
//   floor) and the program's own code;
// - the program itself (the built ambrellis, offscreen, logging off with /NV, under the default rule it
//   makes for a library that stores no rule, and under each other rule stored in the library as the
//   editor stores one) filing 2,000 queued documents on a copy of one starting
//   library, from its start to its end, by its process's CPU time, against the floor of its own
//   statements (recorded in one run beforehand, run again on a copy of the same starting library),
//   in pairs taken in turns and checked as above: started "/G /X" as a scheduler starts it, and "/G"
//   alone, its window kept open after the run as for someone who watches it (the bench asks it to
//   end once it is idle and reads its time before); and, under the default rule, "/G /X" at the
//   program's defaults (its verbose log written) against "/G /X /NV", pairs of whole runs taken in
//   turns, with the bytes and lines of log a document costs;
// - flat cost: CPU time per document filed into a folder already holding 10,000 items (100,000 in
//   the long run), each with the rows a real filing leaves (trustees, activity, the folder's record
//   of its add), against one holding 10, each document going first, in the middle or last in the
//   folder's name order, batches of the two folders taken in turns: the median of the pairs' ratios
//   and their spread;
// - scale: CPU time per document filed into a library grown by SQL (with those rows) to 10,000
//   documents, and in the long run to 100,000, 300,000 and 1,000,000, against a fresh library at the
//   same moment, batches taken in turns, with the heap in use at each size;
// - queue backlog: CPU time per document saved and filed while 100,000 rows of other documents wait
//   in the queue, held by another workstation, against an empty queue, batches taken in turns, on
//   both engines;
// - public folders: CPU time per document filed by the default rule made to keep its top-level
//   folder public, into a library that holds 10,000 other public top-level folders, against a fresh
//   library, batches taken in turns;
// - top-level folders: the same with the rule's top-level folder kept to its makers (not public),
//   into a library that holds 10,000 other top-level folders, each holding a matter folder, a type
//   folder in that and two documents, with the rows their filing left, against a fresh library,
//   batches taken in turns, on both engines;
// - new folders: CPU time per document that makes a folder, into a library grown to 100,000
//   documents (fifty a matter, ten matters a client, of the library's types and authors in turn) with
//   10,000 other folders (and in the long run to 1,000,000 with 100,000), against a fresh library,
//   batches taken in turns: each document of a type of its own (its type folder new under its
//   matter), of a matter of its own (its matter folder new) or of a client of its own (its client
//   folder new), under the default rule, the default rule retroactive, and the rule of chained
//   column tokens, whose levels read lookup tables; or each of a CUSTOM1 value of its own, under a
//   rule naming that column stored in the library with the index its save makes;
// - resident size after 1,000 documents and after the memory run's last document;
// - the program itself filing 2,000 and 16,000 queued documents (and 64,000 in the long run, and the
//   memory run's length where it is longer) in one unattended run at the default batch size, the
//   whole queue one batch: the most it held resident.
// Usage: FilingBench [--memory-documents N] [--statements] [--memory] [--roads] [--program] [--flat]
// [--scale] [--backlog] [--roots] [--top-level] [--creations] [--program-memory]:
// the memory run files 2,000 documents unless told otherwise (100,000 take about half an hour on this
// machine), and N longer than the program's own queues gives its memory a row at N too; --statements prints
// the statements of one document of each rule and the texts repeated within a document; --memory, --roads,
// --flat, --scale, --backlog, --roots, --top-level and
// --creations measure those parts only (any of them together), none of them all eight; --program
// measures the program itself alone (--roads measures it too), --program-memory the program's memory
// alone (--memory measures it too). FILING_BENCH_LONG=1
// asks for the long run.
#if __has_include(<malloc.h>)
#include <malloc.h>
#endif
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "BenchLibrary.h"
#include "ProgramRun.h"
#include "StatementFloor.h"
#include "common/rules/RuleIndexes.h"
#include "common/rules/RuleRecord.h"
#include "engine/pipeline/DocumentPipeline.h"
#include "engine/pipeline/FilingStages.h"
#include "engine/runloop/RunLoop.h"
#include "platform/dmsim/EngineHeap.h"
#include "platform/dmsim/StatementRecording.h"

namespace {

using namespace amb;
using SteadyClock = std::chrono::steady_clock;

constexpr int kWarmUpDocuments = 50;
constexpr int kMeasuredDocuments = 200;
// Pairs of two libraries' (or two folders') batches taken for one ratio: a single pair moves by a
// third with the machine's other work, so a median of fewer pairs moves by a tenth from run to run.
constexpr int kPairs = 11;
// Pairs of a timed batch and its floor: a single pair's ratio moves by a fifth with the machine's
// file system work, so the median takes more of them than the other ratios.
constexpr int kRoadPairs = 11;
// Metered batches for the shares of a batch's CPU time (metering reads the clock at every statement,
// so these are not among the timed pairs).
constexpr int kMeteredPairs = 3;
constexpr int kFlatDocuments = 100;

const QString kChainedTemplate = QStringLiteral(
    "%AUTHOR.PRIMARY_GROUP.GROUP_NAME% %\\% %MATTER.CLIENT_ID.CLIENT_NAME% %\\% "
    "%TYPIST.PRIMARY_GROUP.GROUP_ID% %DOCUMENTTYPE.TYPE_ID%");

double Seconds(SteadyClock::time_point since) {
  return std::chrono::duration<double>(SteadyClock::now() - since).count();
}

// The CPU time this thread has used, in seconds: what the machine's other work does not lengthen.
double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Wall-clock and CPU seconds of one piece of work.
struct Timing {
  double wall = 0, cpu = 0;
};

template <typename Work>
Timing Time(Work&& work) {
  const auto wallStart = SteadyClock::now();
  const double cpuStart = ThreadSeconds();
  work();
  return {Seconds(wallStart), ThreadSeconds() - cpuStart};
}

// The median of some ratios and their spread.
struct Ratio {
  double median = 0, low = 0, high = 0;
  QString Text() const {
    return QStringLiteral("%1 (%2-%3)").arg(median, 0, 'f', 2).arg(low, 0, 'f', 2).arg(high, 0, 'f', 2);
  }
};

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

Ratio RatioOf(const std::vector<double>& ratios) {
  if (ratios.empty()) return {};
  const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
  return {Median(ratios), *low, *high};
}

// Batches of `base` and of `other` taken in turns, kPairs times while `going` holds: the median CPU
// time of each side in ms per one of its `units`, and the ratio other / base of each pair. Each side
// goes first in every other pair, so that what one batch leaves the next one (the page cache, the
// file system's work) falls on both sides alike.
struct PairedCost {
  double baseMs = 0, otherMs = 0;
  Ratio ratio;
};

template <typename Base, typename Other, typename Going>
PairedCost InTurns(Base&& base, Other&& other, double units, Going&& going) {
  std::vector<double> ratios, bases, others;
  for (int t = 0; t < kPairs && going(); ++t) {
    const bool baseFirst = t % 2 == 0;
    const Timing first = baseFirst ? base() : other();
    const Timing second = baseFirst ? other() : base();
    const Timing& b = baseFirst ? first : second;
    const Timing& o = baseFirst ? second : first;
    bases.push_back(b.cpu / units);
    others.push_back(o.cpu / units);
    ratios.push_back(o.cpu / b.cpu);
  }
  return {Median(bases) * 1000, Median(others) * 1000, RatioOf(ratios)};
}

template <typename Base, typename Other>
PairedCost InTurns(Base&& base, Other&& other, double units) {
  return InTurns(base, other, units, [] { return true; });
}

// The resident size of this process in MB.
double ResidentMegabytes() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  static const QRegularExpression line(QStringLiteral("VmRSS:\\s+(\\d+) kB"));
  const auto match = line.match(QString::fromLatin1(status.readAll()));
  return match.hasMatch() ? match.captured(1).toDouble() / 1024 : 0;
}

// The stages of a document's road, in the order the road takes them.
enum class Stage { RunLoop, Checks, Matcher, Tokens, FolderChain, Filing, Count };
const char* const kStageNames[] = {
    "run loop (lock, read-back, disposal)", "checks", "matcher", "tokens", "folder chain", "filing"};

// Where in the statement log each stage began.
class StageMarks {
 public:
  explicit StageMarks(dmsim::SimHooks& hooks) : hooks_(hooks) {}
  void Enter(Stage stage) {
    if (hooks_.LogStatements) changes_.push_back({hooks_.Statements.size(), stage});
  }
  // Statements of each stage since the log was cleared.
  std::array<int, static_cast<size_t>(Stage::Count)> Counts() const {
    std::array<int, static_cast<size_t>(Stage::Count)> counts{};
    Stage stage = Stage::RunLoop;
    size_t change = 0;
    for (size_t i = 0; i < hooks_.Statements.size(); ++i) {
      while (change < changes_.size() && changes_[change].first <= i) stage = changes_[change++].second;
      ++counts[static_cast<size_t>(stage)];
    }
    return counts;
  }
  // The statements of one document in the middle of the log, from its checks to the next
  // document's, each with its stage.
  void PrintOneDocument() const {
    std::vector<size_t> starts;
    for (const auto& [at, stage] : changes_)
      if (stage == Stage::Checks) starts.push_back(at);
    if (starts.size() < 3) return;
    const size_t from = starts[starts.size() / 2], to = starts[starts.size() / 2 + 1];
    Stage stage = Stage::RunLoop;
    size_t change = 0;
    for (size_t i = 0; i < to; ++i) {
      while (change < changes_.size() && changes_[change].first <= i) stage = changes_[change++].second;
      if (i >= from)
        std::printf("  [%s] %s\n", kStageNames[static_cast<size_t>(stage)],
                    hooks_.Statements[i].Text.toUtf8().constData());
    }
  }
  // Statements of the log sent again within one document's pipeline call, text for text, with
  // each repeated text (its numbers shown as "n") and how often it came again.
  int Repeats(std::map<QString, int>* repeated = nullptr) const {
    static const QRegularExpression number(QStringLiteral("\\d+"));
    int repeats = 0;
    std::unordered_set<QString> seen;
    bool inDocument = false;
    size_t change = 0;
    for (size_t i = 0; i < hooks_.Statements.size(); ++i) {
      while (change < changes_.size() && changes_[change].first <= i) {
        const Stage stage = changes_[change++].second;
        if (stage == Stage::Checks || stage == Stage::RunLoop) seen.clear();
        inDocument = stage != Stage::RunLoop;
      }
      if (!inDocument) continue;
      const QString& text = hooks_.Statements[i].Text;
      if (seen.insert(text).second) continue;
      ++repeats;
      if (repeated) ++(*repeated)[QString(text).replace(number, QStringLiteral("n"))];
    }
    return repeats;
  }
  void Clear() {
    changes_.clear();
    hooks_.Statements.clear();
  }

 private:
  dmsim::SimHooks& hooks_;
  std::vector<std::pair<size_t, Stage>> changes_;
};

// The window: the results row is added once the checks passed; the rule shown once it matched. It
// keeps no rows, as the window keeps none of the documents filed without verbose logging.
class MarkingUi : public test::FakeUi {
 public:
  StageMarks* marks = nullptr;
  int AddResultRow(const QStringList&) override {
    if (marks) marks->Enter(Stage::Matcher);
    return rows_++;
  }
  void RemoveResultRow(int) override {}
  void ClearResults() override { rows_ = 0; }
  int ResultRowCount() const override { return rows_; }
  void SetResultCell(int, int, const QString&) override {}
  // A window shows the last status; the fake's history would grow with every document.
  void SetStatusText(const QString& text) override { status = text; }
  void SetText(const QString& control, const QString& text) override {
    if (marks && control == QLatin1String("LabelRuleNameText") && !text.isEmpty())
      marks->Enter(Stage::Tokens);
    FakeUi::SetText(control, text);
  }

 private:
  int rows_ = 0;
};

class MarkingStages : public FilingStages {
 public:
  explicit MarkingStages(StageMarks& marks) : marks_(marks) {}
  StageEnd FolderLevel(SharedState& state, DocumentRun& doc, int level) override {
    marks_.Enter(Stage::FolderChain);
    const StageEnd end = FilingStages::FolderLevel(state, doc, level);
    marks_.Enter(Stage::Tokens);
    return end;
  }
  StageEnd WorkspaceLevel(SharedState& state, DocumentRun& doc, int level) override {
    marks_.Enter(Stage::FolderChain);
    const StageEnd end = FilingStages::WorkspaceLevel(state, doc, level);
    marks_.Enter(Stage::Tokens);
    return end;
  }
  void FileIntoFolder(SharedState& state, DocumentRun& doc) override {
    marks_.Enter(Stage::Filing);
    FilingStages::FileIntoFolder(state, doc);
  }

 private:
  StageMarks& marks_;
};

class MarkingPipeline : public DocumentPipeline {
 public:
  MarkingPipeline(FolderStages* next, StageMarks& marks) : DocumentPipeline(next), marks_(marks) {}
  bool ProcessDocument(SharedState& state, int Docnumber, int Parent, const QString& Document_Library,
                       const QVariant& Folder_Library) override {
    marks_.Enter(Stage::Checks);
    const bool result =
        DocumentPipeline::ProcessDocument(state, Docnumber, Parent, Document_Library, Folder_Library);
    marks_.Enter(Stage::RunLoop);
    return result;
  }
  int filed = 0;

 private:
  StageMarks& marks_;
};

using bench::Floor;
using bench::RunRecords;

// A copy of a library made through a connection of its own, as the library is now: a copy made
// through the program's connection would attach the copy there and so have every statement it keeps
// prepared made anew in the next batch. Empty, or why the copy was not made.
QString Snapshot(const dmsim::LibraryConfig& config, const QString& copy) {
  QFile::remove(copy);
  QString error;
  const auto other = dmsim::LibraryDatabase::Open(config, nullptr, &error);
  if (!other) return error;
  const auto made = other->CopyInto(copy);
  return made.Ok ? QString() : made.Message;
}

// A library set up for the system, its rules loaded, and the run as "/G" starts it.
class Road : public bench::BenchLibrary {
 public:
  explicit Road(const std::function<void(RuleRecord&)>& adjustRule = {},
                dmsim::Engine engine = dmsim::Engine::SqlServer)
      : BenchLibrary(engine, bench::Preparation::SystemSetUp),
        marks(sim->Hooks()),
        stages(marks),
        pipeline(&stages, marks) {
    state.Ui = &window;
    window.marks = &marks;
    window.texts[QStringLiteral("TextRetryCount")] = QStringLiteral("3");
    window.texts[QStringLiteral("TextBatchSize")] = QStringLiteral("0");
    window.trees[QStringLiteral("TVRules")].push_back({bench::kLibrary, true, true});
    if (!setUp || !Connect()) return;
    if (adjustRule) adjustRule(state.Rules.RulesArray[1]);
    run = std::make_unique<RunLoop>(state, pipeline, RunLoopHooks{});
  }

  bool Ready() const { return run != nullptr; }

  // Adds `documents` documents (not timed) and files them; the time the run took.
  Timing File(int documents, const std::function<void()>& beforeRun = {}) {
    AddDocuments(documents, ++seed_);
    if (beforeRun) beforeRun();
    return Time([&] { run->Button_Go_Click(); });
  }

  // Saves `documents` new documents (the triggers queue them) and files them; the time of both.
  Timing SaveAndFile(int documents) {
    return Time([&] {
      AddDocuments(documents, ++seed_);
      run->Button_Go_Click();
    });
  }

  // One batch, its library copied to `copy` first and the statements its engine was given kept in
  // `records`; with `meter`, the CPU time spent in the simulator's statements is added up there.
  // Empty, or what went wrong.
  QString RecordBatch(int documents, const QString& copy, RunRecords* records, Timing* timing = nullptr,
                      double* meter = nullptr) {
    QString problem;
    const Timing batch = File(documents, [&] {
      problem = Snapshot(db->Config(), copy);
      db->SetRecording(records);
      db->SetCpuMeter(meter);
    });
    db->SetRecording(nullptr);
    db->SetCpuMeter(nullptr);
    if (timing) *timing = batch;
    return problem;
  }

  // The library's copy at `file`, as the session names it.
  dmsim::LibraryConfig CopyConfig(const QString& file) const {
    dmsim::LibraryConfig config = db->Config();
    config.File = file;
    return config;
  }

  QString Scalar(const QString& sql) {
    const auto result = db->Run(sql);
    return result.Ok && !result.Rows.empty() ? result.Rows[0][0].toString() : QString();
  }
  int Waiting() { return Scalar(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.NEEDS_FOLDERING")).toInt(); }

  MarkingUi window;
  StageMarks marks;
  MarkingStages stages;
  MarkingPipeline pipeline;
  std::unique_ptr<RunLoop> run;

 private:
  quint32 seed_ = 0;
};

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

// The program's side and the floor's, the program's first when `programFirst`. Each side starts
// with the pages the other wrote on their way to the disk, so that neither meets the other's
// writing back.
template <class Program, class Replay>
void BothInTurn(bool programFirst, Program&& program, Replay&& replay) {
  const auto settled = [](auto&& side) {
    ::sync();
    side();
  };
  if (programFirst) {
    settled(program);
    settled(replay);
  } else {
    settled(replay);
    settled(program);
  }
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

bool printStatements = false;

// Warm-up, a counted batch (the statement log on), then pairs of a timed batch and its floor, and
// one metered batch for the shares of the run.
RoadFigures MeasureRoad(const std::function<void(RuleRecord&)>& adjustRule = {}) {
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

// The program itself on a library of kProgramDocuments queued documents, once unattended as a
// scheduler starts it and once with its window kept open after the run, as someone starts it who
// watches it; both offscreen, logging off.
constexpr int kProgramDocuments = 2000;

// A rule stored in the library as the editor stores one, its fields by key, for the program to
// load; none, and the program makes its default rule.
using StoredRule = std::vector<std::pair<QString, QString>>;
constexpr int kProgramPairs = 5;

struct ProgramFigures {
  Ratio unattended, watched;
  double unattendedMs = 0, watchedMs = 0, floorMs = 0;  // median CPU time per document
  double statementsPerDocument = 0;
  // At the program's defaults (the verbose log) against /NV: the ratio, the median CPU time per
  // document, and the log a document costs; measured when asked.
  bool atDefaults = false;
  Ratio defaults;
  double defaultsMs = 0, logBytesPerDocument = 0, logLinesPerDocument = 0;
  QString problem;
};

// The day's log files a run left in its folder, added up.
struct LogSize {
  qint64 bytes = 0, lines = 0;
};
LogSize LogLeftIn(const QString& runDir) {
  LogSize size;
  for (const QFileInfo& log :
       QDir(runDir).entryInfoList({QStringLiteral("Ambrellis_Maintenance_*.LOG")}, QDir::Files)) {
    QFile file(log.filePath());
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QByteArray text = file.readAll();
    size.bytes += text.size();
    size.lines += text.count("\r\n");
  }
  return size;
}

// Runs of the program on copies of one starting library against the floor of its statements, taken in
// turns: one run recorded first (not timed), its statements run again on a copy of the same starting
// library in each pair; every run and every floor must reach the recorded run's end state.
class ProgramCase {
 public:
  explicit ProgramCase(const StoredRule& rule)
      : start_(dmsim::Engine::SqlServer, bench::Preparation::SystemSetUp) {
    if (!QFile::exists(bench::ProgramPath())) {
      problem = QStringLiteral("the program is not built beside the bench: ") + bench::ProgramPath();
      return;
    }
    if (!start_.setUp || !start_.db || !start_.AddDocuments(kProgramDocuments, 1)) {
      problem = QStringLiteral("the starting library was not made: ") + start_.toolOutput;
      return;
    }
    if (!StoreRule(rule)) {
      problem = QStringLiteral("the rule was not stored");
      return;
    }
    startFile_ = Path(QStringLiteral("start.sqlite"));
    problem = Snapshot(start_.db->Config(), startFile_);
    if (problem.isEmpty()) Record();
  }

  // A run with `switches` and its floor, the program first when `programFirst`.
  QString Pair(const QStringList& switches, bool untilIdle, bool programFirst, bench::ProgramRun* run,
               Timing* floorTime) {
    const QString runDir = Path(QStringLiteral("run"));
    const QString floorFile = Path(QStringLiteral("floor.sqlite"));
    QFile::remove(floorFile);
    if (!QFile::copy(startFile_, floorFile) || !CopySession(runDir)) return QStringLiteral("no copy");
    Floor floor(LibraryAt(floorFile), records_);
    if (!floor.problem.isEmpty()) return floor.problem;
    const auto runDone = [&] { return Queued(runDir) == 0; };
    BothInTurn(
        programFirst,
        [&] {
          *run = bench::RunProgram(runDir, switches, {}, untilIdle ? runDone : std::function<bool()>());
        },
        [&] { *floorTime = Time([&] { floor.Run(); }); });
    if (!run->problem.isEmpty()) return run->problem;
    if (!floor.problem.isEmpty()) return floor.problem;
    if (bench::EndState(*floor.Replica()) != endState_)
      return QStringLiteral("the floor did not reach the program's end state");
    return EndStateAt(runDir) == endState_
               ? QString()
               : QStringLiteral("a timed run did not reach the recorded run's end state");
  }

  // A run at the program's defaults (`defaults`, its log's size in `log`) and one with `quiet`'s
  // switches, each on its own copy, the defaults' first when `defaultsFirst`; both must reach the
  // recorded run's end state.
  QString DefaultsPair(const QStringList& switches, const QStringList& quietSwitches, bool defaultsFirst,
                       bench::ProgramRun* defaults, bench::ProgramRun* quiet, LogSize* log) {
    const QString defaultsDir = Path(QStringLiteral("run"));
    const QString quietDir = Path(QStringLiteral("run-quiet"));
    if (!CopySession(defaultsDir) || !CopySession(quietDir)) return QStringLiteral("no copy");
    BothInTurn(
        defaultsFirst, [&] { *defaults = bench::RunProgram(defaultsDir, switches, {}); },
        [&] { *quiet = bench::RunProgram(quietDir, quietSwitches, {}); });
    if (!defaults->problem.isEmpty()) return defaults->problem;
    if (!quiet->problem.isEmpty()) return quiet->problem;
    *log = LogLeftIn(defaultsDir);
    if (EndStateAt(defaultsDir) != endState_ || EndStateAt(quietDir) != endState_)
      return QStringLiteral("a timed run did not reach the recorded run's end state");
    return {};
  }

  size_t Statements() const { return records_.size(); }
  QString problem;

 private:
  QString Path(const QString& name) const { return start_.dir.path() + u'/' + name; }
  dmsim::LibraryConfig LibraryAt(const QString& file) const {
    dmsim::LibraryConfig config = start_.db->Config();
    config.File = file;
    return config;
  }
  bool StoreRule(const StoredRule& rule) {
    for (const auto& [key, text] : rule) {
      const bool order = key == QLatin1String("RULE_VALUES");
      if (!start_.db
               ->Run(QStringLiteral(
                         "INSERT INTO DOCSADM.TREL_SETTINGS (MASTER_KEY, SECTION_KEY, SUB_KEY, "
                         "KEY_TYPE, CHAR_VAL, INT_VAL) VALUES ('AMBRELLIS', ?1, 'CLIENTS', 1, ?2, ?3)"),
                     {key, text, order ? 1 : 0})
               .Ok)
        return false;
    }
    return true;
  }
  // A run's folder made anew: its settings and logs too, so that every run starts alike.
  bool CopySession(const QString& runDir) const {
    QDir(runDir).removeRecursively();
    return bench::CopySession(QFileInfo(start_.sessionPath).absolutePath(),
                              runDir + QStringLiteral("/session"), bench::kLibrary, startFile_);
  }
  // The rows waiting in the queue of a run's library; -1 when it does not open.
  int Queued(const QString& runDir) const {
    QString error;
    const auto library = dmsim::LibraryDatabase::Open(
        LibraryAt(runDir + QStringLiteral("/session/MAINLIB.sqlite")), nullptr, &error);
    const auto count = library ? library->Run(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.NEEDS_FOLDERING"))
                               : dmsim::RawResult{};
    return count.Ok && !count.Rows.empty() ? count.Rows[0][0].toInt() : -1;
  }
  QByteArray EndStateAt(const QString& runDir) const {
    QString error;
    const auto library = dmsim::LibraryDatabase::Open(
        LibraryAt(runDir + QStringLiteral("/session/MAINLIB.sqlite")), nullptr, &error);
    return library ? bench::EndState(*library) : error.toUtf8();
  }
  // The run whose statements are the floor, and the end state it left, with nothing left queued.
  void Record() {
    const QString runDir = Path(QStringLiteral("recorded"));
    const QString recording = Path(QStringLiteral("statements"));
    if (!CopySession(runDir)) {
      problem = QStringLiteral("the library could not be copied");
      return;
    }
    const bench::ProgramRun run = bench::RunProgram(
        runDir, {QStringLiteral("/G"), QStringLiteral("/X"), QStringLiteral("/NV")}, recording);
    if (!run.problem.isEmpty() || !dmsim::ReadStatementRecording(recording, &records_, &problem)) {
      if (problem.isEmpty()) problem = run.problem;
      return;
    }
    if (Queued(runDir) != 0) problem = QStringLiteral("the recorded run left documents in the queue");
    endState_ = EndStateAt(runDir);
  }

  bench::BenchLibrary start_;
  QString startFile_;
  RunRecords records_;
  QByteArray endState_;
};

// `atDefaults`: the program at its defaults is measured too, beside /NV.
ProgramFigures MeasureProgram(const StoredRule& rule, bool atDefaults) {
  ProgramFigures figures;
  ProgramCase program(rule);
  figures.problem = program.problem;
  if (!figures.problem.isEmpty()) return figures;
  figures.statementsPerDocument = double(program.Statements()) / kProgramDocuments;
  std::vector<double> floors;
  const auto measure = [&](const QStringList& switches, bool untilIdle, double* ms) {
    std::vector<double> ratios, programs;
    for (int t = 0; t < kProgramPairs && figures.problem.isEmpty(); ++t) {
      bench::ProgramRun run;
      Timing floor;
      figures.problem = program.Pair(switches, untilIdle, t % 2 == 0, &run, &floor);
      ratios.push_back(run.cpu / floor.cpu);
      programs.push_back(run.cpu / kProgramDocuments);
      floors.push_back(floor.cpu / kProgramDocuments);
    }
    *ms = Median(programs) * 1000;
    return RatioOf(ratios);
  };
  figures.unattended = measure({QStringLiteral("/G"), QStringLiteral("/X"), QStringLiteral("/NV")}, false,
                               &figures.unattendedMs);
  figures.watched = measure({QStringLiteral("/G"), QStringLiteral("/NV")}, true, &figures.watchedMs);
  figures.floorMs = Median(floors) * 1000;
  if (atDefaults && figures.problem.isEmpty()) {
    figures.atDefaults = true;
    std::vector<double> ratios, times;
    LogSize log;
    for (int t = 0; t < kProgramPairs && figures.problem.isEmpty(); ++t) {
      bench::ProgramRun defaults, quiet;
      figures.problem =
          program.DefaultsPair({QStringLiteral("/G"), QStringLiteral("/X")},
                               {QStringLiteral("/G"), QStringLiteral("/X"), QStringLiteral("/NV")},
                               t % 2 == 0, &defaults, &quiet, &log);
      ratios.push_back(defaults.cpu / quiet.cpu);
      times.push_back(defaults.cpu / kProgramDocuments);
    }
    figures.defaults = RatioOf(ratios);
    figures.defaultsMs = Median(times) * 1000;
    figures.logBytesPerDocument = double(log.bytes) / kProgramDocuments;
    figures.logLinesPerDocument = double(log.lines) / kProgramDocuments;
  }
  return figures;
}

// The program itself filing `documents` queued documents in one unattended run at the default batch
// size, the whole queue one batch: the most memory it held resident, and its CPU time.
struct ProgramMemory {
  int documents = 0;
  double peakMb = 0, cpuMs = 0;  // CPU ms per document
  QString problem;
};

// The queues the program's memory is measured over: 2,000 and 16,000 documents, 64,000 in the long
// run, and the memory run's length where one is asked for beyond those.
std::vector<int> ProgramMemorySizes(bool longRun, int asked) {
  std::vector<int> sizes{2000, 16000};
  if (longRun) sizes.push_back(64000);
  if (asked > sizes.back()) sizes.push_back(asked);
  return sizes;
}

ProgramMemory MeasureProgramMemory(int documents) {
  ProgramMemory memory{documents};
  bench::BenchLibrary start(dmsim::Engine::SqlServer, bench::Preparation::SystemSetUp);
  if (!start.setUp || !start.db || !start.AddDocuments(documents, 1)) {
    memory.problem = QStringLiteral("the starting library was not made: ") + start.toolOutput;
    return memory;
  }
  const QString startFile = start.dir.path() + QStringLiteral("/start.sqlite");
  const QString runDir = start.dir.path() + QStringLiteral("/run");
  memory.problem = Snapshot(start.db->Config(), startFile);
  if (!memory.problem.isEmpty()) return memory;
  if (!bench::CopySession(QFileInfo(start.sessionPath).absolutePath(), runDir + QStringLiteral("/session"),
                          bench::kLibrary, startFile)) {
    memory.problem = QStringLiteral("the library could not be copied");
    return memory;
  }
  const bench::ProgramRun run =
      bench::RunProgram(runDir, {QStringLiteral("/G"), QStringLiteral("/X"), QStringLiteral("/NV")}, {});
  memory.problem = run.problem;
  memory.peakMb = run.peakMb;
  memory.cpuMs = run.cpu / documents * 1000;
  dmsim::LibraryConfig config = start.db->Config();
  config.File = runDir + QStringLiteral("/session/") + bench::kLibrary + QStringLiteral(".sqlite");
  QString error;
  const auto library = dmsim::LibraryDatabase::Open(config, nullptr, &error);
  const auto queued = library ? library->Run(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.NEEDS_FOLDERING"))
                              : dmsim::RawResult{};
  if (memory.problem.isEmpty() && (!queued.Ok || queued.Rows.empty() || queued.Rows[0][0].toInt() != 0))
    memory.problem = QStringLiteral("documents left in the queue");
  return memory;
}

enum class Place { First, Middle, Last };

// The documents' names before the run, so that each one filed goes to `place` in the folder: before
// every item (and before the documents filed before it), amid the fillers, or after every item.
QString PlacedName(Place place, int items) {
  switch (place) {
    case Place::First:
      return QStringLiteral("printf('Aa %07d', 9999999 - DOCNUMBER)");
    case Place::Middle:
      return QStringLiteral("printf('Aaa filler %1 %07d', DOCNUMBER)").arg(items / 2, 6, 10, QChar(u'0'));
    case Place::Last:
      break;
  }
  return QStringLiteral("printf('Zz %07d', DOCNUMBER)");
}

// One folder that already holds `items` items, and batches of documents filed into it, each going
// to `place`.
class FlatFolder {
 public:
  FlatFolder(int items, Place place) : items_(items), place_(place) {
    if (!road.Ready()) {
      problem = QStringLiteral("the library was not set up");
      return;
    }
    road.File(20);
    const QString first =
        road.Scalar(QStringLiteral("SELECT MIN(DOCNUMBER) FROM DOCSADM.FOLDER_ITEM WHERE NODE_TYPE <> 'F'"));
    folder_ =
        road.Scalar(QStringLiteral("SELECT PARENT FROM DOCSADM.FOLDER_ITEM WHERE DOCNUMBER = %1").arg(first));
    matter_ =
        road.Scalar(QStringLiteral("SELECT MATTER FROM DOCSADM.PROFILE WHERE DOCNUMBER = %1").arg(first));
    type_ = road.Scalar(
        QStringLiteral("SELECT DOCUMENTTYPE FROM DOCSADM.PROFILE WHERE DOCNUMBER = %1").arg(first));
    // The folder's items so far follow `items` filler documents, in name order.
    const QString head = road.Scalar(
        QStringLiteral("SELECT SYSTEM_ID FROM DOCSADM.FOLDER_ITEM WHERE PARENT = %1 AND ISFIRST = 'Y'")
            .arg(folder_));
    if (!road.SetQueueTriggers(false)) problem = QStringLiteral("the queue triggers were not turned off");
    road.Exec(
        bench::Numbers(items) +
        QStringLiteral("INSERT INTO DOCSADM.PROFILE (SYSTEM_ID, DOCNUMBER, DOCNAME, APPLICATION, ITEM_TYPE, "
                       "STATUS) SELECT 4000000 + v, 4000000 + v, printf('Aaa filler %06d', v), 1, 'D', 0 "
                       "FROM n"));
    road.Exec(
        bench::Numbers(items) +
        QStringLiteral("INSERT INTO DOCSADM.FOLDER_ITEM (SYSTEM_ID, PARENT, PARENT_LIBRARY, DOCNUMBER, "
                       "LIBRARY, DISPLAYNAME, NODE_TYPE, \"NEXT\", ISFIRST, STATUS) SELECT 5000000 + v, %1, "
                       "F.PARENT_LIBRARY, 4000000 + v, F.LIBRARY, printf('Aaa filler %06d', v), 'D', CASE "
                       "WHEN v = %2 THEN %3 ELSE 5000001 + v END, CASE WHEN v = 1 THEN 'Y' ELSE 'N' END, 0 "
                       "FROM n, DOCSADM.FOLDER_ITEM F WHERE F.SYSTEM_ID = %3")
            .arg(folder_)
            .arg(items)
            .arg(head));
    road.Exec(QStringLiteral("UPDATE DOCSADM.FOLDER_ITEM SET ISFIRST = 'N' WHERE SYSTEM_ID = %1").arg(head));
    if (!road.AddFilingRows(items, 4000000, folder_.toInt())) problem = QStringLiteral("the fillers' rows");
    if (!road.SetQueueTriggers(true)) problem = QStringLiteral("the queue triggers were not turned on");
  }

  // One batch of documents, each placed as asked; its time per document.
  Timing Batch() {
    const QString last =
        road.Scalar(QStringLiteral("SELECT MAX(DOCNUMBER) FROM DOCSADM.PROFILE WHERE DOCNUMBER < 4000000"));
    const Timing batch = road.File(kFlatDocuments, [&] {
      road.Exec(
          QStringLiteral("UPDATE DOCSADM.PROFILE SET MATTER = %1, DOCUMENTTYPE = %2, DOCNAME = %4 WHERE "
                         "DOCNUMBER > %3 AND DOCNUMBER < 4000000")
              .arg(matter_, type_, last, PlacedName(place_, items_)));
    });
    ++batches_;
    return {batch.wall / kFlatDocuments, batch.cpu / kFlatDocuments};
  }

  // Whether every document went into the folder, in the chain's name order.
  void Check() {
    if (!problem.isEmpty()) return;
    const int inFolder =
        road.Scalar(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.FOLDER_ITEM WHERE PARENT = %1").arg(folder_))
            .toInt();
    if (road.Waiting() != 0 || inFolder < items_ + batches_ * kFlatDocuments)
      problem = QStringLiteral("the documents did not all go into the folder (%1 items)").arg(inFolder);
    // The chain as the whole-chain sort leaves it: each item's NEXT is the row that follows it by name.
    const QString misplaced = road.Scalar(
        QStringLiteral(
            "SELECT COUNT(*) FROM (SELECT \"NEXT\" AS N, LEAD(SYSTEM_ID, 1, 0) OVER (ORDER BY "
            "DISPLAYNAME, SYSTEM_ID) AS F FROM DOCSADM.FOLDER_ITEM WHERE PARENT = %1) WHERE N <> F")
            .arg(folder_));
    if (misplaced != QLatin1String("0"))
      problem = QStringLiteral("%1 items out of name order in the folder").arg(misplaced);
  }

  Road road;
  QString problem;

 private:
  int items_;
  Place place_;
  int batches_ = 0;
  QString folder_, matter_, type_;
};

struct FlatFigures {
  double smallMs = 0, largeMs = 0;  // median CPU time per document
  Ratio ratio;
  QString problem;
};

// Batches into a folder of 10 items and one of `items` items, in turns.
FlatFigures MeasureFlatCost(int items, Place place) {
  FlatFigures figures;
  FlatFolder small(10, place), large(items, place);
  const PairedCost cost = InTurns([&] { return small.Batch(); }, [&] { return large.Batch(); }, 1,
                                  [&] { return small.problem.isEmpty() && large.problem.isEmpty(); });
  small.Check();
  large.Check();
  figures.problem = small.problem.isEmpty() ? large.problem : small.problem;
  figures.smallMs = cost.baseMs;
  figures.largeMs = cost.otherMs;
  figures.ratio = cost.ratio;
  return figures;
}

double EngineMegabytes();
double HeapInUseMegabytes();

// The numbers from which a grown library's matters and clients are counted: the library's own
// matters are numbered below them.
constexpr int kFillerMatters = 40000000;
constexpr int kFillerClients = 41000000;

// A library grown by SQL: each step puts a block of documents into every folder the road files into,
// ahead of the folder's items in name order, each with the rows real use leaves; the folders' own
// history grows with them, as it does in a library filed for years.
class GrownLibrary {
 public:
  explicit GrownLibrary(Road& road) : road_(road) {
    for (const QString& folder :
         Column(QStringLiteral("SELECT DISTINCT PARENT FROM DOCSADM.FOLDER_ITEM WHERE NODE_TYPE <> 'F'")))
      folders_.push_back(folder.toInt());
  }

  int Documents() { return road_.Scalar(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.PROFILE")).toInt(); }

  // Grows the library to about `documents` documents; false when a statement failed.
  bool GrowTo(int documents) {
    const int add = documents - Documents();
    if (add <= 0 || folders_.empty()) return true;
    const int each = std::max(1, add / static_cast<int>(folders_.size()));
    ++step_;
    if (!road_.SetQueueTriggers(false)) return false;
    const QString types = road_.Scalar(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.DOCUMENTTYPES"));
    const QString people = road_.Scalar(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.PEOPLE"));
    if (types.toInt() == 0 || people.toInt() == 0) return false;
    for (int folder : folders_) {
      const QString head = road_.Scalar(
          QStringLiteral("SELECT SYSTEM_ID FROM DOCSADM.FOLDER_ITEM WHERE PARENT = %1 AND ISFIRST = 'Y'")
              .arg(folder));
      const int first = next_;
      next_ += each;
      const bool made =
          road_.ExecNumbered(
              each,
              (QStringLiteral("INSERT INTO DOCSADM.PROFILE (SYSTEM_ID, DOCNUMBER, DOCNAME, APPLICATION, "
                              "ITEM_TYPE, STATUS, MATTER, DOCUMENTTYPE, AUTHOR) SELECT %1 + v, %1 + v, "
                              "printf('0 %07d %07d', %2, v), 1, 'D', 0, %3 + (%1 + v - %4) / %5 + 1, "
                              "TY.SYSTEM_ID, PE.SYSTEM_ID FROM n "
                              "JOIN (SELECT SYSTEM_ID, ROW_NUMBER() OVER (ORDER BY SYSTEM_ID) - 1 AS R "
                              "FROM DOCSADM.DOCUMENTTYPES) TY ON TY.R = v % ") +
               types +
               QStringLiteral(" JOIN (SELECT SYSTEM_ID, ROW_NUMBER() OVER (ORDER BY SYSTEM_ID) - 1 AS R "
                              "FROM DOCSADM.PEOPLE) PE ON PE.R = (%1 + v) % ") +
               people)
                  .arg(first)
                  .arg(9999999 - step_)
                  .arg(kFillerMatters)
                  .arg(kFirstGrown + 1)
                  .arg(kDocumentsPerMatter)) &&
          road_.ExecNumbered(
              each,
              QStringLiteral("INSERT INTO DOCSADM.FOLDER_ITEM (SYSTEM_ID, PARENT, PARENT_LIBRARY, DOCNUMBER, "
                             "LIBRARY, DISPLAYNAME, NODE_TYPE, \"NEXT\", ISFIRST, STATUS) SELECT %1 + v, %2, "
                             "F.PARENT_LIBRARY, %1 + v, F.LIBRARY, printf('0 %07d %07d', %3, v), 'D', CASE "
                             "WHEN v = %4 THEN %5 ELSE %1 + v + 1 END, CASE WHEN v = 1 THEN 'Y' ELSE 'N' "
                             "END, 0 FROM n, DOCSADM.FOLDER_ITEM F WHERE F.SYSTEM_ID = %5")
                  .arg(first)
                  .arg(folder)
                  .arg(9999999 - step_)
                  .arg(each)
                  .arg(head)) &&
          road_.Exec(QStringLiteral("UPDATE DOCSADM.FOLDER_ITEM SET ISFIRST = 'N' WHERE SYSTEM_ID = %1")
                         .arg(head)) &&
          road_.AddFilingRows(each, first, folder);
      if (!made) return false;
    }
    return AddFillerMatters() && road_.SetQueueTriggers(true);
  }

 private:
  QStringList Column(const QString& sql) {
    QStringList values;
    for (const auto& row : road_.db->Run(sql).Rows) values << row[0].toString();
    return values;
  }

  // The matters the documents grown so far name, each with its client: ten matters a client.
  bool AddFillerMatters() {
    const int matters = (next_ - kFirstGrown) / kDocumentsPerMatter + 1;
    const int clients = matters / kMattersPerClient + 1;
    const bool made =
        (clients <= clients_ ||
         road_.ExecNumbered(clients - clients_,
                            QStringLiteral("INSERT INTO DOCSADM.CLIENT (SYSTEM_ID, CLIENT_ID, CLIENT_NAME) "
                                           "SELECT %1 + v, printf('F%07d', %2 + v), printf('Filler client "
                                           "%07d', %2 + v) FROM n")
                                .arg(kFillerClients + clients_)
                                .arg(clients_))) &&
        (matters <= matters_ ||
         road_.ExecNumbered(matters - matters_,
                            QStringLiteral("INSERT INTO DOCSADM.MATTER (SYSTEM_ID, MATTER_ID, MATTER_NAME, "
                                           "CLIENT_ID) SELECT %1 + v, printf('F%07d', %2 + v), "
                                           "printf('Filler matter %07d', %2 + v), %3 + (%2 + v) / %4 + 1 "
                                           "FROM n")
                                .arg(kFillerMatters + matters_)
                                .arg(matters_)
                                .arg(kFillerClients)
                                .arg(kMattersPerClient)));
    clients_ = std::max(clients_, clients);
    matters_ = std::max(matters_, matters);
    return made;
  }

  static constexpr int kFirstGrown = 10000000;
  // The grown documents' matters and clients: as a firm's library holds them, fifty documents a
  // matter; their types and authors are the library's, in turn.
  static constexpr int kDocumentsPerMatter = 50;
  static constexpr int kMattersPerClient = 10;
  Road& road_;
  std::vector<int> folders_;
  int next_ = kFirstGrown;
  int step_ = 0;
  int matters_ = 0, clients_ = 0;
};

// The last of the documents added by the road (the grown ones are numbered above them).
QString LastAdded(Road& road) {
  return road.Scalar(QStringLiteral("SELECT MAX(DOCNUMBER) FROM DOCSADM.PROFILE WHERE DOCNUMBER < 10000000"));
}

// The documents added after document `last`, as the end of a statement.
QString AddedAfter(const QString& last) {
  return QStringLiteral(
             "FROM DOCSADM.PROFILE WHERE DOCNUMBER > %1 AND DOCNUMBER < 10000000 AND ITEM_TYPE <> 'F'")
      .arg(last);
}

// One of the library's own matters, in turn by the profile's number: the documents the road adds are
// given matters of the whole library, a grown one's among them, whose folders do not exist yet; so
// that a grown library files them into the folders a fresh one does, each is moved to one of the
// matters both libraries have.
QString OwnMatter() {
  return QStringLiteral(
             "(SELECT M.SYSTEM_ID FROM (SELECT SYSTEM_ID, ROW_NUMBER() OVER (ORDER BY SYSTEM_ID) - 1 AS R "
             "FROM DOCSADM.MATTER WHERE SYSTEM_ID < %1) M WHERE M.R = PROFILE.DOCNUMBER % (SELECT COUNT(*) "
             "FROM DOCSADM.MATTER WHERE SYSTEM_ID < %1))")
      .arg(kFillerMatters);
}

// A batch whose documents are of the library's own matters, filed into the folders they have.
Timing FileInOwnMatters(Road& road) {
  const QString last = LastAdded(road);
  return road.File(kFlatDocuments, [&] {
    road.Exec(QStringLiteral("UPDATE DOCSADM.PROFILE SET MATTER = ") + OwnMatter() +
              QStringLiteral(" WHERE DOCNUMBER IN (SELECT DOCNUMBER ") + AddedAfter(last) + u')');
  });
}

struct ScaleStep {
  int documents = 0;
  double freshMs = 0, grownMs = 0;  // median CPU time per document
  Ratio ratio;
  double heapMb = 0;  // heap in use without the engine, after the step
};

// Batches filed into the grown library and into a fresh one in turns, at each size of `sizes`, each
// step given to `report` once measured.
void MeasureScale(const std::vector<int>& sizes, const std::function<void(const ScaleStep&)>& report,
                  QString* problem) {
  Road fresh, grown;
  if (!fresh.Ready() || !grown.Ready()) {
    *problem = QStringLiteral("the library was not set up");
    return;
  }
  fresh.File(kWarmUpDocuments);
  grown.File(kWarmUpDocuments);
  GrownLibrary library(grown);
  for (int size : sizes) {
    if (!library.GrowTo(size)) {
      *problem = QStringLiteral("the library could not be grown to %L1 documents").arg(size);
      return;
    }
    ScaleStep step;
    step.documents = library.Documents();
    const PairedCost cost = InTurns([&] { return FileInOwnMatters(fresh); },
                                    [&] { return FileInOwnMatters(grown); }, kFlatDocuments);
    step.freshMs = cost.baseMs;
    step.grownMs = cost.otherMs;
    step.ratio = cost.ratio;
    step.heapMb = HeapInUseMegabytes() - EngineMegabytes();
    report(step);
  }
  if (fresh.Waiting() != 0 || grown.Waiting() != 0) *problem = QStringLiteral("documents left in the queue");
}

struct BacklogFigures {
  double emptyMs = 0, backlogMs = 0;  // median CPU time per document
  Ratio ratio;
  QString problem;
};

// Batches saved and filed with the queue holding `rows` rows of other documents, held by another
// workstation (a backlog the run leaves alone), and with an empty queue, in turns: each save and
// each filed document finds its own queue row among them.
BacklogFigures MeasureBacklog(dmsim::Engine engine, int rows) {
  BacklogFigures figures;
  Road empty({}, engine), backlog({}, engine);
  if (!empty.Ready() || !backlog.Ready()) {
    figures.problem = QStringLiteral("the library was not set up");
    return figures;
  }
  empty.File(kWarmUpDocuments);
  backlog.File(kWarmUpDocuments);
  if (!backlog.ExecNumbered(rows, QStringLiteral("INSERT INTO DOCSADM.NEEDS_FOLDERING (SID, TABLE_NAME, "
                                                 "STATUS, LOCKED_BY, RETRY_COUNT, MACHINE_NAME, LOCK_TIME) "
                                                 "SELECT 10000000 + v, 'PROFILE', -1, 'WS2', 0, 'WS2', "
                                                 "datetime('now') FROM n"))) {
    figures.problem = QStringLiteral("the backlog could not be queued");
    return figures;
  }
  const PairedCost cost = InTurns([&] { return empty.SaveAndFile(kFlatDocuments); },
                                  [&] { return backlog.SaveAndFile(kFlatDocuments); }, kFlatDocuments);
  figures.emptyMs = cost.baseMs;
  figures.backlogMs = cost.otherMs;
  figures.ratio = cost.ratio;
  if (empty.Waiting() != 0 || backlog.Waiting() != rows)
    figures.problem = QStringLiteral("documents left in the queue");
  return figures;
}

// The default rule with its top-level folder public, as its public-folder option makes it.
void PublicTopLevel(RuleRecord& rule) {
  rule[RuleCreatePublicFolders] = QStringLiteral("1");
}

// `count` folders put by SQL, numbered from `first` + 1, each with its profile and its folder row, and
// with its root object when `public`: folders the library's users made.
bool AddFolders(Road& road, int count, int first, bool publicFolders) {
  const QString name = QStringLiteral("printf('Other folder %07d', v)");
  const bool made =
      road.SetQueueTriggers(false) &&
      road.ExecNumbered(count, QStringLiteral("INSERT INTO DOCSADM.PROFILE (SYSTEM_ID, DOCNUMBER, DOCNAME, "
                                              "APPLICATION, ITEM_TYPE, STATUS) SELECT %1 + v, %1 + v, %2, "
                                              "(SELECT SYSTEM_ID FROM DOCSADM.APPS WHERE APPLICATION = "
                                              "'FOLDER'), 'F', 0 FROM n")
                                   .arg(first)
                                   .arg(name)) &&
      road.ExecNumbered(count,
                        QStringLiteral("INSERT INTO DOCSADM.FOLDER (SYSTEM_ID, DOCNUMBER, DESCRIPTION) "
                                       "SELECT %1 + v, %1 + v, '' FROM n")
                            .arg(first)) &&
      (!publicFolders ||
       road.ExecNumbered(count, QStringLiteral("INSERT INTO DOCSADM.ROOT_OBJECT (SYSTEM_ID, DOCNUMBER, "
                                               "DISPLAYNAME, NODE_TYPE, LIBRARY) SELECT %1 + v, %1 + v, %2, "
                                               "'F', 0 FROM n")
                                    .arg(first)
                                    .arg(name)));
  return road.SetQueueTriggers(true) && made;
}

struct CrowdedFigures {
  PairedCost cost;
  QString problem;
};

// Batches filed into a fresh library and into one `crowd` made crowded, in turns, each batch
// prepared by `batch` (the road and the documents' count).
template <typename Batch>
CrowdedFigures MeasureCrowded(const std::function<void(RuleRecord&)>& adjustRule,
                              const std::function<bool(Road&)>& crowd, Batch&& batch,
                              dmsim::Engine engine = dmsim::Engine::SqlServer) {
  CrowdedFigures figures;
  Road fresh(adjustRule, engine), crowded(adjustRule, engine);
  if (!fresh.Ready() || !crowded.Ready()) {
    figures.problem = QStringLiteral("the library was not set up");
    return figures;
  }
  fresh.File(kWarmUpDocuments);
  crowded.File(kWarmUpDocuments);
  if (!crowd(crowded)) {
    figures.problem = QStringLiteral("the library could not be filled");
    return figures;
  }
  figures.cost = InTurns([&] { return batch(fresh); }, [&] { return batch(crowded); }, kFlatDocuments);
  if (fresh.Waiting() != 0 || crowded.Waiting() != 0)
    figures.problem = QStringLiteral("documents left in the queue");
  return figures;
}

// The public top-level folder found among `folders` other public folders.
CrowdedFigures MeasurePublicFolders(int folders) {
  return MeasureCrowded(
      PublicTopLevel, [&](Road& road) { return AddFolders(road, folders, 20000000, true); },
      [](Road& road) { return road.File(kFlatDocuments); });
}

// `count` top-level folders that the library's users filed into, numbered from `first` + 1, each as
// filing leaves it: a matter folder in it, a type folder in that, and `documents` documents in the
// type folder, every item with its link in the chain of its folder, its trustees and its activity
// (the record of its add on the folder that holds it).
bool AddFiledFolders(Road& road, int count, int first, int documents) {
  const int matters = first + count, types = matters + count, items = types + count;
  const QString user = QStringLiteral("(SELECT SYSTEM_ID FROM DOCSADM.PEOPLE WHERE USER_ID = '%1')")
                           .arg(road.db->Config().UserId);
  // Item `at` + v (and its link) into folder `parent` + v: the k-th of `per`, its name `name`.
  const auto link = [&](int parent, int at, int per, const QString& name, bool folder) {
    const QString item = QStringLiteral("%1 + (v - 1) * %2 + k").arg(at).arg(per);
    const QString each = QStringLiteral(
                             "FROM n, (WITH RECURSIVE m(k) AS (SELECT 1 UNION ALL SELECT k + 1 "
                             "FROM m WHERE k < %1) SELECT k FROM m) ")
                             .arg(per);
    return road.ExecNumbered(count,
                             QStringLiteral("INSERT INTO DOCSADM.PROFILE (SYSTEM_ID, DOCNUMBER, DOCNAME, "
                                            "APPLICATION, ITEM_TYPE, STATUS) SELECT %1, %1, %2, %3, '%4', 0 ")
                                     .arg(item, name,
                                          folder ? QStringLiteral("(SELECT SYSTEM_ID FROM DOCSADM.APPS WHERE "
                                                                  "APPLICATION = 'FOLDER')")
                                                 : QStringLiteral("1"),
                                          folder ? QStringLiteral("F") : QStringLiteral("D")) +
                                 each) &&
           (!folder || road.ExecNumbered(count, QStringLiteral("INSERT INTO DOCSADM.FOLDER (SYSTEM_ID, "
                                                               "DOCNUMBER, DESCRIPTION) SELECT %1, %1, '' ")
                                                        .arg(item) +
                                                    each)) &&
           road.ExecNumbered(
               count, QStringLiteral("INSERT INTO DOCSADM.FOLDER_ITEM (SYSTEM_ID, PARENT, PARENT_LIBRARY, "
                                     "DOCNUMBER, LIBRARY, DISPLAYNAME, NODE_TYPE, \"NEXT\", ISFIRST, "
                                     "STATUS) SELECT %1, %2 + v, 0, %1, 0, %3, '%4', CASE WHEN k = %5 THEN "
                                     "0 ELSE %1 + 1 END, CASE WHEN k = 1 THEN 'Y' ELSE 'N' END, 0 ")
                              .arg(item)
                              .arg(parent)
                              .arg(name, folder ? QStringLiteral("F") : QStringLiteral("D"))
                              .arg(per) +
                          each) &&
           road.ExecNumbered(count, QStringLiteral("INSERT INTO DOCSADM.SECURITY (THING, PERSONORGROUP, "
                                                   "ACCESSRIGHTS) SELECT %1, %2, 255 ")
                                            .arg(item, user) +
                                        each) &&
           road.ExecNumbered(count, QStringLiteral("INSERT INTO DOCSADM.ACTIVITYLOG (DOCNUMBER, TYPIST, "
                                                   "ACTIVITY_TYPE, START_DATE, REF_LIBRARY) SELECT %1 + v, "
                                                   "%2, 46, '2020-01-02', 0 ")
                                            .arg(parent)
                                            .arg(user) +
                                        each);
  };
  const bool made = AddFolders(road, count, first, false) && road.SetQueueTriggers(false) &&
                    link(first, matters, 1, QStringLiteral("printf('Matter %07d', v)"), true) &&
                    link(matters, types, 1, QStringLiteral("printf('Type %07d', v)"), true) &&
                    link(types, items, documents, QStringLiteral("printf('Document %07d %d', v, k)"), false);
  return road.SetQueueTriggers(true) && made;
}

// The top-level folder of a rule that keeps it to its makers found among `folders` other filed
// top-level folders.
CrowdedFigures MeasureTopLevelFolders(int folders, dmsim::Engine engine) {
  return MeasureCrowded([](RuleRecord& rule) { rule[RuleCreatePublicFolders] = QStringLiteral("0"); },
                        [&](Road& road) { return AddFiledFolders(road, folders, 20000000, 2); },
                        [](Road& road) { return road.File(kFlatDocuments); }, engine);
}

// What each document of a new-folder batch brings that the library has not seen: a document type,
// so that its type folder is new under its matter; a matter of a client the library knows, so that
// its matter folder is new; a matter of a new client, so that its client folder is new too; or a
// value of the custom column CUSTOM1, so that the folder of a rule that names it is new.
enum class NewValue { Type, Matter, Client, Custom };

// A batch whose every document brings a value of `kind` of its own.
Timing FileNew(Road& road, NewValue kind) {
  const QString last = LastAdded(road);
  return road.File(kFlatDocuments, [&] {
    const QString added = AddedAfter(last);
    const QString documents = QStringLiteral(" WHERE DOCNUMBER IN (SELECT DOCNUMBER ") + added + u')';
    if (kind == NewValue::Custom) {
      road.Exec(QStringLiteral("UPDATE DOCSADM.PROFILE SET CUSTOM1 = printf('New value %08d', DOCNUMBER)") +
                documents);
      return;
    }
    if (kind == NewValue::Type) {
      road.Exec(QStringLiteral("INSERT INTO DOCSADM.DOCUMENTTYPES (SYSTEM_ID, TYPE_ID, DESCRIPTION) SELECT "
                               "30000000 + DOCNUMBER, printf('T%08d', DOCNUMBER), 'New type' ") +
                added);
      // Its type folder alone is new, as in the fresh library.
      road.Exec(QStringLiteral("UPDATE DOCSADM.PROFILE SET DOCUMENTTYPE = 30000000 + DOCNUMBER, MATTER = ") +
                OwnMatter() + documents);
      return;
    }
    const QString client = kind == NewValue::Client
                               ? QStringLiteral("70000000 + DOCNUMBER")
                               : QStringLiteral("(SELECT MIN(SYSTEM_ID) FROM DOCSADM.CLIENT)");
    if (kind == NewValue::Client)
      road.Exec(QStringLiteral("INSERT INTO DOCSADM.CLIENT (SYSTEM_ID, CLIENT_ID, CLIENT_NAME) SELECT "
                               "70000000 + DOCNUMBER, printf('C%08d', DOCNUMBER), printf('New client %08d', "
                               "DOCNUMBER) ") +
                added);
    road.Exec(QStringLiteral("INSERT INTO DOCSADM.MATTER (SYSTEM_ID, MATTER_ID, MATTER_NAME, CLIENT_ID) "
                             "SELECT 50000000 + DOCNUMBER, printf('M%08d', DOCNUMBER), printf('New matter "
                             "%08d', DOCNUMBER), ") +
              client + u' ' + added);
    road.Exec(QStringLiteral("UPDATE DOCSADM.PROFILE SET MATTER = 50000000 + DOCNUMBER") + documents);
  });
}

const char* NewValueName(NewValue kind) {
  switch (kind) {
    case NewValue::Type:
      return "a new document type";
    case NewValue::Matter:
      return "a new matter";
    case NewValue::Client:
      return "a new client";
    case NewValue::Custom:
      return "a new CUSTOM1 value";
  }
  return "";
}

// One rule's new folders: how its rule is made, and the values whose folders its batches make; with
// `prepare`, what each library is given in place of the plain warm-up, and with `grown`, what the
// grown library's documents are given once it is grown.
struct NewFolderCase {
  const char* rule;
  std::function<void(RuleRecord&)> adjustRule;
  std::vector<NewValue> kinds;
  std::function<bool(Road&)> prepare = {};
  std::function<bool(Road&)> grown = {};
};

const QString kCustomColumnTemplate = QStringLiteral("CUSTOM %\\% %CUSTOM1%");

// The rule of the road stored in its library, and the indexes it needs made, as the editor's save
// leaves them; then the warm-up, its documents sharing one CUSTOM1 value.
bool StoreRuleAndWarmUp(Road& road) {
  const RuleRecord& rule = road.state.Rules.RulesArray[1];
  for (const auto& [key, text] : {std::pair{QStringLiteral("RULE_VALUES"), rule[RuleCriteria]},
                                  std::pair{QStringLiteral("RULE_TEMPLATE"), rule[RuleTemplate]}}) {
    if (!road.db
             ->Run(QStringLiteral("INSERT INTO DOCSADM.TREL_SETTINGS (MASTER_KEY, SECTION_KEY, SUB_KEY, "
                                  "KEY_TYPE, CHAR_VAL, INT_VAL) VALUES ('AMBRELLIS', ?1, ?2, 1, ?3, 1)"),
                   {key, rule[RuleName], text})
             .Ok)
      return false;
  }
  if (!MatchRuleIndexes(road.state)) return false;
  road.File(kWarmUpDocuments, [&] {
    road.Exec(QStringLiteral("UPDATE DOCSADM.PROFILE SET CUSTOM1 = 'Shared value' WHERE CUSTOM1 IS NULL"));
  });
  return road.Waiting() == 0;
}

// The grown documents' CUSTOM1 values, fifty documents a value as they are fifty a matter, so that
// the library's every profile holds one (the queue triggers are off while they are written).
bool GiveGrownDocumentsValues(Road& road) {
  const bool written =
      road.SetQueueTriggers(false) &&
      road.Exec(QStringLiteral("UPDATE DOCSADM.PROFILE SET CUSTOM1 = printf('Grown value %07d', "
                               "DOCNUMBER / 50) WHERE CUSTOM1 IS NULL"));
  return road.SetQueueTriggers(true) && written;
}

// New folders made in a library grown to `documents` documents with `folders` other folders, against
// a fresh library: for each case one pair of libraries, its kinds of batches taken in turns by pairs.
void MeasureNewFolders(int documents, int folders, const NewFolderCase& c,
                       const std::function<void(NewValue, const CrowdedFigures&)>& report) {
  Road fresh(c.adjustRule), crowded(c.adjustRule);
  if (!fresh.Ready() || !crowded.Ready()) {
    report(c.kinds.front(), {{}, QStringLiteral("the library was not set up")});
    return;
  }
  if (c.prepare) {
    if (!c.prepare(fresh) || !c.prepare(crowded)) {
      report(c.kinds.front(), {{}, QStringLiteral("the rule was not stored or its documents not filed")});
      return;
    }
  } else {
    fresh.File(kWarmUpDocuments);
    crowded.File(kWarmUpDocuments);
  }
  GrownLibrary library(crowded);
  if (!library.GrowTo(documents) || !AddFolders(crowded, folders, 20000000, false) ||
      (c.grown && !c.grown(crowded))) {
    report(c.kinds.front(), {{}, QStringLiteral("the library could not be filled")});
    return;
  }
  for (const NewValue kind : c.kinds) {
    CrowdedFigures figures;
    figures.cost =
        InTurns([&] { return FileNew(fresh, kind); }, [&] { return FileNew(crowded, kind); }, kFlatDocuments);
    if (fresh.Waiting() != 0 || crowded.Waiting() != 0)
      figures.problem = QStringLiteral("documents left in the queue");
    report(kind, figures);
  }
}

// Resident size, and the part of it SQLite holds, after 1,000 documents and after `documents`
// documents, filed in batches of 1,000. SQLite's part is the simulated library's engine (its page
// cache, bounded by the cache size, and its prepared statements): on a real library that memory is
// the database server's, not the program's.
struct MemoryFigures {
  double early = 0, late = 0;
  double earlyEngine = 0, lateEngine = 0;
  double earlyHeap = 0, lateHeap = 0;
};

// The engine's blocks in use and the freed ones it keeps for its next allocations (the engine runs
// on this thread).
double EngineMegabytes() {
  return double(sqlite3_memory_used() + dmsim::EngineBlocksKeptByThisThread()) / (1024 * 1024);
}

// The heap blocks in use (the engine's among them), without the free space the allocator keeps.
double HeapInUseMegabytes() {
#if defined(__GLIBC__)
  return double(mallinfo2().uordblks) / (1024 * 1024);
#else
  return 0;
#endif
}

MemoryFigures MeasureMemory(int documents, QString* problem) {
  MemoryFigures figures;
  Road road;
  if (!road.Ready()) {
    *problem = QStringLiteral("the library was not set up");
    return figures;
  }
  road.File(1000);
  figures.early = ResidentMegabytes();
  figures.earlyEngine = EngineMegabytes();
  figures.earlyHeap = HeapInUseMegabytes();
  for (int done = 1000; done < documents; done += 1000) road.File(std::min(1000, documents - done));
  if (road.Waiting() != 0) *problem = QStringLiteral("documents left in the queue");
  figures.late = ResidentMegabytes();
  figures.lateEngine = EngineMegabytes();
  figures.lateHeap = HeapInUseMegabytes();
  return figures;
}

QString Growth(double early, double late) {
  return QStringLiteral("%1%").arg(early > 0 ? (late / early - 1) * 100 : 0, 0, 'f', 1);
}

void Print(const char* figure, const QString& value) {
  std::printf("%-52s %s\n", figure, value.toUtf8().constData());
}

void PrintRoad(const RoadFigures& f) {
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

void PrintProgram(const ProgramFigures& program) {
  if (!program.problem.isEmpty()) Print("  PROBLEM (the program itself)", program.problem);
  Print("  the program /G /X /NV CPU time / its floor", program.unattended.Text());
  Print("  the program /G /NV, its window kept, / its floor", program.watched.Text());
  Print("    CPU ms per document: /G /X /NV, /G /NV, floor", QStringLiteral("%1, %2, %3")
                                                                 .arg(program.unattendedMs, 0, 'f', 3)
                                                                 .arg(program.watchedMs, 0, 'f', 3)
                                                                 .arg(program.floorMs, 0, 'f', 3));
  Print("    SQLite statements per document (its whole run)",
        QString::number(program.statementsPerDocument, 'f', 2));
  if (!program.atDefaults) return;
  Print("  the program /G /X (its defaults) / /G /X /NV", program.defaults.Text());
  Print("    CPU ms per document, /G /X", QString::number(program.defaultsMs, 'f', 3));
  Print("    log per document, /G /X: bytes, lines", QStringLiteral("%1, %2")
                                                         .arg(program.logBytesPerDocument, 0, 'f', 0)
                                                         .arg(program.logLinesPerDocument, 0, 'f', 1));
}

// The rule the program makes for the bench's library, which stores none.
RuleRecord DefaultRuleOfTheBenchLibrary() {
  Road road;
  return road.Ready() ? road.state.Rules.RulesArray[1] : RuleRecord{};
}

// The three rules' roads: the bench's run loop (unless `harness` is false), and the program itself,
// under the default rule it makes for a library that stores none and under the two others stored.
void ReportRoads(bool harness) {
  std::printf(
      "Filing on the main road, SQL Server library, %d documents per measured batch, %d pairs; the program "
      "itself (offscreen, logging off with /NV, and under the default rule at its defaults too) on %d "
      "documents, %d pairs, each with its start and its end\n",
      kMeasuredDocuments, kRoadPairs, kProgramDocuments, kProgramPairs);
  // The stored rules hold what the bench's run loop changes in the default rule.
  const RuleRecord made = DefaultRuleOfTheBenchLibrary();
  const auto stored = [&](const QString& security, const QString& folderTemplate) {
    StoredRule rule = {{QStringLiteral("RULE_VALUES"), made[RuleCriteria]},
                       {QStringLiteral("RULE_TEMPLATE"), folderTemplate},
                       {QStringLiteral("RULE_FORM"), made[RuleForm]}};
    if (!security.isEmpty()) rule.push_back({QStringLiteral("RULE_SECURITY"), security});
    return rule;
  };
  const struct {
    const char* name;
    std::function<void(RuleRecord&)> adjust;
    StoredRule stored;
  } rules[] = {
      {"Default rule (client \\ matter \\ document type, with its security)", {}, {}},
      {"Default rule without security (no options)", [](RuleRecord& rule) { rule[RuleSecurity].clear(); },
       stored(QString(), made[RuleTemplate])},
      {"Rule of three chained column token levels",
       [](RuleRecord& rule) { rule[RuleTemplate] = kChainedTemplate; },
       stored(made[RuleSecurity], kChainedTemplate)},
  };
  // The program at its defaults under the default rule: the log's cost hardly depends on the rule.
  bool first = true;
  for (const auto& rule : rules) {
    std::printf("\n%s\n", rule.name);
    if (harness) PrintRoad(MeasureRoad(rule.adjust));
    PrintProgram(MeasureProgram(rule.stored, std::exchange(first, false)));
  }
}

void ReportFlatCost(int flatItems) {
  std::printf(
      "\nFlat cost (default rule, %d pairs of batches of %d documents into one folder, thread CPU time; "
      "every item with the rows a filing leaves)\n",
      kPairs, kFlatDocuments);
  for (const auto& [place, name] :
       {std::pair{Place::First, "first"}, {Place::Middle, "in the middle"}, {Place::Last, "last"}}) {
    const FlatFigures flat = MeasureFlatCost(flatItems, place);
    std::printf("  each document placed %s\n", name);
    if (!flat.problem.isEmpty()) Print("    PROBLEM", flat.problem);
    Print("    CPU ms per document, folder of 10 items", QString::number(flat.smallMs, 'f', 3));
    Print(QStringLiteral("    CPU ms per document, folder of %L1 items").arg(flatItems).toUtf8().constData(),
          QString::number(flat.largeMs, 'f', 3));
    Print(QStringLiteral("    %L1 / 10 (median of pairs, spread)").arg(flatItems).toUtf8().constData(),
          flat.ratio.Text());
  }
}

void ReportScale(bool longRun) {
  const std::vector<int> sizes =
      longRun ? std::vector<int>{10000, 100000, 300000, 1000000} : std::vector<int>{10000};
  std::printf(
      "\nScale (default rule, a library grown by SQL against a fresh one, %d pairs of batches of %d "
      "documents at each size, thread CPU time%s)\n",
      kPairs, kFlatDocuments, longRun ? "" : "; FILING_BENCH_LONG=1 grows it to 1,000,000");
  QString scaleProblem;
  MeasureScale(
      sizes,
      [](const ScaleStep& step) {
        std::printf("  library of %s documents\n",
                    QStringLiteral("%L1").arg(step.documents).toUtf8().constData());
        Print("    CPU ms per document, fresh library", QString::number(step.freshMs, 'f', 3));
        Print("    CPU ms per document, grown library", QString::number(step.grownMs, 'f', 3));
        Print("    grown / fresh (median of pairs, spread)", step.ratio.Text());
        Print("    heap in use without the engine, MB", QString::number(step.heapMb, 'f', 2));
      },
      &scaleProblem);
  if (!scaleProblem.isEmpty()) Print("  PROBLEM", scaleProblem);
}

void ReportBacklog(int rows) {
  std::printf(
      "\nQueue backlog (default rule, %d pairs of batches of %d documents saved and filed, thread CPU "
      "time; the backlog held by another workstation)\n",
      kPairs, kFlatDocuments);
  for (const auto& [engine, name] :
       {std::pair{dmsim::Engine::SqlServer, "SQL Server"}, {dmsim::Engine::Oracle, "Oracle"}}) {
    const BacklogFigures backlog = MeasureBacklog(engine, rows);
    std::printf("  %s library\n", name);
    if (!backlog.problem.isEmpty()) Print("    PROBLEM", backlog.problem);
    Print("    CPU ms per document, empty queue", QString::number(backlog.emptyMs, 'f', 3));
    Print(QStringLiteral("    CPU ms per document, %L1 rows queued").arg(rows).toUtf8().constData(),
          QString::number(backlog.backlogMs, 'f', 3));
    Print("    backlog / empty (median of pairs, spread)", backlog.ratio.Text());
  }
}

void PrintCrowded(const char* crowd, const CrowdedFigures& figures) {
  if (!figures.problem.isEmpty()) Print("  PROBLEM", figures.problem);
  Print("  CPU ms per document, fresh library", QString::number(figures.cost.baseMs, 'f', 3));
  Print(QStringLiteral("  CPU ms per document, %1").arg(QLatin1String(crowd)).toUtf8().constData(),
        QString::number(figures.cost.otherMs, 'f', 3));
  Print("  ratio (median of pairs, spread)", figures.cost.ratio.Text());
}

void ReportPublicFolders(int folders) {
  std::printf(
      "\nPublic folders (default rule with a public top-level folder, %d pairs of batches of %d documents, "
      "thread CPU time)\n",
      kPairs, kFlatDocuments);
  PrintCrowded(QStringLiteral("%L1 other public folders").arg(folders).toUtf8().constData(),
               MeasurePublicFolders(folders));
}

void ReportTopLevelFolders(int folders) {
  std::printf(
      "\nTop-level folders (default rule, its top-level folder not public, %d pairs of batches of %d "
      "documents, thread CPU time)\n",
      kPairs, kFlatDocuments);
  for (const auto& [engine, name] :
       {std::pair{dmsim::Engine::SqlServer, "SQL Server"}, {dmsim::Engine::Oracle, "Oracle"}}) {
    std::printf("  %s library\n", name);
    PrintCrowded(QStringLiteral("%L1 other filed top-level folders").arg(folders).toUtf8().constData(),
                 MeasureTopLevelFolders(folders, engine));
  }
}

void ReportNewFolders(int documents, int folders) {
  std::printf(
      "\nNew folders (top-level folder public, each document making the folder of the value it brings, "
      "%d pairs of batches of %d documents, thread CPU time; the grown library's documents fifty a "
      "matter, ten matters a client, of the library's types and authors in turn)\n",
      kPairs, kFlatDocuments);
  const QString crowd = QStringLiteral("%L1 documents, %L2 other folders").arg(documents).arg(folders);
  const NewFolderCase cases[] = {
      {"the default rule", PublicTopLevel, {NewValue::Type, NewValue::Matter, NewValue::Client}},
      {"the default rule retroactive",
       [](RuleRecord& rule) {
         PublicTopLevel(rule);
         rule[RuleRetroactive] = QStringLiteral("1");
       },
       {NewValue::Matter}},
      {"three chained column tokens (levels read through lookup tables)",
       [](RuleRecord& rule) {
         PublicTopLevel(rule);
         rule[RuleTemplate] = kChainedTemplate;
       },
       {NewValue::Client}},
      {"a stored rule naming a custom column (CUSTOM \\ %CUSTOM1%)",
       [](RuleRecord& rule) {
         PublicTopLevel(rule);
         rule[RuleTemplate] = kCustomColumnTemplate;
       },
       {NewValue::Custom},
       StoreRuleAndWarmUp,
       GiveGrownDocumentsValues},
  };
  for (const NewFolderCase& c : cases)
    MeasureNewFolders(documents, folders, c, [&](NewValue kind, const CrowdedFigures& figures) {
      std::printf("  %s, %s\n", c.rule, NewValueName(kind));
      PrintCrowded(crowd.toUtf8().constData(), figures);
    });
}

void ReportProgramMemory(const std::vector<ProgramMemory>& runs) {
  std::printf(
      "\nMemory of the program itself (default rule, /G /X /NV, the default batch size: the whole queue "
      "one batch; the most it held resident)\n");
  for (const ProgramMemory& run : runs) {
    if (!run.problem.isEmpty()) Print("  PROBLEM", run.problem);
    Print(QStringLiteral("  %L1 documents: resident MB at most, CPU ms per document")
              .arg(run.documents)
              .toUtf8()
              .constData(),
          QStringLiteral("%1, %2").arg(run.peakMb, 0, 'f', 1).arg(run.cpuMs, 0, 'f', 3));
  }
  if (runs.size() > 1)
    Print("  growth from the first to the last", Growth(runs.front().peakMb, runs.back().peakMb));
}

void ReportMemory(int memoryDocuments, const MemoryFigures& memory, const QString& memoryProblem) {
  std::printf("\nMemory (default rule, batches of 1,000, measured first)\n");
  if (!memoryProblem.isEmpty()) Print("  PROBLEM", memoryProblem);
  const QString after = QStringLiteral("after %L1 documents").arg(memoryDocuments);
  Print("  resident MB after 1,000 documents", QString::number(memory.early, 'f', 1));
  Print(QStringLiteral("  resident MB %1").arg(after).toUtf8().constData(),
        QString::number(memory.late, 'f', 1));
  Print("  growth", Growth(memory.early, memory.late));
  Print("  of which the library's engine (SQLite), MB",
        QStringLiteral("%1 -> %2").arg(memory.earlyEngine, 0, 'f', 1).arg(memory.lateEngine, 0, 'f', 1));
  Print("  growth without the library's engine",
        Growth(memory.early - memory.earlyEngine, memory.late - memory.lateEngine));
  Print("  heap in use without the engine, MB",
        QStringLiteral("%1 -> %2 (%3)")
            .arg(memory.earlyHeap - memory.earlyEngine, 0, 'f', 2)
            .arg(memory.lateHeap - memory.lateEngine, 0, 'f', 2)
            .arg(Growth(memory.earlyHeap - memory.earlyEngine, memory.lateHeap - memory.lateEngine)));
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const auto started = SteadyClock::now();
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  int memoryDocuments = 2000;
  const QStringList arguments = app.arguments();
  const int at = arguments.indexOf(QStringLiteral("--memory-documents"));
  if (at > 0 && at + 1 < arguments.size()) memoryDocuments = std::max(1000, arguments[at + 1].toInt());
  printStatements = arguments.contains(QStringLiteral("--statements"));
  // The long run: the flat cost at 100,000 items and the library grown to 1,000,000 documents, for
  // the documents filed and for the folders they make.
  const bool longRun = qEnvironmentVariableIntValue("FILING_BENCH_LONG") != 0;
  // The parts asked for; none named asks for all of them.
  const QStringList partNames{QStringLiteral("--memory"),    QStringLiteral("--roads"),
                              QStringLiteral("--flat"),      QStringLiteral("--scale"),
                              QStringLiteral("--backlog"),   QStringLiteral("--roots"),
                              QStringLiteral("--top-level"), QStringLiteral("--creations"),
                              QStringLiteral("--program"),   QStringLiteral("--program-memory")};
  const bool all = std::none_of(partNames.begin(), partNames.end(),
                                [&](const QString& name) { return arguments.contains(name); });
  const auto asked = [&](const char* name) { return all || arguments.contains(QLatin1String(name)); };

  // First, so that the other measurements' statement logs do not weigh on the resident size.
  QString memoryProblem;
  MemoryFigures memory;
  if (asked("--memory")) memory = MeasureMemory(memoryDocuments, &memoryProblem);
  std::vector<ProgramMemory> programMemory;
  if (asked("--memory") || arguments.contains(QStringLiteral("--program-memory")))
    for (const int documents : ProgramMemorySizes(longRun, at > 0 ? memoryDocuments : 0))
      programMemory.push_back(MeasureProgramMemory(documents));
  if (asked("--roads") || arguments.contains(QStringLiteral("--program"))) ReportRoads(asked("--roads"));
  if (asked("--flat")) ReportFlatCost(longRun ? 100000 : 10000);
  if (asked("--scale")) ReportScale(longRun);
  if (asked("--backlog")) ReportBacklog(100000);
  if (asked("--roots")) ReportPublicFolders(10000);
  if (asked("--top-level")) ReportTopLevelFolders(10000);
  if (asked("--creations")) {
    ReportNewFolders(100000, 10000);
    if (longRun) ReportNewFolders(1000000, 100000);
  }
  if (!programMemory.empty()) ReportProgramMemory(programMemory);
  if (asked("--memory")) ReportMemory(memoryDocuments, memory, memoryProblem);
  std::printf("\n(%.0f s in all)\n", Seconds(started));
  return 0;
}
