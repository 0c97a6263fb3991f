#pragma once
// The common steps of a sweep that stops a command at each statement of its run in turn: which
// statements it tries, how statement k is made to fail, and how an unsound k is reported.
#include <gtest/gtest.h>

#include <QStringList>
#include <algorithm>
#include <vector>

#include "platform/dmsim/SimHooks.h"

namespace amb::test {

// The statements (1 to `statements`) a sweep tries: about `samples` of them spread over the run,
// every one with LIBRARY_SWEEP_FULL=1, or k alone with SWEEP_ONLY=k.
inline std::vector<int> SweptStatements(int statements, int samples) {
  const int only = qEnvironmentVariableIntValue("SWEEP_ONLY");
  if (only) return {only};
  const bool full = qEnvironmentVariableIsSet("LIBRARY_SWEEP_FULL");
  const int stride = full ? 1 : std::max(1, statements / samples);
  std::vector<int> swept;
  for (int k = 1; k <= statements; k += stride) swept.push_back(k);
  return swept;
}

// Statement k of the run that follows the `before` statements already sent fails alone, or with
// `stop` k and every statement after it; none when k is 0.
inline void FailStatementOfRun(dmsim::SimHooks& hooks, int before, int k, bool stop) {
  if (k <= 0) return;
  if (stop)
    hooks.StopAtStatementNumber(before + k);
  else
    hooks.FailStatementNumber(before + k);
}

inline void ReportUnsound(const char* command, bool stop, int k, const QStringList& faults,
                          const QString& firstBox) {
  ADD_FAILURE() << command << (stop ? " stopped at " : " failing ") << k << ":\n"
                << faults.join(u'\n').toStdString() << "\nfirst run's box: " << firstBox.toStdString();
}

}  // namespace amb::test
