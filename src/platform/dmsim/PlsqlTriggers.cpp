// Oracle triggers (PL/SQL) as SQLite row triggers. The forms followed: a row trigger
//   CREATE [OR REPLACE] TRIGGER t AFTER INSERT [OR UPDATE] ON table FOR EACH ROW [WHEN (...)]
//   BEGIN <INSERT, UPDATE, DELETE or NULL statements> END;
// and a compound trigger FOR INSERT [OR UPDATE] ON table COMPOUND TRIGGER whose declarations are
// collections of numbers and whose AFTER EACH ROW and AFTER STATEMENT sections hold IF ... THEN
// ... END IF, appends of :NEW values to a collection, a FOR loop over a collection, those
// statements, and IF SQL%ROWCOUNT > 0 right after the first UPDATE or DELETE.
//
// Oracle's own rules are kept: a WHEN condition may not hold a sub-query (the CREATE fails), an
// empty text is NULL, and a row trigger that reads or changes its own table raises the
// mutating-table error whenever it fires (only the statement section of a compound trigger may).
#include <QMap>
#include <QSet>
#include <map>

#include "platform/dmsim/SimErrors.h"
#include "platform/dmsim/SqlLexer.h"
#include "platform/dmsim/TriggerTranslation.h"

namespace amb::dmsim::detail {

namespace {

// Failures that Oracle itself would raise carry the code one above kErrEngineBase and Oracle's own
// message text. They differ from the refusals built with Unsupported, which mean the trigger is
// valid but cannot be translated.
Failure OracleError(const QString& text) {
  return Failure{kErrEngineBase + 1, text};
}

// Reported whenever the tokens run out before a construct closes, such as an IF without THEN, a
// statement without its semicolon or a body without END. The text has the form of the PL/SQL
// compiler's message.
Failure EndOfText() {
  return SyntaxError(QStringLiteral("PLS-00103: Encountered the symbol \"end-of-file\""));
}

// The lexer gives a colon as its own Other token, so :NEW is a colon followed by the word NEW. The
// assignment := likewise arrives as a colon and then an = operator.
bool IsBind(const TokenEditor& ed, int p) {
  return ed.At(p).Kind == TokenKind::Other && ed.At(p).Text == QLatin1String(":");
}

// Returns the first semicolon at the same parenthesis depth as p, so a semicolon nested deeper is
// passed over. Returns -1 when the text ends first.
int SemicolonAfter(const TokenEditor& ed, int p) {
  const int depth = ed.Depth(p);
  for (int q = p; q < ed.Size(); ++q)
    if (ed.Depth(q) == depth && ed.IsKind(q, TokenKind::Semicolon)) return q;
  return -1;
}

// One parsed PL/SQL statement. From and To are inclusive token indices: the statement without its
// semicolon for Dml, the condition between IF and THEN for If, and the value after := for Append.
// Collection and Index are upper-cased names, and Body holds the statements of an IF or a loop.
struct PStmt {
  enum Kind { Null, Dml, If, Append, ForLoop };
  Kind What = Null;
  int From = -1;  // condition, statement or appended value
  int To = -1;
  QString Collection;
  QString Index;
  std::vector<PStmt> Body;
};

// Reads statements over the shared token editor. Each method moves the caller's index p past what
// it read, or returns a Failure and leaves p where it stopped.
class PlsqlParser {
 public:
  explicit PlsqlParser(const TokenEditor& ed) : ed_(ed) {}

  // Statements up to the word `end` (not consumed).
  Outcome Until(int& p, const char* end, std::vector<PStmt>& out) {
    // When the text ends before the word `end`, NextStatement returns EndOfText, so a missing END
    // ends the loop with a failure rather than running on.
    while (!ed_.IsWord(p, end))
      if (auto failure = NextStatement(p, out)) return failure;
    return std::nullopt;
  }

 private:
  // The statement at p, added to `out`; running out of text first is the engine's syntax error.
  Outcome NextStatement(int& p, std::vector<PStmt>& out) {
    if (p >= ed_.Size()) return EndOfText();
    PStmt s;
    if (auto failure = Statement(p, s)) return failure;
    out.push_back(std::move(s));
    return std::nullopt;
  }

  // Wraps the description into "a trigger with …" for Unsupported.
  Failure Refuse(const QString& what) const { return Unsupported(QStringLiteral("a trigger with ") + what); }

