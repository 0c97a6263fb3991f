#pragma once
// The filing bench's figures, each measured and printed as rows of its table.
#include <QString>
#include <vector>

#include "platform/dmsim/SessionConfig.h"

namespace amb::bench {

// The three rules' roads: the bench's run loop (unless `harness` is false), and the program itself,
// under the default rule it makes for a library that stores none and under the two others stored;
// `statements` prints the statements of one document of each rule and the texts repeated.
void ReportRoads(bool harness, bool statements);

void ReportFlatCost(int flatItems);

void ReportScale(bool longRun);

void ReportBacklog(int rows);

void ReportPublicFolders(int folders);

void ReportTopLevelFolders(int folders);

void ReportNewFolders(int documents, int folders);

// New folders made by the program itself, each batch of `documents` queued documents bringing values
// of their own, in a library grown to `grownTo` documents in a firm's shape against a fresh one:
// `pairs` pairs of whole runs, on libraries of `engine`.
void ReportProgramNewFolders(int grownTo, int documents, int pairs,
                             dmsim::Engine engine = dmsim::Engine::SqlServer);
// The statement shapes that grow most in the rows of the default rule, or in the row of the stored rule
// whose folder template begins with `rule`.
void ReportProgramNewFolderShapes(int grownTo, int documents, const QString& rule = {},
                                  dmsim::Engine engine = dmsim::Engine::SqlServer);

// Resident size, and the part of it SQLite holds, after 1,000 documents and after `documents`
// documents, filed in batches of 1,000. SQLite's part is the simulated library's engine (its page
// cache, bounded by the cache size, and its prepared statements): on a real library that memory is
// the database server's, not the program's.
struct MemoryFigures {
  double early = 0, late = 0;
  double earlyEngine = 0, lateEngine = 0;
  double earlyHeap = 0, lateHeap = 0;
};

MemoryFigures MeasureMemory(int documents, QString* problem);
void ReportMemory(int memoryDocuments, const MemoryFigures& memory, const QString& memoryProblem);

// The program itself filing `documents` queued documents in one unattended run at the default batch
// size, the whole queue one batch: the most memory it held resident, and its CPU time.
struct ProgramMemory {
  int documents = 0;
  double peakMb = 0, cpuMs = 0;  // CPU ms per document
  QString problem;
};

// The queues the program's memory is measured over: 2,000 and 16,000 documents, 64,000 in the long
// run, and the memory run's length where one is asked for beyond those.
std::vector<int> ProgramMemorySizes(bool longRun, int asked);
ProgramMemory MeasureProgramMemory(int documents);
void ReportProgramMemory(const std::vector<ProgramMemory>& runs);

}  // namespace amb::bench
