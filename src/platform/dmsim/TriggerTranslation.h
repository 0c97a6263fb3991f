#pragma once
// Trigger texts of the engines turned into SQLite triggers (internal to the simulator).
//
// A trigger of either engine becomes one SQLite row trigger per event (AFTER INSERT, AFTER
// UPDATE). The text is followed statement by statement, as the engine would run it for one row:
// variables and cursor rows stand for the NEW and OLD values they hold, every test that ends or
// skips the work narrows the condition under which the remaining statements run, and each
// statement that changes data records that condition. The statements must all run under one and
// the same condition, which becomes the SQLite trigger's WHEN clause: it is evaluated once, before
// any of them, as the engine evaluates its tests before it changes anything. A text whose
// statements would need different conditions, or that uses a form this does not follow, is refused.
//
// The rows an engine sees in one statement are seen here one at a time: a statement that inserts
// or updates several rows fires the SQLite trigger once per row, so a test on the number of rows
// counts one, and a SQL Server cursor over INSERTED and DELETED pairs each row with its own old
// values only.
#include <QString>
#include <QStringList>
#include <vector>

#include "platform/dmsim/TranslationSteps.h"

namespace amb::dmsim::detail {

struct SqliteTrigger {
  QString Event;              // "INSERT" or "UPDATE"
  QString When;               // SQLite expression; the catalogue adds the enabled test
  std::vector<QString> Body;  // SQLite statements
};

struct TriggerDefinition {
  QString Name;   // as written, without the owner
  QString Table;  // without the owner
  bool OrReplace = false;
  std::vector<SqliteTrigger> Halves;
};

// CREATE [OR REPLACE] TRIGGER [owner.]name ... ON [owner.]table: positions of the name's last part
// and of the table's last part.
struct TriggerHeader {
  QString Name;
  QString Table;
  bool OrReplace = false;
  int NameEnd = -1;
  int TableEnd = -1;
};
Outcome ReadTriggerHeader(const TokenEditor& ed, const DialectContext& context, TriggerHeader& out);

// `columns` are the trigger table's column names, upper-cased.
Outcome TranslateTsqlTrigger(const TokenEditor& ed, const TriggerHeader& header,
                             const DialectContext& context, const QStringList& columns,
                             TriggerDefinition& out);
Outcome TranslatePlsqlTrigger(const TokenEditor& ed, const TriggerHeader& header,
                              const DialectContext& context, TriggerDefinition& out);

// Conditions under which statements run, as SQLite expressions; "1" always, "0" never.
QString PathAnd(const QString& a, const QString& b);
QString PathOr(const QString& a, const QString& b);
QString HoldsTrue(const QString& condition);  // true only when the condition is true
QString NotTrue(const QString& condition);    // false and unknown alike
QString WhenAssigned(const QString& path, const QString& value, const QString& before);
// The path after a branch that ran under `entered` and was skipped under `skipped`, which
// together make up `before`; `after` is the path at the branch's end. Where the branch left
// nothing early the path is `before` again, so branches in a row do not repeat it.
QString PathAfterBranch(const QString& before, const QString& skipped, const QString& entered,
                        const QString& after);

// Neutral text (the engine's text with NEW/OLD values in place) made into SQLite text.
Outcome FinalCondition(const QString& neutral, const DialectContext& context, QString& out);
Outcome FinalStatement(const QString& neutral, const DialectContext& context, QString& out);
// Adds the SQLite trigger half for one event: `statements` run where `path` holds. Nothing is added
// when there are no statements.
Outcome AddHalf(const QString& event, const QString& path, const std::vector<QString>& statements,
                const DialectContext& context, TriggerDefinition& out);
// The text of a token range with every "owner." before a name removed: a SQLite trigger's
// statements name the tables of its own schema without it.
QString WithoutOwner(const QString& text, const QString& owner);
// Whether a text names the table (as a word, with or without the owner).
bool NamesTable(const QString& text, const QString& table);

// The definition's halves with one failure each: the trigger exists but raises `message` whenever
// it fires (an invalid or mutating trigger of the engine).
void RaiseWhenFired(TriggerDefinition& def, const QStringList& events, const QString& when,
                    const QString& message);

}  // namespace amb::dmsim::detail