  Outcome Expect(int& p, const char* word) {
    if (!ed_.IsWord(p, word))
      return SyntaxError(QStringLiteral("PLS-00103: Encountered the symbol \"%1\" when expecting \"%2\"")
                             .arg(ed_.At(p).Text, QLatin1String(word)));
    ++p;
    return std::nullopt;
  }

  // Requires a semicolon at p and steps over it; used after END IF and END LOOP.
  Outcome Semicolon(int& p) {
    if (!ed_.IsKind(p, TokenKind::Semicolon))
      return SyntaxError(QStringLiteral("PLS-00103: Encountered the symbol \"%1\" when expecting \";\"")
                             .arg(ed_.At(p).Text));
    ++p;
    return std::nullopt;
  }

  Outcome Statement(int& p, PStmt& out) {
    const Token& t = ed_.At(p);
    // NULL; is consumed whole, and s keeps its default kind Null. NextStatement still stores it,
    // and Exec passes it by.
    if (t.IsWord("NULL") && ed_.IsKind(p + 1, TokenKind::Semicolon)) {
      p += 2;
      return std::nullopt;
    }
    if (t.IsWord("INSERT") || t.IsWord("UPDATE") || t.IsWord("DELETE")) return DmlStatement(p, out);
    if (t.IsWord("IF")) return IfStatement(p, out);
    if (t.IsWord("FOR")) return ForLoop(p, out);
    // collection(collection.COUNT + 1) := value;
    if (t.Kind == TokenKind::Word && ed_.IsKind(p + 1, TokenKind::LeftParen)) return AppendStatement(p, out);
    return Refuse(QStringLiteral("the statement '%1'").arg(t.Text));
  }

  Outcome DmlStatement(int& p, PStmt& out) {
    // The statement is kept as a token range and is not parsed here. PlsqlRun::Dml later rewrites
    // and re-lexes it.
    const int end = SemicolonAfter(ed_, p);
    if (end < 0) return EndOfText();
    out.What = PStmt::Dml;
    out.From = p;
    out.To = end - 1;
    p = end + 1;
    return std::nullopt;
  }

  Outcome IfStatement(int& p, PStmt& out) {
    // THEN is searched for at the depth of IF, so a THEN inside the condition's parentheses is not
    // taken.
    const int then = ed_.FindWord(p + 1, ed_.Size() - 1, "THEN", ed_.Depth(p));
    if (then < 0) return EndOfText();
    out.What = PStmt::If;
    out.From = p + 1;
    out.To = then - 1;
    p = then + 1;
    // The body is read until END IF. An ELSE or ELSIF at this level is refused, since PStmt has no
    // else branch to hold it.
    while (!(ed_.IsWord(p, "END") && ed_.IsWord(p + 1, "IF"))) {
      if (ed_.IsWord(p, "ELSE") || ed_.IsWord(p, "ELSIF")) return Refuse(QStringLiteral("IF ... ELSE"));
      if (auto failure = NextStatement(p, out.Body)) return failure;
    }
    p += 2;
    return Semicolon(p);
  }

  // FOR i IN 1 .. collection.COUNT LOOP ... END LOOP;
  Outcome ForLoop(int& p, PStmt& out) {
    // Checks the ten tokens of FOR i IN 1 . . c . COUNT LOOP one by one. The range operator
    // arrives as two Dot tokens, and the lower bound must be the literal 1. Whether c is declared
    // is checked later, in Exec.
    const bool shape = ed_.At(p + 1).Kind == TokenKind::Word && ed_.IsWord(p + 2, "IN") &&
                       ed_.At(p + 3).Text == QLatin1String("1") && ed_.IsKind(p + 4, TokenKind::Dot) &&
                       ed_.IsKind(p + 5, TokenKind::Dot) && ed_.At(p + 6).Kind == TokenKind::Word &&
                       ed_.IsKind(p + 7, TokenKind::Dot) && ed_.IsWord(p + 8, "COUNT") &&
                       ed_.IsWord(p + 9, "LOOP");
    if (!shape) return Refuse(QStringLiteral("a FOR loop other than over a collection"));
    out.What = PStmt::ForLoop;
    // Names are stored upper-cased so they match ReadCollections and the lookups in PlsqlRun.
    out.Index = ed_.At(p + 1).Upper;
    out.Collection = ed_.At(p + 6).Upper;
    p += 10;
    while (!(ed_.IsWord(p, "END") && ed_.IsWord(p + 1, "LOOP")))
      if (auto failure = NextStatement(p, out.Body)) return failure;
    p += 2;
    return Semicolon(p);
  }

