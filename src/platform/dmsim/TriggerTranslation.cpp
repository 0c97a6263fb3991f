// What the two dialects' trigger translations share: the header, the conditions under which
// statements run, and the last step of every text into SQLite.
#include "platform/dmsim/TriggerTranslation.h"

#include "platform/dmsim/LibraryDatabase.h"
#include "platform/dmsim/SimErrors.h"
#include "platform/dmsim/SqlLexer.h"

namespace amb::dmsim::detail {

namespace {

// The name at p, with its owner when it has one; returns the position of the last part.
int ReadName(const TokenEditor& ed, int p, const DialectContext& context, QString& name, Outcome& failure) {
  // A name token must stand at p. On any failure the function returns -1 and fills `failure`, so
  // callers test `failure` before they use the position.
  if (!ed.At(p).IsName()) {
    failure = SyntaxError(QStringLiteral("Incorrect syntax near '%1'.").arg(ed.At(p).Text));
    return -1;
  }
  // A qualified name reads owner, dot, name. The owner must equal the library's schema, ignoring
  // case. For example, "dbo.T" with Owner "DBO" sets name to "T" and returns p + 2.
  if (ed.IsKind(p + 1, TokenKind::Dot)) {
    if (ed.At(p).NameText().compare(context.Owner, Qt::CaseInsensitive) != 0) {
      failure =
          Failure{kErrEngineBase + 1,
                  QStringLiteral("The schema '%1' is not the library's schema.").arg(ed.At(p).NameText())};
      return -1;
    }
    if (!ed.At(p + 2).IsName()) {
      failure = SyntaxError(QStringLiteral("Incorrect syntax near '.'."));
      return -1;
    }
    p += 2;
  }
  name = ed.At(p).NameText();
  return p;
}

}  // namespace

// Token 0 is CREATE, so the scan starts at 1. It moves to 3 past OR REPLACE or OR ALTER, each
// accepted only in its own dialect, and both set OrReplace.
Outcome ReadTriggerHeader(const TokenEditor& ed, const DialectContext& context, TriggerHeader& out) {
  int p = 1;
  if (ed.IsWord(1, "OR") && ed.IsWord(2, "REPLACE")) {
    if (!IsOracle(context)) return ForeignDialect(context, QStringLiteral("CREATE OR REPLACE"));
    out.OrReplace = true;
    p = 3;
  } else if (ed.IsWord(1, "OR") && ed.IsWord(2, "ALTER")) {
    // SQL Server's form (2016 SP1 on): the definition is replaced in one statement, or kept when the
    // new one is refused.
    if (IsOracle(context)) return ForeignDialect(context, QStringLiteral("CREATE OR ALTER"));
    out.OrReplace = true;
    p = 3;
  }
  if (!ed.IsWord(p, "TRIGGER")) return SyntaxError(QStringLiteral("Incorrect syntax near 'CREATE'."));
  Outcome failure;
  out.NameEnd = ReadName(ed, p + 1, context, out.Name, failure);
  if (failure) return failure;
  // ON is searched at depth 0 from just after the name to the last token, and the first match is
  // the one taken.
  const int on = ed.FindWord(out.NameEnd + 1, ed.Size() - 1, "ON", 0);
  if (on < 0) return SyntaxError(QStringLiteral("Incorrect syntax: the trigger names no table."));
  out.TableEnd = ReadName(ed, on + 1, context, out.Table, failure);
  // `failure` stays empty when the table is read, so it also serves as the success result.
  return failure;
}

// Conditions are folded as text: "0" absorbs, "1" drops out, and equal texts are not repeated. So
// PathAnd("1", "x") and PathAnd("x", "x") both give "x". Only exact string equality is recognised.
QString PathAnd(const QString& a, const QString& b) {
  if (a == QLatin1String("0") || b == QLatin1String("0")) return QStringLiteral("0");
  if (a == QLatin1String("1") || a == b) return b;
  if (b == QLatin1String("1")) return a;
  return u'(' + a + QStringLiteral(") AND (") + b + u')';
}

// This mirrors PathAnd, with "1" absorbing and "0" dropping out.
QString PathOr(const QString& a, const QString& b) {
  if (a == QLatin1String("1") || b == QLatin1String("1")) return QStringLiteral("1");
  if (a == QLatin1String("0") || a == b) return b;
  if (b == QLatin1String("0")) return a;
  return u'(' + a + QStringLiteral(") OR (") + b + u')';
}

// "IS 1" counts NULL as false. The constants pass through unchanged so that PathAnd and PathOr can
// still fold them.
QString HoldsTrue(const QString& condition) {
  if (condition == QLatin1String("0") || condition == QLatin1String("1")) return condition;
  return u'(' + condition + QStringLiteral(") IS 1");
}

// "IS NOT 1" is true for both false and NULL, so a condition's HoldsTrue and NotTrue together
// cover every row.
QString NotTrue(const QString& condition) {
  if (condition == QLatin1String("1")) return QStringLiteral("0");
  if (condition == QLatin1String("0")) return QStringLiteral("1");
  return u'(' + condition + QStringLiteral(") IS NOT 1");
}

// This gives the variable's text after an assignment made under `path`. For example, path "c",
// value "5" and before "NULL" give CASE WHEN c THEN (5) ELSE (NULL) END.
QString WhenAssigned(const QString& path, const QString& value, const QString& before) {
  if (path == QLatin1String("1") || value == before) return value;
  if (path == QLatin1String("0")) return before;
  return QStringLiteral("CASE WHEN %1 THEN (%2) ELSE (%3) END").arg(path, value, before);
}

QString PathAfterBranch(const QString& before, const QString& skipped, const QString& entered,
                        const QString& after) {
  // A body that ends on the path it entered with (no RETURN or GOTO inside) rejoins into `before`.
  // Otherwise the rows that go on are those that skipped it or those still running at its end.
  if (after == entered) return before;
  return PathOr(skipped, after);
}

Outcome FinalCondition(const QString& neutral, const DialectContext& context, QString& out) {
  // The two constants need no translation; they are valid SQLite as they stand.
  if (neutral == QLatin1String("1") || neutral == QLatin1String("0")) {
    out = neutral;
    return std::nullopt;
  }
  return TranslateCondition(neutral, context, out);
}

Outcome FinalStatement(const QString& neutral, const DialectContext& context, QString& out) {
  const LexResult lex = Lex(neutral);
  if (!lex.Error.isEmpty()) return SyntaxError(lex.Error);
  TokenEditor ed(lex.Tokens);
  int last = ed.Size() - 1;
  while (last >= 0 && ed.IsKind(last, TokenKind::Semicolon)) ed.Erase(last--);
  if (last < 0 || !(ed.IsWord(0, "INSERT") || ed.IsWord(0, "UPDATE") || ed.IsWord(0, "DELETE")))
    return Unsupported(QStringLiteral("a trigger statement that is not INSERT, UPDATE or DELETE"));
  TranslatedStatement translated;
  if (auto failure = TranslateDml(ed, last, context, translated)) return failure;
  out = translated.Statements.front();
  return std::nullopt;
}

QString WithoutOwner(const QString& text, const QString& owner) {
  const LexResult lex = Lex(text);
  // On a lex error the text comes back unchanged.
  if (!lex.Error.isEmpty()) return text;
  TokenEditor ed(lex.Tokens);
  for (int p = 0; p < ed.Size(); ++p) {
    // Only a name with no dot before it, followed by a dot and another name, is taken as a
    // possible owner. In "a.b.c", only "a" is tested.
    if (!ed.At(p).IsName() || ed.IsKind(p - 1, TokenKind::Dot) || !ed.IsKind(p + 1, TokenKind::Dot) ||
        !ed.At(p + 2).IsName())
      continue;
    // The owner and its dot are erased, which moves the name to p; the loop's increment then steps
    // past it.
    if (ed.At(p).NameText().compare(owner, Qt::CaseInsensitive) == 0) ed.EraseRange(p, p + 1);
  }
  return ed.Text();
}

bool NamesTable(const QString& text, const QString& table) {
  const LexResult lex = Lex(text);
  for (const Token& t : lex.Tokens)
    if (t.IsName() && t.NameText().compare(table, Qt::CaseInsensitive) == 0) return true;
  return false;
}

void RaiseWhenFired(TriggerDefinition& def, const QStringList& events, const QString& when,
                    const QString& message) {
  // Existing halves are discarded and replaced by one raising half per event, each under `when`.
  def.Halves.clear();
  for (const QString& event : events)
    def.Halves.push_back({event, when, {QStringLiteral("SELECT RAISE(ABORT, %1)").arg(SqlQuote(message))}});
}

Outcome AddHalf(const QString& event, const QString& path, const std::vector<QString>& statements,
                const DialectContext& context, TriggerDefinition& out) {
  // No statements means no SQLite trigger for this event, and the call still succeeds.
  if (statements.empty()) return std::nullopt;
  SqliteTrigger half;
  half.Event = event;
  if (auto failure = FinalCondition(path, context, half.When)) return failure;
  for (const QString& statement : statements) {
    QString sql;
    if (auto failure = FinalStatement(statement, context, sql)) return failure;
    half.Body.push_back(sql);
  }
  // The half is pushed only after every statement has translated, so a failure never leaves a
  // partial half in `out`.
  out.Halves.push_back(half);
  return std::nullopt;
}

}  // namespace amb::dmsim::detail
