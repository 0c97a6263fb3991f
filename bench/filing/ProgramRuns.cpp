// The program's figure: the built program run on copies of one starting library, against its floor.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>

#include "EditorSave.h"
#include "FigureTable.h"
#include "FilingRoad.h"
#include "ProgramRun.h"
#include "ProgramRuns.h"
#include "StatementFloor.h"
#include "platform/dmsim/StatementRecording.h"

namespace amb::bench {
namespace {

// The day's log files a run left in its folder, added up.
struct LogSize {
  qint64 bytes = 0, lines = 0;
};
// Sums every file in `runDir` itself whose name fits the day's log pattern, not those in
// subfolders. A file that does not open is skipped without a problem, and a folder with no logs
// gives zero bytes and zero lines.
LogSize LogLeftIn(const QString& runDir) {
  LogSize size;
  for (const QFileInfo& log :
       QDir(runDir).entryInfoList({QStringLiteral("Ambrellis_Maintenance_*.LOG")}, QDir::Files)) {
    QFile file(log.filePath());
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QByteArray text = file.readAll();
    size.bytes += text.size();
    // Lines are counted as CRLF pairs. A last line without its CRLF, or a line ended by a bare LF,
    // adds nothing to `lines`.
    size.lines += text.count("\r\n");
  }
  return size;
}

// A recorded statement as text and values, the key of an exact repeat.
QString StatementKey(const dmsim::LibraryDatabase::RunRecord& record) {
  // The key is the statement's text, then each bind after a 0x1f separator. A null bind is written
  // as its own 0x1e mark rather than as its text. For example, text S with binds 5 and null gives
  // "S", 0x1f, "5", 0x1f, 0x1e. Two records share a key only when their text and every bind in
  // order agree.
  QString key = record.Sql;
  for (const QVariant& value : record.Binds) {
    key += u'\x1f';
    key += value.isNull() ? QStringLiteral("\x1e") : value.toString();
  }
  return key;
}

// Whether a recorded statement is a transaction's mark the simulator puts around each write (as the
// engines commit each statement on its own), which the program does not send.
bool TransactionMark(const QString& sql) {
  // Only these three exact texts match. Such a mark is counted on the platform's side even when
  // the record is flagged as the program's.
  return sql == QLatin1String("BEGIN IMMEDIATE") || sql == QLatin1String("COMMIT") ||
         sql == QLatin1String("ROLLBACK");
}

// The texts of `repeated` sent again most often, with how often in the run, the first `most`.
std::vector<std::pair<QString, int>> MostRepeated(const QHash<QString, int>& repeated, size_t most) {
  // The hash's pairs are copied out so that they can be sorted by count.
  std::vector<std::pair<QString, int>> texts(repeated.constKeyValueBegin(), repeated.constKeyValueEnd());
  // The sort looks at the counts alone and std::sort is not stable, so texts with equal counts may
  // come out in any order.
  std::sort(texts.begin(), texts.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  // When there are fewer texts than `most`, all of them are kept.
  if (texts.size() > most) texts.resize(most);
  return texts;
}

}  // namespace

// Each record is counted once, on the program's side or the platform's. The first time its key
// appears it goes into `seen`. Every later appearance is an exact repeat, counted on the side of
// the record that repeats it. `seen` is shared by both sides, so a program statement that matches
// an earlier platform one counts as a program repeat. Three records with one key give one
// statement seen and two repeats.
void CountRepeats(const RunRecords& records, int documents, ProgramFigures* figures) {
  QSet<QString> seen;
  QHash<QString, int> repeated, platformRepeated;
  double program = 0, platform = 0, programRepeats = 0, platformRepeats = 0;
  for (const auto& record : records) {
    // A record is the program's own only when it is flagged as the program's and is not a
    // transaction mark.
    const bool own = record.Program && !TransactionMark(record.Sql);
    (own ? program : platform) += 1;
    const QString key = StatementKey(record);
    if (!seen.contains(key)) {
      seen.insert(key);
      continue;
    }
    (own ? programRepeats : platformRepeats) += 1;
    // The tally is grouped by text without the binds. A text's count therefore adds up its exact
    // repeats across all of its bind sets.
    ++(own ? repeated : platformRepeated)[record.Sql];
  }
  // Totals are divided by `documents` as doubles, so a `documents` of zero gives infinities or NaN
  // rather than an error.
  figures->programStatements = program / documents;
  figures->platformStatements = platform / documents;
  figures->programRepeats = programRepeats / documents;
  figures->platformRepeats = platformRepeats / documents;
  figures->programRepeated = MostRepeated(repeated, 20);
  figures->platformRepeated = MostRepeated(platformRepeated, 20);
}

namespace {

// Runs of the program on copies of one starting library against the floor of its statements, taken in
// turns: one run recorded first (not timed), its statements run again on a copy of the same starting
// library in each pair; every run and every floor must reach the recorded run's end state.
class ProgramCase {
 public:
  // The steps run in order: check that the program exists, build the starting library with its
  // documents, store the rule, snapshot the library to start.sqlite, then make the recorded run.
  // Any failure stops the steps and leaves its text in `problem`, which callers must find empty
  // before calling Pair or DefaultsPair.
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
    // Snapshot returns an empty text on success; only then is the recorded run made.
    problem = Snapshot(start_.db->Config(), startFile_);
    if (problem.isEmpty()) Record();
  }

