#pragma once
// The statements of a simulated session that its engine refused, leaving out the probes whose refusal
// is their answer: a read that asks whether a table or column exists, and the drop of something an
// earlier set-up may not have left (Oracle has no DROP ... IF EXISTS).
#include <QRegularExpression>
#include <QStringList>

#include "platform/dmsim/SimHooks.h"

namespace amb::test {

inline bool ProbeMeantToFail(const dmsim::StatementRecord& statement) {
  static const QRegularExpression probe(QStringLiteral("^SELECT [^;]* WHERE 1 ?= ?0\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression drop(QStringLiteral("^DROP (TABLE|TRIGGER) "),
                                       QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression missing(QStringLiteral("does not exist|no such table"));
  return probe.match(statement.Text).hasMatch() ||
         (drop.match(statement.Text).hasMatch() && missing.match(statement.ErrorText).hasMatch());
}

// The refused statements logged from `first` on, each with the engine's error text.
inline QStringList RefusedStatements(const dmsim::SimHooks& hooks, size_t first) {
  QStringList refused;
  for (size_t i = first; i < hooks.Statements.size(); ++i)
    if (hooks.Statements[i].ErrorNumber != 0 && !ProbeMeantToFail(hooks.Statements[i]))
      refused << hooks.Statements[i].Text.left(300) + QStringLiteral(" -> ") + hooks.Statements[i].ErrorText;
  return refused;
}

}  // namespace amb::test
