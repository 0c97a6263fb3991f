/*
 * Translates one statement text into a TranslatedStatement. TranslateStatement lexes the text,
 * rejects unbalanced brackets and passes trigger statements on untouched. It then applies Oracle's
 * IN-list limit, strips trailing semicolons (or rejects them on Oracle) and refuses any semicolon
 * left inside. After that it picks a handler by the first word: DML, CREATE, ALTER and DROP fill a
 * shared result and report a Failure, while IF, SET, GRANT/REVOKE and TRUNCATE build their own
 * result. Every Failure becomes an Error result through FromFailure, and IF translates its single
 * body by calling TranslateStatement again.
 */
#include "platform/dmsim/DialectTranslator.h"

#include <QRegularExpression>

#include "platform/dmsim/SessionSetOptions.h"
#include "platform/dmsim/SimErrors.h"
#include "platform/dmsim/SqlLexer.h"
#include "platform/dmsim/TranslationSteps.h"
#include "platform/dmsim/TriggerCatalogue.h"

namespace amb::dmsim {

namespace detail {

Failure Unsupported(const QString& what) {
  // Every refused form shares kErrUnsupported; the text after the colon names the form, such as
  // "nested IF".
  return {kErrUnsupported, QStringLiteral("The library simulator does not run this statement form: ") + what};
}

Failure SyntaxError(const QString& what) {
  // Syntax errors all carry kErrEngineBase + 1 whatever the dialect, so Oracle texts such as
  // ORA-00911 or ORA-01795 travel under this number too.
  return {kErrEngineBase + 1, what};
}

Failure ForeignDialect(const DialectContext& context, const QString& what) {
  // The prefix follows the engine of the context, so a SET sent to an Oracle library reads "Not
  // valid on Oracle: SET ...".
  return {kErrForeignDialect, (IsOracle(context) ? QStringLiteral("Not valid on Oracle: ")
                                                 : QStringLiteral("Not valid on SQL Server: ")) +
                                  what};
}

QString QuoteName(const QString& name) {
  // A plain name (letter or underscore, then letters, digits, _, $ or #) is returned unchanged;
  // anything else is wrapped in double quotes with each inner quote doubled, so my owner becomes
  // "my owner" and a"b becomes "a""b".
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$#]*$"));
  if (plain.match(name).hasMatch()) return name;
  QString quoted = name;
  quoted.replace(u'"', QStringLiteral("\"\""));
  return u'"' + quoted + u'"';
}

bool IsOracle(const DialectContext& context) {
  return context.DbEngine == Engine::Oracle;
}

}  // namespace detail

namespace {

using namespace detail;

TranslatedStatement FromFailure(const Failure& failure) {
  TranslatedStatement out;
  out.What = TranslatedStatement::Kind::Error;
  out.ErrorNumber = failure.Number;
  out.ErrorText = failure.Text;
  return out;
}

TranslatedStatement NoOp() {
  TranslatedStatement out;
  out.What = TranslatedStatement::Kind::NoOp;
  return out;
}

TranslatedStatement TranslateSet(const TokenEditor& ed, const DialectContext& context) {
  // Oracle has no SET session statement, so any SET is refused there before the option is looked
  // at; on SQL Server only a word option accepted by IsHarmlessSetOption becomes a NoOp, anything
  // else is unsupported.
  if (IsOracle(context)) return FromFailure(ForeignDialect(context, QStringLiteral("SET ") + ed.At(1).Text));
  if (ed.At(1).Kind == TokenKind::Word && IsHarmlessSetOption(ed.At(1).Upper)) return NoOp();
  return FromFailure(Unsupported(QStringLiteral("SET ") + ed.At(1).Text));
}

// GRANT/REVOKE ... ON <object> TO|FROM ...: the rights themselves are not kept, but the object
// must exist, as on the server.
TranslatedStatement TranslateGrant(const TokenEditor& ed, int last) {
  // The object is the name right after the first ON; an owner-qualified name is joined as
  // owner.name, so GRANT SELECT ON DOCSADM.PROFILE TO x requires DOCSADM.PROFILE.
  const int on = ed.FindWord(1, last, "ON", 0);
  if (on < 0 || !ed.At(on + 1).IsName())
    return FromFailure(SyntaxError(QStringLiteral("Incorrect syntax near '%1'.").arg(ed.At(0).Text)));
  TranslatedStatement out = NoOp();
  out.RequiredObject = ed.At(on + 1).NameText();
  if (ed.IsKind(on + 2, TokenKind::Dot) && ed.At(on + 3).IsName())
    out.RequiredObject += u'.' + ed.At(on + 3).NameText();
  return out;
}

TranslatedStatement TranslateTruncate(const TokenEditor& ed, int last, const DialectContext& context) {
  if (!ed.IsWord(1, "TABLE") || !ed.At(2).IsName())
    return FromFailure(SyntaxError(QStringLiteral("Incorrect syntax near 'TRUNCATE'.")));
  QString table = ed.Source(2, last).trimmed();
  // A dot right after the table name means an owner is written; otherwise the context's owner is
  // prefixed, so TRUNCATE TABLE PROFILE with owner DOCSADM runs DELETE FROM DOCSADM.PROFILE.
  if (!ed.IsKind(3, TokenKind::Dot)) table = QuoteName(context.Owner) + u'.' + table;
  TranslatedStatement out;
  out.Statements.push_back(QStringLiteral("DELETE FROM ") + table);
  return out;
}

bool StartsStatement(const Token& t) {
  static const char* const starters[] = {"DROP",  "CREATE", "ALTER",    "INSERT", "UPDATE",  "DELETE",
                                         "GRANT", "REVOKE", "TRUNCATE", "EXEC",   "EXECUTE", "PRINT",
                                         "SET",   "BEGIN",  "RETURN",   "SELECT"};
  for (const char* s : starters)
    if (t.IsWord(s)) return true;
  return false;
}

// IF <condition> <one statement>: the condition is evaluated first, the statement runs when it holds.
TranslatedStatement TranslateIf(const TokenEditor& ed, int last, const DialectContext& context) {
  if (IsOracle(context)) return FromFailure(ForeignDialect(context, QStringLiteral("IF batches")));
  int body = -1;
  for (int p = 1; p <= last; ++p)
    if (ed.Depth(p) == 0 && StartsStatement(ed.At(p))) {
      body = p;
      break;
    }
  // body is -1 when no top-level statement word follows, and 1 when IF is followed directly by
  // one, leaving no condition; both are syntax errors.
  if (body <= 1) return FromFailure(SyntaxError(QStringLiteral("Incorrect syntax near 'IF'.")));
  // ELSE is searched from the body's start to the end, so an ELSE branch is refused rather than
  // run as part of the body.
  if (ed.IsWord(body, "BEGIN") || ed.FindWord(body, last, "ELSE", 0) >= 0)
    return FromFailure(Unsupported(QStringLiteral("IF with BEGIN ... END or ELSE")));
  TranslatedStatement out;
  out.What = TranslatedStatement::Kind::Conditional;
  if (auto failure = CheckWholeCondition(ed, 1, body - 1, context)) return FromFailure(*failure);
  QString condition;
  if (auto failure = TranslateCondition(ed.Source(1, body - 1), context, condition))
    return FromFailure(*failure);
  out.Condition = condition;
  // The body is translated again from its own source text, so it passes every check of
  // TranslateStatement; an error in it becomes the result of the whole IF.
  auto inner = std::make_shared<TranslatedStatement>(TranslateStatement(ed.Source(body, last), context));
  if (inner->What == TranslatedStatement::Kind::Error) return *inner;
  if (inner->What == TranslatedStatement::Kind::Conditional)
    return FromFailure(Unsupported(QStringLiteral("nested IF")));
  out.Body = inner;
  return out;
}

// Oracle takes at most 1,000 expressions in one IN list; a subquery after IN has no such limit.
Outcome CheckInLists(const TokenEditor& ed, const DialectContext& context) {
  constexpr size_t kMaxListExpressions = 1000;
  if (!IsOracle(context)) return std::nullopt;
  // Each IN directly followed by a bracket that does not open a subquery is measured: Match gives
  // the closing bracket and the items are split at commas one level inside it, so a list of 1,001
  // values fails while an empty IN () (close == p + 2) is skipped.
  for (int p = 0; p + 1 < ed.Size(); ++p) {
    if (!ed.IsWord(p, "IN") || !ed.IsKind(p + 1, TokenKind::LeftParen) || ed.IsWord(p + 2, "SELECT"))
      continue;
    const int close = ed.Match(p + 1);
    if (close > p + 2 &&
        SplitAtCommas(ed, p + 2, close - 1, ed.Depth(p + 1) + 1).size() > kMaxListExpressions)
      return SyntaxError(QStringLiteral("ORA-01795: maximum number of expressions in a list is 1000"));
  }
  return std::nullopt;
}

}  // namespace

TranslatedStatement TranslateStatement(const QString& text, const DialectContext& context) {
  const LexResult lex = Lex(text);
  if (!lex.Error.isEmpty()) return FromFailure(SyntaxError(lex.Error));
  TokenEditor ed(lex.Tokens);
  if (!ed.Balanced())
    return FromFailure(SyntaxError(QStringLiteral("Incorrect syntax: brackets do not pair up.")));
  // Checked before the semicolon rules below, so a trigger whose body holds semicolons is passed
  // on whole instead of being refused as several statements.
  if (IsTriggerStatement(ed)) {
    TranslatedStatement out;
    out.What = TranslatedStatement::Kind::Trigger;
    out.TriggerText = text;
    return out;
  }

  if (auto failure = CheckInLists(ed, context)) return FromFailure(*failure);

  int last = ed.Size() - 1;
  // On SQL Server trailing semicolons are dropped one by one; on Oracle the first one found fails
  // the statement with ORA-00911.
  while (last >= 0 && ed.IsKind(last, TokenKind::Semicolon)) {
    if (IsOracle(context)) return FromFailure(SyntaxError(QStringLiteral("ORA-00911: invalid character")));
    ed.Erase(last--);
  }
  // Reached for text with no tokens, or, on SQL Server, nothing but semicolons.
  if (last < 0) return FromFailure(SyntaxError(QStringLiteral("The statement text is empty.")));
  // A semicolon left anywhere before the end means several statements, which are never run.
  for (int p = 0; p <= last; ++p)
    if (ed.IsKind(p, TokenKind::Semicolon))
      return FromFailure(
          {kErrMultipleStatements, QStringLiteral("Only one statement can be run at a time.")});

  const Token& first = ed.At(0);
  TranslatedStatement out;
  Outcome failure;
  // These handlers, like CREATE, ALTER and DROP below, fill out and report a failure that is
  // checked once at the end; the other branches return a finished result directly.
  if (first.IsWord("SELECT") || first.IsWord("INSERT") || first.IsWord("UPDATE") || first.IsWord("DELETE")) {
    failure = TranslateDml(ed, last, context, out);
  } else if (first.IsWord("CREATE")) {
    failure = TranslateCreate(ed, last, context, out);
  } else if (first.IsWord("ALTER")) {
    failure = TranslateAlter(ed, last, context, out);
  } else if (first.IsWord("DROP")) {
    failure = TranslateDrop(ed, last, context, out);
  } else if (first.IsWord("IF")) {
    return TranslateIf(ed, last, context);
  } else if (first.IsWord("SET")) {
    return TranslateSet(ed, context);
  } else if (first.IsWord("GRANT") || first.IsWord("REVOKE")) {
    return TranslateGrant(ed, last);
  } else if (first.IsWord("TRUNCATE")) {
    return TranslateTruncate(ed, last, context);
  } else if (first.IsWord("BEGIN") || first.IsWord("COMMIT") || first.IsWord("ROLLBACK") ||
             first.IsWord("EXEC") || first.IsWord("EXECUTE") || first.IsWord("WITH") ||
             first.IsWord("MERGE")) {
    // Known statement forms the simulator does not run get kErrUnsupported rather than a syntax
    // error.
    return FromFailure(Unsupported(first.Text));
  } else {
    return FromFailure(SyntaxError(QStringLiteral("Incorrect syntax near '%1'.").arg(first.Text)));
  }
  if (failure) return FromFailure(*failure);
  return out;
}

}  // namespace amb::dmsim