  // collection(collection.COUNT + 1) := value;
  Outcome AppendStatement(int& p, PStmt& out) {
    const Token& t = ed_.At(p);
    // For c(c.COUNT + 1) := v the tokens are c ( c . COUNT + 1 ) : = v. So the closing parenthesis
    // must be at p + 7, the inner name must equal the outer one, and := must follow right after.
    const int close = ed_.Match(p + 1);
    const bool append = close == p + 7 && ed_.At(p + 2).Upper == t.Upper &&
                        ed_.IsKind(p + 3, TokenKind::Dot) && ed_.IsWord(p + 4, "COUNT") &&
                        ed_.At(p + 5).IsOperator("+") && ed_.At(p + 6).Text == QLatin1String("1") &&
                        IsBind(ed_, close + 1) && ed_.At(close + 2).IsOperator("=");
    if (!append) return Refuse(QStringLiteral("an assignment other than an append to a collection"));
    // The appended value runs from just after := to the token before the semicolon at that depth.
    const int end = SemicolonAfter(ed_, close + 3);
    if (end < 0) return EndOfText();
    out.What = PStmt::Append;
    out.Collection = t.Upper;
    out.From = close + 3;
    out.To = end - 1;
    p = end + 1;
    return std::nullopt;
  }

  const TokenEditor& ed_;
};

// One element a row put into a collection: the condition under which it is there and its value.
struct Element {
  // Path is the path_ condition in force when the row section appended the element. Value is the
  // appended expression with the row's values in place.
  QString Path;
  QString Value;
};

// One INSERT, UPDATE or DELETE the trigger would run. Path is the SQL condition under which it
// runs, and a Path of "0" marks one that never runs. Text is the rewritten statement.
struct Change {
  QString Path;
  QString Text;
  QString Table;  // UPDATE and DELETE: the table and the condition of the rows they change
  QString Where;
};

// Runs a parsed body symbolically for one event, without branching on data. path_ holds the SQL
// condition under which the current statement would run: it starts at "1" and is narrowed by each
// IF and loop, and each DML is recorded with it. The row section fills elements_, which the
// statement section's loops read, so RowSection must come before StatementSection on the same
// object.
class PlsqlRun {
 public:
  PlsqlRun(const TokenEditor& ed, const DialectContext& context, const QString& table, bool update)
      : ed_(ed), context_(context), table_(table), update_(update) {}

  // Declared collection names, upper-cased. CompoundTrigger sets them before the run; a row
  // trigger leaves the list empty, so any append or loop there fails as undeclared.
  QStringList Collections;
  // Set when NamesTable finds the trigger's own table in a statement of the row section.
  bool Mutating = false;

  Outcome RowSection(const std::vector<PStmt>& body) {
    rowSection_ = true;
    path_ = QStringLiteral("1");
    return Exec(body);
  }

  Outcome StatementSection(const std::vector<PStmt>& body) {
    rowSection_ = false;
    path_ = QStringLiteral("1");
    return Exec(body);
  }

  // Collects the statements in order, skipping changes on path "0", which lie inside loops over a
  // collection no row filled. All the rest must share one path, because Finish passes them to
  // AddHalf with a single path. For example, an UPDATE under "1" followed by an INSERT under an IF
  // is refused.
  Outcome Result(QString& path, std::vector<QString>& statements) const {
    for (const Change& c : changes_) {
      if (c.Path == QLatin1String("0")) continue;
      if (!statements.empty() && c.Path != path)
        return Unsupported(QStringLiteral("a trigger whose statements run under different tests"));
      path = c.Path;
      statements.push_back(c.Text);
    }
    return std::nullopt;
  }

