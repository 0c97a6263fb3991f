// The memory figure of the program itself: the most it held resident filing a whole queue in one run.
#include <QFileInfo>

#include "FigureTable.h"
#include "Figures.h"
#include "FilingRoad.h"
#include "ProgramRun.h"

namespace amb::bench {

// The sizes are 2000 and 16000, then 64000 on a long run, then `asked` only when it exceeds the
// last. For example, asked 30000 gives {2000, 16000, 30000}, but with a long run it gives {2000,
// 16000, 64000}.
std::vector<int> ProgramMemorySizes(bool longRun, int asked) {
  std::vector<int> sizes{2000, 16000};
  if (longRun) sizes.push_back(64000);
  if (asked > sizes.back()) sizes.push_back(asked);
  return sizes;
}

// Builds a library with `documents` queued, saves it as start.sqlite and copies it into a session
// under the run folder. It then runs the program once with /G /X /NV on that copy and reads its
// peak resident memory and CPU time. Any failure ends the measure early, with its text in
// `problem`.
ProgramMemory MeasureProgramMemory(int documents) {
  ProgramMemory memory;
  memory.documents = documents;
  bench::BenchLibrary start(dmsim::Engine::SqlServer, bench::Preparation::SystemSetUp);
  if (!start.setUp || !start.db || !start.AddDocuments(documents, 1)) {
    memory.problem = QStringLiteral("the starting library was not made: ") + start.toolOutput;
    return memory;
  }
  const QString startFile = start.dir.path() + QStringLiteral("/start.sqlite");
  const QString runDir = start.dir.path() + QStringLiteral("/run");
  // Snapshot returns an empty text on success, so a non-empty one is the problem.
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
  // Gives CPU milliseconds per document: 4 seconds over 2000 documents is 2 ms.
  memory.cpuMs = run.cpu / documents * 1000;
  dmsim::LibraryConfig config = start.db->Config();
  config.File = runDir + QStringLiteral("/session/") + bench::kLibrary + QStringLiteral(".sqlite");
  QString error;
  // Opens the copy the program filed, not the starting library, to count what it left queued.
  const auto library = dmsim::LibraryDatabase::Open(config, nullptr, &error);
  const auto queued = library ? library->Run(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.NEEDS_FOLDERING"))
                              : dmsim::RawResult{};
  // A problem from the run itself is kept. A library that does not open, or a count that fails, is
  // reported as documents left.
  if (memory.problem.isEmpty() && (!queued.Ok || queued.Rows.empty() || queued.Rows[0][0].toInt() != 0))
    memory.problem = QStringLiteral("documents left in the queue");
  return memory;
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
          QStringLiteral("%1, %2").arg(QString::number(run.peakMb, 'f', 1),
                                       QString::number(run.cpuMs, 'f', 3)));
  }
  // Growth needs at least two sizes to compare.
  if (runs.size() > 1)
    Print("  growth from the first to the last", Growth(runs.front().peakMb, runs.back().peakMb));
}

}  // namespace amb::bench
