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
// - new folders made by the program itself ("/G /X /NV" from its start to its end, the process's CPU
//   time, pairs of whole runs taken in turns): 300 queued documents each bringing a value of its own
//   (a document type, a matter, a client, an author, a CUSTOM1 value), under the default rule the
//   program makes and under one-level rules stored through the editor's save, in a library grown to
//   100,000 documents (and in the long run to 1,000,000) in a firm's shape, three matters of 25,000
//   documents beside matters of fifty, a hundred matters a client, against a fresh library;
//   --sample takes one pair of 20 documents in a library of 3,000, to show the part still runs, and
//   --grown N the library grown to N documents alone; --shapes times each statement shape of the
//   default rule's rows apart instead, --shapes-of TEMPLATE those of the stored rule whose folder
//   template begins so (e.g. CLIENTS); the grown library is one an earlier version set up (its
//   folder items indexed by mark alone), its statistics taken, then upgraded; --oracle has both
//   libraries in Oracle mode;
// - resident size after 1,000 documents and after the memory run's last document;
// - the program itself filing 2,000 and 16,000 queued documents (and 64,000 in the long run, and the
//   memory run's length where it is longer) in one unattended run at the default batch size, the
//   whole queue one batch: the most it held resident.
// Usage: FilingBench [--memory-documents N] [--statements] [--memory] [--roads] [--program] [--flat]
// [--scale] [--backlog] [--roots] [--top-level] [--creations]
// [--program-creations [--sample | --grown N] [--shapes | --shapes-of TEMPLATE] [--oracle]]
// [--program-memory] [--recorded FILE DOCUMENTS]:
// the memory run files 2,000 documents unless told otherwise (100,000 take about half an hour on this
// machine), and N longer than the program's own queues gives its memory a row at N too; --statements prints
// the statements of one document of each rule and the texts repeated within a document; --memory, --roads,
// --flat, --scale, --backlog, --roots, --top-level and
// --creations measure those parts only (any of them together), none of them all eight; --program
// measures the program itself alone (--roads measures it too), --program-memory the program's memory
// alone (--memory measures it too), --program-creations the program's new folders alone;
// --recorded only splits the statements of a recording the program wrote (AMBRELLIS_DMSIM_RECORD) of
// a run of DOCUMENTS documents by who sent them, with their exact repeats and the texts sent again.
// FILING_BENCH_LONG=1
// asks for the long run.
#include <QCoreApplication>
#include <algorithm>
#include <cstdio>

#include "PairedTiming.h"
#include "filing/Figures.h"
#include "filing/ProgramRuns.h"

using namespace amb::bench;

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const auto started = SteadyClock::now();
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  int memoryDocuments = 2000;
  const QStringList arguments = app.arguments();
  const int at = arguments.indexOf(QStringLiteral("--memory-documents"));
  if (at > 0 && at + 1 < arguments.size()) memoryDocuments = std::max(1000, arguments[at + 1].toInt());
  const int recorded = arguments.indexOf(QStringLiteral("--recorded"));
  if (recorded > 0 && recorded + 2 < arguments.size()) {
    ReportRecordedRepeats(arguments[recorded + 1], std::max(1, arguments[recorded + 2].toInt()));
    return 0;
  }
  const bool printStatements = arguments.contains(QStringLiteral("--statements"));
  // The long run: the flat cost at 100,000 items and the library grown to 1,000,000 documents, for
  // the documents filed and for the folders they make.
  const bool longRun = qEnvironmentVariableIntValue("FILING_BENCH_LONG") != 0;
  // The parts asked for; none named asks for all of them.
  const QStringList partNames{QStringLiteral("--memory"),
                              QStringLiteral("--roads"),
                              QStringLiteral("--flat"),
                              QStringLiteral("--scale"),
                              QStringLiteral("--backlog"),
                              QStringLiteral("--roots"),
                              QStringLiteral("--top-level"),
                              QStringLiteral("--creations"),
                              QStringLiteral("--program"),
                              QStringLiteral("--program-memory"),
                              QStringLiteral("--program-creations")};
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
  if (asked("--roads") || arguments.contains(QStringLiteral("--program")))
    ReportRoads(asked("--roads"), printStatements);
  if (asked("--flat")) ReportFlatCost(longRun ? 100000 : 10000);
  if (asked("--scale")) ReportScale(longRun);
  if (asked("--backlog")) ReportBacklog(100000);
  if (asked("--roots")) ReportPublicFolders(10000);
  if (asked("--top-level")) ReportTopLevelFolders(10000);
  if (asked("--creations")) {
    ReportNewFolders(100000, 10000);
    if (longRun) ReportNewFolders(1000000, 100000);
  }
  if (asked("--program-creations")) {
    const int grownAt = arguments.indexOf(QStringLiteral("--grown"));
    const amb::dmsim::Engine engine = arguments.contains(QStringLiteral("--oracle"))
                                          ? amb::dmsim::Engine::Oracle
                                          : amb::dmsim::Engine::SqlServer;
    const int shapesOf = arguments.indexOf(QStringLiteral("--shapes-of"));
    if (arguments.contains(QStringLiteral("--shapes")) || shapesOf > 0) {
      ReportProgramNewFolderShapes(
          grownAt > 0 && grownAt + 1 < arguments.size() ? std::max(3000, arguments[grownAt + 1].toInt())
                                                        : 100000,
          300, shapesOf > 0 && shapesOf + 1 < arguments.size() ? arguments[shapesOf + 1] : QString(), engine);
    } else if (arguments.contains(QStringLiteral("--sample"))) {
      ReportProgramNewFolders(3000, 20, 1, engine);
    } else if (grownAt > 0 && grownAt + 1 < arguments.size()) {
      ReportProgramNewFolders(std::max(3000, arguments[grownAt + 1].toInt()), 300, kProgramPairs, engine);
    } else {
      ReportProgramNewFolders(100000, 300, kProgramPairs, engine);
      if (longRun) ReportProgramNewFolders(1000000, 300, kProgramPairs, engine);
    }
  }
  if (!programMemory.empty()) ReportProgramMemory(programMemory);
  if (asked("--memory")) ReportMemory(memoryDocuments, memory, memoryProblem);
  std::printf("\n(%.0f s in all)\n", Seconds(started));
  return 0;
}