  // A text of the trigger with the row's values in place: :NEW and :OLD (NEW and OLD in a WHEN
  // condition) and the collection element of the loop.
  Outcome Neutral(int from, int to, bool whenClause, QString& out) const {
    // Re-lexes only the source text of from..to, so the local editor fe can be rewritten without
    // touching ed_.
    const LexResult lex = Lex(ed_.Source(from, to));
    if (!lex.Error.isEmpty()) return SyntaxError(lex.Error);
    TokenEditor fe(lex.Tokens);
    for (int p = 0; p < fe.Size(); ++p) {
      const bool bind = IsBind(fe, p);
      const int word = bind ? p + 1 : p;
      // A transition is NEW or OLD followed by a dot and a name. The check for a dot before p
      // keeps x.NEW.c from being taken.
      const bool transition = (fe.IsWord(word, "NEW") || fe.IsWord(word, "OLD")) &&
                              fe.IsKind(word + 1, TokenKind::Dot) && fe.At(word + 2).IsName() &&
                              !fe.IsKind(p - 1, TokenKind::Dot);
      // Oracle's rules are applied here. A WHEN condition writes NEW.c without a colon, and a
      // colon there is ORA-25000; a body needs the colon, and a bare NEW.c there is PLS-00201.
      if (bind && whenClause)
        return OracleError(QStringLiteral("ORA-25000: invalid use of bind variable in trigger WHEN clause"));
      if (bind && !transition) return Unsupported(QStringLiteral("a bind variable other than :NEW and :OLD"));
      if (transition && !bind && !whenClause)
        return OracleError(QStringLiteral("PLS-00201: identifier '%1.%2' must be declared")
                               .arg(fe.At(word).Upper, fe.At(word + 2).NameText().toUpper()));
      // Only the row section has a current row, so in the statement section of a compound trigger
      // :NEW is PLS-00049. The colon is dropped, and for an INSERT event an OLD reference becomes
      // NULL, since the event sets update_ only for UPDATE.
      if (transition && (bind || whenClause)) {
        if (!rowSection_)
          return OracleError(QStringLiteral("PLS-00049: bad bind variable '%1.%2'")
                                 .arg(fe.At(word).Upper, fe.At(word + 2).NameText().toUpper()));
        if (bind) fe.Erase(p);
        if (fe.IsWord(word, "OLD") && !update_) {
          fe.Replace(word, QStringLiteral("NULL"));
          fe.EraseRange(word + 1, word + 2);
        }
        p = word + 2;
        continue;
      }
      // collection(index) inside the loop over it
      if (fe.At(p).Kind == TokenKind::Word && fe.IsKind(p + 1, TokenKind::LeftParen) &&
          fe.Match(p + 1) == p + 3 && loopValues_.count(fe.At(p).Upper) &&
          fe.At(p + 2).Upper == loopIndex_.value(fe.At(p).Upper)) {
        fe.Replace(p, u'(' + loopValues_.at(fe.At(p).Upper) + u')');
        fe.EraseRange(p + 1, p + 3);
        p += 3;
      }
    }
    out = WithoutOwner(fe.Text().trimmed(), context_.Owner);
    return std::nullopt;
  }

 private:
  // Stops at the first statement that fails.
  Outcome Exec(const std::vector<PStmt>& body) {
    for (const PStmt& s : body)
      if (auto failure = Exec(s)) return failure;
    return std::nullopt;
  }

  Outcome Exec(const PStmt& s) {
    switch (s.What) {
      case PStmt::Null:
        return std::nullopt;
      case PStmt::Dml:
        return Dml(s);
      case PStmt::Append: {
        // Collections are filled only in the row section and read only in the statement section. A
        // second append by the same row is refused, because elements_ keeps one element per
        // collection.
        if (!rowSection_) return Unsupported(QStringLiteral("a collection filled outside the row section"));
        if (!Collections.contains(s.Collection))
          return OracleError(QStringLiteral("PLS-00201: identifier '%1' must be declared").arg(s.Collection));
        if (elements_.count(s.Collection))
          return Unsupported(QStringLiteral("a row that adds more than one element to a collection"));
        QString value;
        if (auto failure = Neutral(s.From, s.To, false, value)) return failure;
        // The element remembers path_, so a later loop over it runs only where the append ran.
        elements_[s.Collection] = Element{path_, value};
        return std::nullopt;
      }
      case PStmt::ForLoop: {
        if (rowSection_) return Unsupported(QStringLiteral("a loop in the row section"));
        if (!Collections.contains(s.Collection))
          return OracleError(QStringLiteral("PLS-00201: identifier '%1' must be declared").arg(s.Collection));
        const auto it = elements_.find(s.Collection);
        const QString before = path_;
        // With no element, the loop gets path "0" and Result drops every change inside it.
        // Otherwise the loop's path is PathAnd of the current path and the append's path. For
        // example, after an append under IF :NEW.x > 0, an UPDATE in the loop also carries that
        // test.
        path_ = it == elements_.end() ? QStringLiteral("0") : PathAnd(path_, it->second.Path);
        loopValues_[s.Collection] = it == elements_.end() ? QStringLiteral("NULL") : it->second.Value;
        loopIndex_[s.Collection] = s.Index;
        if (auto failure = Exec(s.Body)) return failure;
        // The loop's value, index and path are restored, so later statements see the outer state.
        loopValues_.erase(s.Collection);
        loopIndex_.remove(s.Collection);
        path_ = before;
        return std::nullopt;
      }
      case PStmt::If:
        return If(s);
    }
    return std::nullopt;
  }

