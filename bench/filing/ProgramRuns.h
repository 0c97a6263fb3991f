#pragma once
// The program itself filing a library's queue from its start to its end, against the floor of its own
// statements.
#include <QString>
#include <functional>
#include <utility>
#include <vector>

#include "PairedTiming.h"
#include "StatementFloor.h"
#include "common/rules/RuleRecord.h"

namespace amb::bench {

// The program itself on a library of kProgramDocuments queued documents, once unattended as a
// scheduler starts it and once with its window kept open after the run, as someone starts it who
// watches it; both offscreen, logging off.
inline constexpr int kProgramDocuments = 2000;

// What a user changed in the default rule before storing it through the editor's save, for the
// program to load; none, and nothing is stored: the program makes its default rule.
using StoredRule = std::function<void(RuleRecord&)>;
constexpr int kProgramPairs = 5;

struct ProgramFigures {
  Ratio unattended, watched;
  double unattendedMs = 0, watchedMs = 0, floorMs = 0;  // median CPU time per document
  double statementsPerDocument = 0;
  // Of the recorded run, per document: the statements the program sent through its SQL objects and
  // those the DM objects sent for their own work (with the transactions' marks around each write),
  // and of each the exact repeats (a text sent again with the same values earlier in the run).
  double programStatements = 0, platformStatements = 0, programRepeats = 0, platformRepeats = 0;
  // The program's texts sent again most often, with how often in the run (printed with --statements).
  std::vector<std::pair<QString, int>> programRepeated, platformRepeated;
  // At the program's defaults (the verbose log) against /NV: the ratio, the median CPU time per
  // document, and the log a document costs; measured when asked.
  bool atDefaults = false;
  Ratio defaults;
  double defaultsMs = 0, logBytesPerDocument = 0, logLinesPerDocument = 0;
  QString problem;
};

// `atDefaults`: the program at its defaults is measured too, beside /NV.
ProgramFigures MeasureProgram(const StoredRule& rule, bool atDefaults);
// `repeated`: the program's texts sent again most often too.
void PrintProgram(const ProgramFigures& program, bool repeated = false);

// The statements of a recorded run of `documents` documents split by who sent them, with their exact
// repeats, into `figures`.
void CountRepeats(const RunRecords& records, int documents, ProgramFigures* figures);
// The same of a recording the program wrote (AMBRELLIS_DMSIM_RECORD), printed with the texts sent
// again most.
void ReportRecordedRepeats(const QString& recording, int documents);

}  // namespace amb::bench