  // A run with `switches` and its floor, the program first when `programFirst`.
  QString Pair(const QStringList& switches, bool untilIdle, bool programFirst, bench::ProgramRun* run,
               Timing* floorTime) {
    // Every pair reuses the same folder and floor file, so each call replaces what the previous
    // one left.
    const QString runDir = Path(QStringLiteral("run"));
    const QString floorFile = Path(QStringLiteral("floor.sqlite"));
    // QFile::copy does not overwrite an existing file, so the previous floor file is removed
    // first.
    QFile::remove(floorFile);
    if (!QFile::copy(startFile_, floorFile) || !CopySession(runDir)) return QStringLiteral("no copy");
    // The floor replays the recorded run's statements on a fresh copy of the same starting
    // library.
    Floor floor(LibraryAt(floorFile), records_);
    if (!floor.problem.isEmpty()) return floor.problem;
    // The run counts as done once its queue is empty. Queued returns -1 when the library does not
    // open, which never counts as done.
    const auto runDone = [&] { return Queued(runDir) == 0; };
    BothInTurn(
        programFirst,
        [&] {
          *run = bench::RunProgram(runDir, switches, {}, untilIdle ? runDone : std::function<bool()>());
        },
        [&] { *floorTime = Time([&] { floor.Run(); }); });
    // The checks run in order: the run's problem, the floor's, the floor's end state, then the
    // run's. The first failure is the one reported.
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
    // The defaults run and the quiet run each get their own folder, made from the same snapshot,
    // so neither sees the other's writes or logs.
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
  const RunRecords& Records() const { return records_; }
  QString problem;

 private:
  // Every working file lives in the starting library's own folder.
  QString Path(const QString& name) const { return start_.dir.path() + u'/' + name; }
  // Only the file changes; every other setting of the starting library's config is kept.
  dmsim::LibraryConfig LibraryAt(const QString& file) const {
    dmsim::LibraryConfig config = start_.db->Config();
    config.File = file;
    return config;
  }
  // The rule stored through the editor's save, as a user stores it.
  bool StoreRule(const StoredRule& rule) {
    // An empty rule stores nothing and succeeds without connecting, leaving the program to make
    // its default rule.
    return !rule || (start_.Connect() &&
                     SaveFirstRule(start_.state, bench::kLibrary, QStringLiteral("CLIENTS"), rule));
  }
  // A run's folder made anew: its settings and logs too, so that every run starts alike.
  bool CopySession(const QString& runDir) const {
    // Clearing the folder first keeps earlier logs out of LogLeftIn and earlier settings out of
    // the next run.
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
    // Returns -1 when the library does not open, the count fails, or no row comes back.
    return count.Ok && !count.Rows.empty() ? count.Rows[0][0].toInt() : -1;
  }
  QByteArray EndStateAt(const QString& runDir) const {
    QString error;
    const auto library = dmsim::LibraryDatabase::Open(
        LibraryAt(runDir + QStringLiteral("/session/MAINLIB.sqlite")), nullptr, &error);
    // When the library does not open, the open error's text is returned in place of an end state.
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
    // The recorded run uses the same switches as the unattended timed runs, and writes its
    // statements to `recording`.
    const bench::ProgramRun run = bench::RunProgram(
        runDir, {QStringLiteral("/G"), QStringLiteral("/X"), QStringLiteral("/NV")}, recording);
    // When the run fails, the recording is not read because the check short-circuits, and the
    // run's problem is reported. When reading fails, the reader's own problem is kept if it set
    // one.
    if (!run.problem.isEmpty() || !dmsim::ReadStatementRecording(recording, &records_, &problem)) {
      if (problem.isEmpty()) problem = run.problem;
      return;
    }
    // Documents left in the queue set a problem, but the end state is still taken.
    if (Queued(runDir) != 0) problem = QStringLiteral("the recorded run left documents in the queue");
    endState_ = EndStateAt(runDir);
  }

  bench::BenchLibrary start_;
  QString startFile_;
  RunRecords records_;
  QByteArray endState_;
};

}  // namespace

// In order, it sets up the case and counts the recorded statements, then runs the unattended
// pairs, then the watched pairs. The runs at the program's defaults come last, and only when asked
// and no problem has arisen.
ProgramFigures MeasureProgram(const StoredRule& rule, bool atDefaults) {
  ProgramFigures figures;
  ProgramCase program(rule);
  figures.problem = program.problem;
  if (!figures.problem.isEmpty()) return figures;
  figures.statementsPerDocument = double(program.Statements()) / kProgramDocuments;
  CountRepeats(program.Records(), kProgramDocuments, &figures);
  std::vector<double> floors;
  const auto measure = [&](const QStringList& switches, bool untilIdle, double* ms) {
    std::vector<double> ratios, programs;
    // The loop ends after the pair that sets a problem.
    for (int t = 0; t < kProgramPairs && figures.problem.isEmpty(); ++t) {
      bench::ProgramRun run;
      Timing floor;
      // The order alternates by pair: with 5 pairs, the program goes first in pairs 0, 2 and 4.
      figures.problem = program.Pair(switches, untilIdle, t % 2 == 0, &run, &floor);
      ratios.push_back(run.cpu / floor.cpu);
      programs.push_back(run.cpu / kProgramDocuments);
      // `floors` is shared by both calls of `measure`, so floorMs is the median over the floors of
      // both.
      floors.push_back(floor.cpu / kProgramDocuments);
    }
    *ms = Median(programs) * 1000;
    return RatioOf(ratios);
  };
  figures.unattended = measure({QStringLiteral("/G"), QStringLiteral("/X"), QStringLiteral("/NV")}, false,
                               &figures.unattendedMs);
  // The watched run drops /X and is told it is done when its queue is empty, since its window
  // stays open after the work.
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
      // Each pair's ratio is the defaults run's CPU time over the quiet run's.
      ratios.push_back(defaults.cpu / quiet.cpu);
      times.push_back(defaults.cpu / kProgramDocuments);
    }
    figures.defaults = RatioOf(ratios);
    figures.defaultsMs = Median(times) * 1000;
    // The log's size is that of the last pair run, because each call of DefaultsPair overwrites
    // `log`.
    figures.logBytesPerDocument = double(log.bytes) / kProgramDocuments;
    figures.logLinesPerDocument = double(log.lines) / kProgramDocuments;
  }
  return figures;
}