  Outcome If(const PStmt& s) {
    QString condition;
    // IF SQL%ROWCOUNT > 0 right after the trigger's first change: the change found its rows,
    // which is known before it is made.
    const bool rowCount = s.To == s.From + 4 && ed_.IsWord(s.From, "SQL") &&
                          ed_.At(s.From + 1).IsOperator("%") && ed_.IsWord(s.From + 2, "ROWCOUNT") &&
                          ed_.At(s.From + 3).IsOperator(">") && ed_.At(s.From + 4).Text == QLatin1String("0");
    // The test is allowed only when exactly one change came before it, that change is an UPDATE or
    // DELETE (its Table is set), and it lies on the current path. For example, UPDATE t SET a = 1
    // WHERE id = NEW.id gives EXISTS (SELECT 1 FROM t WHERE id = NEW.id).
    if (rowCount) {
      if (changes_.size() != 1 || changes_.front().Table.isEmpty() || changes_.front().Path != path_)
        return Unsupported(QStringLiteral("SQL%ROWCOUNT other than right after the first UPDATE or DELETE"));
      condition = QStringLiteral("EXISTS (SELECT 1 FROM %1 WHERE %2)")
                      .arg(changes_.front().Table, changes_.front().Where);
      // The first change takes the EXISTS test into its own path. An UPDATE or DELETE that finds
      // no rows changes nothing, and this way it shares one path with the IF body's statements, as
      // Result requires.
      changes_.front().Path = PathAnd(path_, condition);
    } else {
      // A sub-query in an IF condition is Oracle's PLS-00405, checked on the raw tokens before
      // Neutral rewrites them.
      for (int k = s.From; k <= s.To; ++k)
        if (ed_.IsWord(k, "SELECT"))
          return OracleError(QStringLiteral("PLS-00405: subquery not allowed in this context"));
      if (auto failure = Neutral(s.From, s.To, false, condition)) return failure;
    }
    const QString before = path_;
    // A plain test is entered under HoldsTrue(condition), while the EXISTS test is used as it
    // stands. PathAfterBranch receives the path before the IF, the path when the IF is skipped,
    // the path on entry and the path at the body's end.
    const QString otherwise = PathAnd(path_, NotTrue(condition));
    path_ = PathAnd(path_, rowCount ? condition : HoldsTrue(condition));
    const QString entered = path_;
    if (auto failure = Exec(s.Body)) return failure;
    path_ = PathAfterBranch(before, otherwise, entered, path_);
    return std::nullopt;
  }

  Outcome Dml(const PStmt& s) {
    Change change;
    change.Path = path_;
    if (auto failure = Neutral(s.From, s.To, false, change.Text)) return failure;
    // Only the row section can mutate; the statement section of a compound trigger may touch its
    // own table.
    if (rowSection_ && NamesTable(change.Text, table_)) Mutating = true;
    // The rewritten text is lexed again to find the table, which is after UPDATE, or after DELETE
    // with or without FROM. It also finds the text after the top-level WHERE, or uses "1" when
    // there is none. If uses both for SQL%ROWCOUNT.
    const LexResult lex = Lex(change.Text);
    TokenEditor fe(lex.Tokens);
    const bool update = fe.IsWord(0, "UPDATE");
    if (update || fe.IsWord(0, "DELETE")) {
      const int name = update ? 1 : (fe.IsWord(1, "FROM") ? 2 : 1);
      const int where = fe.FindWord(name, fe.Size() - 1, "WHERE", 0);
      change.Table = fe.At(name).Text;
      change.Where = where < 0 ? QStringLiteral("1") : fe.Source(where + 1, fe.Size() - 1).trimmed();
    }
    changes_.push_back(change);
    return std::nullopt;
  }

