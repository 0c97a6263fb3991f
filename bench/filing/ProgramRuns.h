#pragma once
// The program itself filing a library's queue from its start to its end, against the floor of its own
// statements.
#include <QString>
#include <utility>
#include <vector>

#include "PairedTiming.h"

namespace amb::bench {

// The program itself on a library of kProgramDocuments queued documents, once unattended as a
// scheduler starts it and once with its window kept open after the run, as someone starts it who
// watches it; both offscreen, logging off.
inline constexpr int kProgramDocuments = 2000;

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

// `atDefaults`: the program at its defaults is measured too, beside /NV.
ProgramFigures MeasureProgram(const StoredRule& rule, bool atDefaults);
void PrintProgram(const ProgramFigures& program);

}  // namespace amb::bench