void PrintProgram(const ProgramFigures& program, bool repeated) {
  // A problem is printed first, but the figures after it are still printed.
  if (!program.problem.isEmpty()) Print("  PROBLEM (the program itself)", program.problem);
  Print("  the program /G /X /NV CPU time / a bare replay of its recording", program.unattended.Text());
  Print("  the program /G /NV, its window kept, / the same replay", program.watched.Text());
  Print("    CPU ms per document: /G /X /NV, /G /NV, bare replay",
        QStringLiteral("%1, %2, %3")
            .arg(QString::number(program.unattendedMs, 'f', 3), QString::number(program.watchedMs, 'f', 3),
                 QString::number(program.floorMs, 'f', 3)));
  Print("    SQLite statements per document (its whole run)",
        QString::number(program.statementsPerDocument, 'f', 2));
  Print("    of them the program's (SQL objects, keys), the DM objects' and the writes' marks",
        QStringLiteral("%1, %2").arg(QString::number(program.programStatements, 'f', 2),
                                     QString::number(program.platformStatements, 'f', 2)));
  Print("    exact repeats per document within the run: the program's, the DM objects'",
        QStringLiteral("%1, %2").arg(QString::number(program.programRepeats, 'f', 2),
                                     QString::number(program.platformRepeats, 'f', 2)));
  // Only the program's list is printed here; the DM objects' list is not.
  if (repeated)
    for (const auto& [text, times] : program.programRepeated)
      std::printf("      %.2f x %s\n", double(times) / kProgramDocuments, text.toUtf8().constData());
  // The figures at the program's defaults exist only when MeasureProgram was asked for them.
  if (!program.atDefaults) return;
  Print("  the program /G /X (its defaults) / /G /X /NV", program.defaults.Text());
  Print("    CPU ms per document, /G /X", QString::number(program.defaultsMs, 'f', 3));
  Print("    log per document, /G /X: bytes, lines",
        QStringLiteral("%1, %2").arg(QString::number(program.logBytesPerDocument, 'f', 0),
                                     QString::number(program.logLinesPerDocument, 'f', 1)));
}

void ReportRecordedRepeats(const QString& recording, int documents) {
  RunRecords records;
  QString problem;
  if (!dmsim::ReadStatementRecording(recording, &records, &problem)) {
    Print("PROBLEM", problem);
    return;
  }
  ProgramFigures figures;
  // `documents` comes from the caller; the recording itself is not checked against it.
  CountRepeats(records, documents, &figures);
  std::printf("The recording %s, %d documents: statements a document\n", qPrintable(recording), documents);
  Print("  the program's (SQL objects, keys), the DM objects' and the writes' marks",
        QStringLiteral("%1, %2").arg(QString::number(figures.programStatements, 'f', 2),
                                     QString::number(figures.platformStatements, 'f', 2)));
  Print("  exact repeats within the run: the program's, the DM objects'",
        QStringLiteral("%1, %2").arg(QString::number(figures.programRepeats, 'f', 2),
                                     QString::number(figures.platformRepeats, 'f', 2)));
  for (const auto& [who, texts] : {std::pair{"the program's", &figures.programRepeated},
                                   std::pair{"the DM objects'", &figures.platformRepeated}}) {
    std::printf("  %s texts sent again most, a document\n", who);
    for (const auto& [text, times] : *texts)
      std::printf("    %.2f x %s\n", double(times) / documents, text.simplified().toUtf8().constData());
  }
}

}  // namespace amb::bench