  const TokenEditor& ed_;
  const DialectContext& context_;
  QString table_;
  bool update_;
  bool rowSection_ = true;
  QString path_ = QStringLiteral("1");
  std::map<QString, Element> elements_;
  std::map<QString, QString> loopValues_;
  QMap<QString, QString> loopIndex_;
  std::vector<Change> changes_;
};

// INSERT [OR UPDATE] joined by OR, from p; leaves p after them.
Outcome ReadEvents(const TokenEditor& ed, int& p, QStringList& events) {
  // An event named twice, such as INSERT OR INSERT, is kept once. A word that is not INSERT,
  // UPDATE or DELETE where an event is expected gets Oracle's missing ON error.
  while (true) {
    if (ed.IsWord(p, "INSERT") || ed.IsWord(p, "UPDATE")) {
      if (ed.IsWord(p, "UPDATE") && ed.IsWord(p + 1, "OF"))
        return Unsupported(QStringLiteral("UPDATE OF columns in a trigger"));
      if (!events.contains(ed.At(p).Upper)) events << ed.At(p).Upper;
    } else if (ed.IsWord(p, "DELETE")) {
      return Unsupported(QStringLiteral("DELETE triggers"));
    } else {
      return SyntaxError(QStringLiteral("ORA-00969: missing ON keyword"));
    }
    ++p;
    if (!ed.IsWord(p, "OR")) return std::nullopt;
    ++p;
  }
}

// After the body there must be END, then optionally the trigger's own name (compared without
// case), then optionally a semicolon, and then nothing. Any further token is PLS-00103.
Outcome TrailingEnd(const TokenEditor& ed, int p, const QString& name) {
  if (!ed.IsWord(p, "END")) return EndOfText();
  ++p;
  if (ed.At(p).IsName() && ed.At(p).NameText().compare(name, Qt::CaseInsensitive) == 0) ++p;
  if (ed.IsKind(p, TokenKind::Semicolon)) ++p;
  if (p < ed.Size())
    return SyntaxError(QStringLiteral("PLS-00103: Encountered the symbol \"%1\"").arg(ed.At(p).Text));
  return std::nullopt;
}

// Hands the run's single path and statements to AddHalf for this event.
Outcome Finish(PlsqlRun& run, const QString& event, const DialectContext& context, TriggerDefinition& out) {
  QString path;
  std::vector<QString> statements;
  if (auto failure = run.Result(path, statements)) return failure;
  return AddHalf(event, path, statements, context, out);
}

// For example, owner app, table orders and trigger trg give ORA-04091: table APP.ORDERS is
// mutating, trigger/function may not see it (trigger APP.TRG).
QString MutatingMessage(const DialectContext& context, const QString& table, const QString& trigger) {
  return QStringLiteral("ORA-04091: table %1.%2 is mutating, trigger/function may not see it (trigger %1.%3)")
      .arg(context.Owner.toUpper(), table.toUpper(), trigger.toUpper());
}

// WHEN (condition): the first and last token of its parentheses, left at -1 without one.
Outcome ReadWhenClause(const TokenEditor& ed, int& p, int& whenFrom, int& whenTo) {
  // whenFrom and whenTo include the parentheses themselves, and Neutral later rewrites that whole
  // range.
  if (!ed.IsWord(p, "WHEN")) return std::nullopt;
  if (!ed.IsKind(p + 1, TokenKind::LeftParen))
    return SyntaxError(QStringLiteral("ORA-00906: missing left parenthesis"));
  whenFrom = p + 1;
  whenTo = ed.Match(p + 1);
  // A sub-query in WHEN is refused with ORA-02251, as the CREATE fails in Oracle.
  for (int k = whenFrom; k <= whenTo; ++k)
    if (ed.IsWord(k, "SELECT")) return OracleError(QStringLiteral("ORA-02251: subquery not allowed here"));
  p = whenTo + 1;
  return std::nullopt;
}

// A compound trigger's declarations: TYPE t IS TABLE OF <type> [INDEX BY ...]; and variables of those
// types, the collections.
Outcome ReadCollections(const TokenEditor& ed, int& p, QStringList& collections) {
  // Only two declaration shapes are read. TYPE t IS TABLE OF …; records t, and a three-token c t;
  // declares c when t was recorded earlier. For example, TYPE ids_t IS TABLE OF NUMBER; ids ids_t;
  // gives collections [IDS].
  QSet<QString> types;
  while (!ed.IsWord(p, "AFTER") && !ed.IsWord(p, "BEFORE") && !ed.IsWord(p, "END")) {
    const int end = SemicolonAfter(ed, p);
    if (end < 0) return EndOfText();
    if (ed.IsWord(p, "TYPE") && ed.IsWord(p + 2, "IS") && ed.IsWord(p + 3, "TABLE") &&
        ed.IsWord(p + 4, "OF")) {
      types.insert(ed.At(p + 1).Upper);
    } else if (end == p + 2 && types.contains(ed.At(p + 1).Upper)) {
      collections << ed.At(p).Upper;
    } else {
      return Unsupported(QStringLiteral("a compound trigger declaration other than a collection"));
    }
    p = end + 1;
  }
  return std::nullopt;
}

Outcome RowTrigger(const TokenEditor& ed, int p, const TriggerHeader& header, const DialectContext& context,
                   TriggerDefinition& out) {
  if (ed.IsWord(p, "BEFORE") || ed.IsWord(p, "INSTEAD"))
    return Unsupported(QStringLiteral("%1 triggers").arg(ed.At(p).Upper));
  if (!ed.IsWord(p, "AFTER"))
    return SyntaxError(QStringLiteral("ORA-04071: missing BEFORE, AFTER or INSTEAD OF keyword"));
  ++p;
  QStringList events;
  if (auto failure = ReadEvents(ed, p, events)) return failure;
  if (!ed.IsWord(p, "ON")) return SyntaxError(QStringLiteral("ORA-00969: missing ON keyword"));
  // The ON table was already read into header, so parsing resumes after TableEnd.
  p = header.TableEnd + 1;
  if (ed.IsWord(p, "REFERENCING")) return Unsupported(QStringLiteral("REFERENCING in a trigger"));
  if (!(ed.IsWord(p, "FOR") && ed.IsWord(p + 1, "EACH") && ed.IsWord(p + 2, "ROW")))
    return Unsupported(QStringLiteral("statement triggers"));
  p += 3;
  int whenFrom = -1;
  int whenTo = -1;
  if (auto failure = ReadWhenClause(ed, p, whenFrom, whenTo)) return failure;
  if (!ed.IsWord(p, "BEGIN")) return Unsupported(QStringLiteral("a trigger body that is not BEGIN ... END"));
  ++p;
  std::vector<PStmt> body;
  if (auto failure = PlsqlParser(ed).Until(p, "END", body)) return failure;
  if (auto failure = TrailingEnd(ed, p, header.Name)) return failure;
  // Only DML and NULL may appear in a plain row trigger's body. IF, loops and appends are parsed
  // but accepted only in compound triggers.
  for (const PStmt& s : body)
    if (s.What != PStmt::Dml && s.What != PStmt::Null)
      return Unsupported(
          QStringLiteral("a row trigger whose body is not INSERT, UPDATE and DELETE statements"));

  out.Name = header.Name;
  out.Table = header.Table;
  bool mutating = false;
  QString mutatingWhen;
  // Each event is run separately, because OLD is NULL for INSERT but is the old row for UPDATE.
  // When an event adds a half, that half's condition becomes the WHEN condition joined by PathAnd
  // to the path from Result.
  for (const QString& event : events) {
    PlsqlRun run(ed, context, header.Table, event == QLatin1String("UPDATE"));
    QString when = QStringLiteral("1");
    if (whenFrom >= 0)
      if (auto failure = run.Neutral(whenFrom, whenTo, true, when)) return failure;
    if (auto failure = run.RowSection(body)) return failure;
    // A mutating event adds no half. Its WHEN condition is converted by FinalCondition, and after
    // the loop RaiseWhenFired is given all the events and the ORA-04091 message.
    if (run.Mutating) {
      mutating = true;
      if (auto failure = FinalCondition(when, context, mutatingWhen)) return failure;
      continue;
    }
    const size_t before = out.Halves.size();
    if (auto failure = Finish(run, event, context, out)) return failure;
    // Finish may add no half, so the size is compared before back() is touched.
    if (out.Halves.size() > before) {
      QString sqliteWhen;
      if (auto failure = FinalCondition(when, context, sqliteWhen)) return failure;
      out.Halves.back().When = PathAnd(sqliteWhen, out.Halves.back().When);
    }
  }
  if (mutating)
    RaiseWhenFired(out, events, mutatingWhen, MutatingMessage(context, header.Table, header.Name));
  return std::nullopt;
}

Outcome CompoundTrigger(const TokenEditor& ed, int p, const TriggerHeader& header,
                        const DialectContext& context, TriggerDefinition& out) {
  // p is at FOR, which TranslatePlsqlTrigger has already seen.
  ++p;  // FOR
  QStringList events;
  if (auto failure = ReadEvents(ed, p, events)) return failure;
  if (!ed.IsWord(p, "ON")) return SyntaxError(QStringLiteral("ORA-00969: missing ON keyword"));
  p = header.TableEnd + 1;
  if (!ed.IsWord(p, "COMPOUND") || !ed.IsWord(p + 1, "TRIGGER"))
    return Unsupported(QStringLiteral("FOR ... ON triggers that are not compound triggers"));
  p += 2;
  QStringList collections;
  if (auto failure = ReadCollections(ed, p, collections)) return failure;
  std::vector<PStmt> rowSection;
  std::vector<PStmt> statementSection;
  // Sections may come in any number. Each AFTER EACH ROW or AFTER STATEMENT section appends to its
  // list, so two row sections run as one, while BEFORE sections are refused.
  while (ed.IsWord(p, "AFTER") || ed.IsWord(p, "BEFORE")) {
    if (ed.IsWord(p, "BEFORE")) return Unsupported(QStringLiteral("BEFORE sections in a compound trigger"));
    const bool row = ed.IsWord(p + 1, "EACH") && ed.IsWord(p + 2, "ROW");
    const bool statement = ed.IsWord(p + 1, "STATEMENT");
    if (!row && !statement) return SyntaxError(QStringLiteral("PLS-00103: Encountered the symbol \"AFTER\""));
    p += row ? 3 : 2;
    if (!ed.IsWord(p, "IS") || !ed.IsWord(p + 1, "BEGIN"))
      return SyntaxError(QStringLiteral("PLS-00103: Encountered the symbol \"%1\"").arg(ed.At(p).Text));
    p += 2;
    std::vector<PStmt>& section = row ? rowSection : statementSection;
    if (auto failure = PlsqlParser(ed).Until(p, "END", section)) return failure;
    // END AFTER EACH ROW; / END AFTER STATEMENT;
    p += 1;
    // Only the AFTER word is checked here. EACH ROW or STATEMENT is skipped by count, using the
    // same word count as the section's heading.
    if (!ed.IsWord(p, "AFTER"))
      return SyntaxError(QStringLiteral("PLS-00103: Encountered the symbol \"%1\"").arg(ed.At(p).Text));
    p += row ? 3 : 2;
    if (!ed.IsKind(p, TokenKind::Semicolon))
      return SyntaxError(QStringLiteral("PLS-00103: Encountered the symbol \"%1\"").arg(ed.At(p).Text));
    ++p;
  }
  if (auto failure = TrailingEnd(ed, p, header.Name)) return failure;

  out.Name = header.Name;
  out.Table = header.Table;
  // Each event gets a fresh PlsqlRun that runs the row section and then the statement section, so
  // the loops see only what this event's row appended.
  for (const QString& event : events) {
    PlsqlRun run(ed, context, header.Table, event == QLatin1String("UPDATE"));
    run.Collections = collections;
    if (auto failure = run.RowSection(rowSection)) return failure;
    if (auto failure = run.StatementSection(statementSection)) return failure;
    // A mutating compound trigger gives up its translation for all events. RaiseWhenFired gets
    // every event under condition "1", and no later event is translated.
    if (run.Mutating) {
      RaiseWhenFired(out, events, QStringLiteral("1"), MutatingMessage(context, header.Table, header.Name));
      return std::nullopt;
    }
    if (auto failure = Finish(run, event, context, out)) return failure;
  }
  return std::nullopt;
}

}  // namespace

Outcome TranslatePlsqlTrigger(const TokenEditor& ed, const TriggerHeader& header,
                              const DialectContext& context, TriggerDefinition& out) {
  // FOR right after the name marks a compound trigger. Anything else goes to RowTrigger, which
  // reports BEFORE, INSTEAD OF and missing keywords.
  const int p = header.NameEnd + 1;
  if (ed.IsWord(p, "FOR")) return CompoundTrigger(ed, p, header, context, out);
  return RowTrigger(ed, p, header, context, out);
}

}  // namespace amb::dmsim::detail
