// SQL Server triggers (Transact-SQL) as SQLite row triggers. The forms followed: DECLARE of
// variables and of a cursor over INSERTED (and DELETED), SET of variables and of session options,
// OPEN / FETCH NEXT ... INTO / CLOSE / DEALLOCATE, WHILE @@FETCH_STATUS = 0, IF (without ELSE),
// BEGIN ... END, GOTO to a later label, RETURN, BEGIN TRY ... END TRY BEGIN CATCH ... END CATCH,
// BEGIN / COMMIT TRANSACTION, and INSERT, UPDATE and DELETE whose sub-queries may read INSERTED
// and DELETED. IF treats an unknown condition as false, as the server does.
//
// What the simulator decides where the engine's behaviour depends on more than one row: each row
// is a statement of its own (@@ROWCOUNT is 1 when the trigger starts), a cursor gives the one
// row, errors inside TRY are not caught (the user's statement fails, as it does under
// XACT_ABORT), and a SET statement resets @@ROWCOUNT to 0 as the engine documents.
#include <QSet>
#include <map>

#include "platform/dmsim/SessionSetOptions.h"
#include "platform/dmsim/SimErrors.h"
#include "platform/dmsim/SqlLexer.h"
#include "platform/dmsim/TriggerTranslation.h"

namespace amb::dmsim::detail {

namespace {

struct TStmt {
  enum Kind {
    Empty,
    Block,
    DeclareVar,
    DeclareCursor,
    SetVar,
    SetOption,
    Open,
    Close,
    Deallocate,
    Fetch,
    While,
    If,
    Goto,
    Label,
    Return,
    Dml,
    Transaction,
    TryCatch
  };
  Kind What = Empty;
  QString Name;  // variable, cursor or label (upper case)
  int From = -1;
  int To = -1;
  std::vector<QString> Targets;  // FETCH ... INTO
  std::vector<TStmt> Children;   // block, TRY part, or the body of WHILE and IF
  std::vector<TStmt> Catch;
};

bool IsStatementWord(const Token& t) {
  static const QSet<QString> words = {
      QStringLiteral("BEGIN"),     QStringLiteral("END"),        QStringLiteral("IF"),
      QStringLiteral("ELSE"),      QStringLiteral("WHILE"),      QStringLiteral("DECLARE"),
      QStringLiteral("SET"),       QStringLiteral("OPEN"),       QStringLiteral("FETCH"),
      QStringLiteral("CLOSE"),     QStringLiteral("DEALLOCATE"), QStringLiteral("GOTO"),
      QStringLiteral("RETURN"),    QStringLiteral("COMMIT"),     QStringLiteral("ROLLBACK"),
      QStringLiteral("INSERT"),    QStringLiteral("UPDATE"),     QStringLiteral("DELETE"),
      QStringLiteral("PRINT"),     QStringLiteral("EXEC"),       QStringLiteral("EXECUTE"),
      QStringLiteral("SELECT"),    QStringLiteral("BREAK"),      QStringLiteral("CONTINUE"),
      QStringLiteral("RAISERROR"), QStringLiteral("TRUNCATE"),   QStringLiteral("SAVE"),
      QStringLiteral("WAITFOR"),   QStringLiteral("THROW")};
  return t.Kind == TokenKind::Word && words.contains(t.Upper);
}

bool IsLabel(const TokenEditor& ed, int p) {
  return ed.At(p).Kind == TokenKind::Word && ed.At(p + 1).Kind == TokenKind::Other &&
         ed.At(p + 1).Text == QLatin1String(":");
}

class TsqlParser {
 public:
  explicit TsqlParser(const TokenEditor& ed) : ed_(ed) {}

  Outcome ParseBody(int from, std::vector<TStmt>& out) {
    int p = from;
    while (p < ed_.Size()) {
      TStmt s;
      if (auto failure = Statement(p, s)) return failure;
      out.push_back(std::move(s));
    }
    return std::nullopt;
  }

 private:
  // The last position of the statement or expression that starts at `start`: it ends before the
  // next statement at its depth (a keyword that starts one, a label or ";"), or before the bracket
  // that closes the region it stands in.
  int ExtentEnd(int start, bool allowSet, bool allowSelect) const {
    const int base = ed_.Depth(start);
    int cases = 0;
    bool setUsed = !allowSet;
    bool selectUsed = !allowSelect;
    for (int q = start; q < ed_.Size(); ++q) {
      if (ed_.Depth(q) < base) return q - 1;
      if (ed_.Depth(q) != base) continue;
      const Token& t = ed_.At(q);
      if (t.Kind == TokenKind::Semicolon) return q - 1;
      if (t.IsWord("CASE")) {
        ++cases;
        continue;
      }
      if (t.IsWord("END") && cases > 0) {
        --cases;
        continue;
      }
      if (q == start) continue;
      if (IsLabel(ed_, q)) return q - 1;
      if (!IsStatementWord(t)) continue;
      if (t.IsWord("SET") && !setUsed) {
        setUsed = true;
        continue;
      }
      if (t.IsWord("SELECT") && !selectUsed) {
        selectUsed = true;
        continue;
      }
      return q - 1;
    }
    return ed_.Size() - 1;
  }

  Failure Refuse(const QString& what) const { return Unsupported(QStringLiteral("a trigger with ") + what); }

  // Statements up to END (or END TRY / END CATCH when `closer` names it), which is consumed.
  Outcome Until(int& p, std::vector<TStmt>& out, const char* closer) {
    while (true) {
      if (p >= ed_.Size())
        return SyntaxError(QStringLiteral("Incorrect syntax near the end of the trigger."));
      if (ed_.IsWord(p, "END")) {
        const bool closesTry = ed_.IsWord(p + 1, "TRY") || ed_.IsWord(p + 1, "CATCH");
        if (closer && ed_.IsWord(p + 1, closer)) {
          p += 2;
          return std::nullopt;
        }
        if (!closer && !closesTry) {
          ++p;
          return std::nullopt;
        }
        return SyntaxError(QStringLiteral("Incorrect syntax near 'END'."));
      }
      TStmt s;
      if (auto failure = Statement(p, s)) return failure;
      out.push_back(std::move(s));
    }
  }

  Outcome Declare(int& p, TStmt& out) {
    if (ed_.At(p + 1).Kind == TokenKind::Variable) {
      out.What = TStmt::Block;
      ++p;
      while (true) {
        if (ed_.At(p).Kind != TokenKind::Variable || ed_.At(p + 1).Kind != TokenKind::Word)
          return SyntaxError(QStringLiteral("Incorrect syntax near 'DECLARE'."));
        TStmt var;
        var.What = TStmt::DeclareVar;
        var.Name = ed_.At(p).Upper;
        p += 2;
        if (ed_.IsKind(p, TokenKind::LeftParen)) p = ed_.Match(p) + 1;
        if (ed_.At(p).IsOperator("="))
          return Refuse(QStringLiteral("a variable given a value where it is declared"));
        out.Children.push_back(var);
        if (!ed_.IsKind(p, TokenKind::Comma)) return std::nullopt;
        ++p;
      }
    }
    if (ed_.At(p + 1).Kind != TokenKind::Word || !ed_.IsWord(p + 2, "CURSOR"))
      return SyntaxError(QStringLiteral("Incorrect syntax near 'DECLARE'."));
    out.What = TStmt::DeclareCursor;
    out.Name = ed_.At(p + 1).Upper;
    static const QSet<QString> options = {QStringLiteral("LOCAL"),        QStringLiteral("GLOBAL"),
                                          QStringLiteral("FORWARD_ONLY"), QStringLiteral("SCROLL"),
                                          QStringLiteral("STATIC"),       QStringLiteral("KEYSET"),
                                          QStringLiteral("DYNAMIC"),      QStringLiteral("FAST_FORWARD"),
                                          QStringLiteral("READ_ONLY"),    QStringLiteral("TYPE_WARNING")};
    p += 3;
    while (ed_.At(p).Kind == TokenKind::Word && options.contains(ed_.At(p).Upper)) ++p;
    if (!ed_.IsWord(p, "FOR") || !ed_.IsWord(p + 1, "SELECT"))
      return Refuse(QStringLiteral("a cursor that is not FOR SELECT"));
    out.From = p + 1;
    out.To = ExtentEnd(out.From, false, false);
    p = out.To + 1;
    return std::nullopt;
  }

  Outcome Set(int& p, TStmt& out) {
    if (ed_.At(p + 1).Kind == TokenKind::Variable) {
      if (!ed_.At(p + 2).IsOperator("=")) return Refuse(QStringLiteral("a compound assignment"));
      out.What = TStmt::SetVar;
      out.Name = ed_.At(p + 1).Upper;
      out.From = p + 3;
      out.To = ExtentEnd(out.From, false, false);
      if (out.To < out.From) return SyntaxError(QStringLiteral("Incorrect syntax near '='."));
      p = out.To + 1;
      return std::nullopt;
    }
    if (ed_.At(p + 1).Kind != TokenKind::Word || !IsHarmlessSetOption(ed_.At(p + 1).Upper))
      return Refuse(QStringLiteral("SET ") + ed_.At(p + 1).Text);
    out.What = TStmt::SetOption;
    out.Name = ed_.At(p + 1).Upper;
    p += 3;
    return std::nullopt;
  }

  Outcome Fetch(int& p, TStmt& out) {
    ++p;
    if (ed_.IsWord(p, "NEXT"))
      ++p;
    else if (ed_.IsWord(p, "PRIOR") || ed_.IsWord(p, "FIRST") || ed_.IsWord(p, "LAST") ||
             ed_.IsWord(p, "ABSOLUTE") || ed_.IsWord(p, "RELATIVE"))
      return Refuse(QStringLiteral("FETCH ") + ed_.At(p).Text);
    if (ed_.IsWord(p, "FROM")) ++p;
    if (ed_.At(p).Kind != TokenKind::Word || !ed_.IsWord(p + 1, "INTO"))
      return Refuse(QStringLiteral("a FETCH without INTO"));
    out.What = TStmt::Fetch;
    out.Name = ed_.At(p).Upper;
    p += 2;
    while (ed_.At(p).Kind == TokenKind::Variable) {
      out.Targets.push_back(ed_.At(p).Upper);
      ++p;
      if (!ed_.IsKind(p, TokenKind::Comma)) break;
      ++p;
    }
    if (out.Targets.empty()) return SyntaxError(QStringLiteral("Incorrect syntax near 'INTO'."));
    return std::nullopt;
  }

  Outcome Conditional(int& p, TStmt& out, TStmt::Kind kind) {
    out.What = kind;
    out.From = p + 1;
    out.To = ExtentEnd(out.From, false, false);
    if (out.To < out.From)
      return SyntaxError(QStringLiteral("Incorrect syntax near '%1'.").arg(ed_.At(p).Text));
    p = out.To + 1;
    TStmt body;
    if (auto failure = Statement(p, body)) return failure;
    out.Children.push_back(std::move(body));
    if (kind == TStmt::If && ed_.IsWord(p, "ELSE")) return Refuse(QStringLiteral("IF ... ELSE"));
    return std::nullopt;
  }

  Outcome Begin(int& p, TStmt& out) {
    if (ed_.IsWord(p + 1, "TRY")) {
      out.What = TStmt::TryCatch;
      p += 2;
      if (auto failure = Until(p, out.Children, "TRY")) return failure;
      if (!ed_.IsWord(p, "BEGIN") || !ed_.IsWord(p + 1, "CATCH"))
        return SyntaxError(QStringLiteral("Incorrect syntax near 'END TRY'."));
      p += 2;
      return Until(p, out.Catch, "CATCH");
    }
    if (ed_.IsWord(p + 1, "TRAN") || ed_.IsWord(p + 1, "TRANSACTION")) {
      out.What = TStmt::Transaction;
      p += 2;
      return std::nullopt;
    }
    if (ed_.IsWord(p + 1, "DISTRIBUTED")) return Refuse(QStringLiteral("a distributed transaction"));
    out.What = TStmt::Block;
    ++p;
    return Until(p, out.Children, nullptr);
  }

  Outcome Statement(int& p, TStmt& out) {
    const Token& t = ed_.At(p);
    if (t.Kind == TokenKind::Semicolon) {
      ++p;
      return std::nullopt;
    }
    if (IsLabel(ed_, p)) {
      out.What = TStmt::Label;
      out.Name = t.Upper;
      p += 2;
      return std::nullopt;
    }
    if (t.IsWord("BEGIN")) return Begin(p, out);
    if (t.IsWord("COMMIT")) {
      out.What = TStmt::Transaction;
      ++p;
      if (ed_.IsWord(p, "TRAN") || ed_.IsWord(p, "TRANSACTION") || ed_.IsWord(p, "WORK")) ++p;
      return std::nullopt;
    }
    if (t.IsWord("DECLARE")) return Declare(p, out);
    if (t.IsWord("SET")) return Set(p, out);
    if (t.IsWord("OPEN") || t.IsWord("CLOSE") || t.IsWord("DEALLOCATE")) {
      if (ed_.At(p + 1).Kind != TokenKind::Word)
        return SyntaxError(QStringLiteral("Incorrect syntax near '%1'.").arg(t.Text));
      out.What = t.IsWord("OPEN") ? TStmt::Open : (t.IsWord("CLOSE") ? TStmt::Close : TStmt::Deallocate);
      out.Name = ed_.At(p + 1).Upper;
      p += 2;
      return std::nullopt;
    }
    if (t.IsWord("FETCH")) return Fetch(p, out);
    if (t.IsWord("WHILE")) return Conditional(p, out, TStmt::While);
    if (t.IsWord("IF")) return Conditional(p, out, TStmt::If);
    if (t.IsWord("GOTO")) {
      if (ed_.At(p + 1).Kind != TokenKind::Word)
        return SyntaxError(QStringLiteral("Incorrect syntax near 'GOTO'."));
      out.What = TStmt::Goto;
      out.Name = ed_.At(p + 1).Upper;
      p += 2;
      return std::nullopt;
    }
    if (t.IsWord("RETURN")) {
      out.What = TStmt::Return;
      ++p;
      return std::nullopt;
    }
    if (t.IsWord("INSERT") || t.IsWord("UPDATE") || t.IsWord("DELETE")) {
      out.What = TStmt::Dml;
      out.From = p;
      out.To = ExtentEnd(p, t.IsWord("UPDATE"), t.IsWord("INSERT"));
      p = out.To + 1;
      return std::nullopt;
    }
    return Refuse(QStringLiteral("the statement '%1'").arg(t.Text));
  }

  const TokenEditor& ed_;
};

// The cursor over the transition tables, as one row of NEW and OLD values.
struct Cursor {
  int From = -1;
  int To = -1;
  bool Open = false;
  int Fetched = 0;
  QString Exists;  // the cursor gives its row
  std::vector<QString> Items;
};

class TsqlRun {
 public:
  TsqlRun(const TokenEditor& ed, const DialectContext& context, const QStringList& columns, bool update)
      : ed_(ed), context_(context), columns_(columns), update_(update) {}

  Outcome Run(const std::vector<TStmt>& body) {
    for (const TStmt& s : body)
      if (auto failure = Exec(s)) return failure;
    if (!pending_.empty())
      return Unsupported(QStringLiteral("a trigger with a GOTO the simulator cannot follow"));
    return std::nullopt;
  }

  // The statements that can run, with the one condition they run under.
  Outcome Result(QString& path, std::vector<QString>& statements) const {
    for (const auto& [p, text] : dml_) {
      if (p == QLatin1String("0")) continue;
      if (!statements.empty() && p != path)
        return Unsupported(QStringLiteral("a trigger whose statements run under different tests"));
      path = p;
      statements.push_back(text);
    }
    path = WithNamedValues(path);
    for (QString& statement : statements) statement = WithNamedValues(statement);
    return std::nullopt;
  }

 private:
  struct NamedValue {
    QString Name;
    QString Value;
    std::vector<size_t> Uses;  // the earlier named values it is computed from
  };

  // A value longer than this is kept under a name (DMSIM_V1, DMSIM_V2, ...) that the texts built
  // from it use instead, so that values made from one another never repeat each other's text.
  static constexpr int kInlineValueLength = 200;
  // Tests that grow past this (GOTOs from many places to one label) are more than the simulator follows.
  static constexpr int kMaxPathLength = 1 << 20;

  QString Named(const QString& value) {
    if (value.size() <= kInlineValueLength) return value;
    NamedValue named{QStringLiteral("DMSIM_V%1").arg(named_.size() + 1), value, {}};
    for (const Token& t : Lex(value).Tokens)
      if (const auto it = namedIndex_.find(t.Upper); t.Kind == TokenKind::Word && it != namedIndex_.end())
        named.Uses.push_back(it->second);
    namedIndex_[named.Name.toUpper()] = named_.size();
    named_.push_back(std::move(named));
    return named_.back().Name;
  }

  // The text with each named value it uses given by a sub-query that computes it, one derived table
  // for each named value it needs.
  QString WithNamedValues(const QString& text) const {
    if (named_.empty()) return text;
    const LexResult lex = Lex(text);
    TokenEditor te(lex.Tokens);
    for (int p = 0; p < te.Size(); ++p) {
      if (te.At(p).Kind != TokenKind::Word || te.IsKind(p - 1, TokenKind::Dot)) continue;
      const auto it = namedIndex_.find(te.At(p).Upper);
      if (it != namedIndex_.end()) te.Replace(p, Computed(it->second));
    }
    return te.Text();
  }

  // SQLite would merge a derived table into the query around it, putting a value's text in place
  // of each use of its name again; an OFFSET keeps the table a step of its own.
  static inline const QString kComputedOnce = QStringLiteral(" LIMIT -1 OFFSET 0");

  QString Computed(size_t k) const {
    std::vector<bool> needed(k + 1, false);
    needed[k] = true;
    for (size_t j = k + 1; j-- > 0;)
      if (needed[j])
        for (size_t used : named_[j].Uses) needed[used] = true;
    QString rows;
    for (size_t j = 0; j <= k; ++j) {
      if (!needed[j]) continue;
      const QString column = named_[j].Value + QStringLiteral(" AS ") + named_[j].Name;
      rows = rows.isEmpty() ? QStringLiteral("(SELECT %1%2)").arg(column, kComputedOnce)
                            : QStringLiteral("(SELECT *, %1 FROM %2 AS DMSIM_R%3%4)")
                                  .arg(column, rows, QString::number(j), kComputedOnce);
    }
    return QStringLiteral("(SELECT %1 FROM %2 AS DMSIM_R)").arg(named_[k].Name, rows);
  }

  Outcome Exec(const TStmt& s) {
    if (path_.size() > kMaxPathLength)
      return Unsupported(QStringLiteral("a trigger whose tests grow too long to follow"));
    switch (s.What) {
      case TStmt::Empty:
        return std::nullopt;
      case TStmt::Block:
        for (const TStmt& c : s.Children)
          if (auto failure = Exec(c)) return failure;
        return std::nullopt;
      case TStmt::DeclareVar:
        if (vars_.count(s.Name))
          return Failure{kErrEngineBase + 1,
                         QStringLiteral("The variable name '%1' has already been declared.").arg(s.Name)};
        vars_[s.Name] = QStringLiteral("NULL");
        return std::nullopt;
      case TStmt::DeclareCursor:
        return DeclareCursor(s);
      case TStmt::SetVar:
        return SetVariable(s);
      case TStmt::SetOption:
      case TStmt::Transaction:
      case TStmt::Close:
      case TStmt::Deallocate:
        rowcount_ = QStringLiteral("0");
        return std::nullopt;
      case TStmt::Open:
        return OpenCursor(s.Name);
      case TStmt::Fetch:
        return Fetch(s);
      case TStmt::While:
        return While(s);
      case TStmt::If:
        return ExecIf(s);
      case TStmt::Goto:
        return GoTo(s);
      case TStmt::Label:
        return ReachLabel(s);
      case TStmt::Return:
        path_ = QStringLiteral("0");
        return std::nullopt;
      case TStmt::Dml:
        return AddDml(s);
      case TStmt::TryCatch:
        return ExecTryCatch(s);
    }
    return std::nullopt;
  }

  Outcome DeclareCursor(const TStmt& s) {
    Cursor cursor;
    cursor.From = s.From;
    cursor.To = s.To;
    cursors_[s.Name] = cursor;
    rowcount_ = QStringLiteral("1");
    return std::nullopt;
  }

  Outcome SetVariable(const TStmt& s) {
    if (!vars_.count(s.Name)) return Undeclared(s.Name);
    QString value;
    if (auto failure = Fragment(s.From, s.To, value)) return failure;
    vars_[s.Name] = Named(WhenAssigned(path_, value, vars_[s.Name]));
    rowcount_ = QStringLiteral("1");
    return std::nullopt;
  }

  // The branch is taken where the condition holds; after it, both paths go on.
  Outcome ExecIf(const TStmt& s) {
    QString condition;
    if (auto failure = Fragment(s.From, s.To, condition)) return failure;
    const QString before = path_;
    const QString otherwise = PathAnd(path_, NotTrue(condition));
    path_ = PathAnd(path_, HoldsTrue(condition));
    const QString entered = path_;
    if (auto failure = Exec(s.Children.front())) return failure;
    path_ = PathAfterBranch(before, otherwise, entered, path_);
    return std::nullopt;
  }

  // The path that jumps ends here and goes on at its label.
  Outcome GoTo(const TStmt& s) {
    if (seenLabels_.contains(s.Name))
      return Unsupported(QStringLiteral("a trigger with a GOTO back to an earlier label"));
    pending_[s.Name] = PathOr(pending_.count(s.Name) ? pending_[s.Name] : QStringLiteral("0"), path_);
    path_ = QStringLiteral("0");
    return std::nullopt;
  }

  Outcome ReachLabel(const TStmt& s) {
    seenLabels_.insert(s.Name);
    if (pending_.count(s.Name)) {
      path_ = PathOr(path_, pending_[s.Name]);
      pending_.erase(s.Name);
    }
    return std::nullopt;
  }

  Outcome AddDml(const TStmt& s) {
    QString text;
    if (auto failure = Fragment(s.From, s.To, text)) return failure;
    dml_.emplace_back(path_, text);
    rowcount_.clear();
    return std::nullopt;
  }

  // The CATCH block is read but taken on no path; the path after the TRY block goes on.
  Outcome ExecTryCatch(const TStmt& s) {
    for (const TStmt& c : s.Children)
      if (auto failure = Exec(c)) return failure;
    const QString after = path_;
    path_ = QStringLiteral("0");
    for (const TStmt& c : s.Catch)
      if (auto failure = Exec(c)) return failure;
    path_ = after;
    return std::nullopt;
  }

  static Failure Undeclared(const QString& name) {
    return Failure{kErrEngineBase + 1, QStringLiteral("Must declare the scalar variable \"%1\".").arg(name)};
  }

  Failure InvalidColumn(const QString& column) const {
    return Failure{kErrEngineBase + 1, QStringLiteral("Invalid column name '%1'.").arg(column)};
  }

  // The value a column of a transition table stands for in this trigger half.
  QString Transition(bool inserted, const QString& column) const {
    if (inserted) return QStringLiteral("NEW.") + column;
    return update_ ? QStringLiteral("OLD.") + column : QStringLiteral("NULL");
  }

  // Where a cursor's rows come from: INSERTED alone, or with DELETED joined in one of three ways.
  enum class CursorJoin { Single, Cross, Inner, Left };
  struct CursorSource {
    CursorJoin Join = CursorJoin::Single;
    QString NewAlias;
    QString OldAlias;
    int OnFrom = -1;  // the first token of the join condition; -1 without one
  };

  Outcome OpenCursor(const QString& name) {
    auto it = cursors_.find(name);
    if (it == cursors_.end())
      return Failure{kErrEngineBase + 1,
                     QStringLiteral("A cursor with the name '%1' does not exist.").arg(name)};
    Cursor& c = it->second;
    const int depth = ed_.Depth(c.From);
    const int from = ed_.FindWord(c.From, c.To, "FROM", depth);
    if (from < 0 || ed_.FindWord(from, c.To, "WHERE", depth) >= 0)
      return Unsupported(QStringLiteral("a cursor that is not over INSERTED and DELETED alone"));
    CursorSource source;
    if (auto failure = ReadCursorSource(c, from + 1, source)) return failure;
    QString on = QStringLiteral("1");
    if (auto failure = JoinCondition(c, source, on)) return failure;
    c.Exists = RowExists(source.Join, on);
    if (auto failure = ReadCursorItems(c, from, depth, source, on)) return failure;
    c.Open = true;
    c.Fetched = 0;
    return std::nullopt;
  }

  // The alias a table of the cursor's FROM clause is given at `q`, if any; `q` moves past it.
  QString CursorAlias(int& q) const {
    if (ed_.IsWord(q, "AS")) ++q;
    if (ed_.At(q).Kind != TokenKind::Word || ed_.IsWord(q, "LEFT") || ed_.IsWord(q, "INNER") ||
        ed_.IsWord(q, "JOIN") || ed_.IsWord(q, "ON"))
      return QString();
    return ed_.At(q++).Upper;
  }

  // FROM INSERTED [I] [, DELETED [D] | [INNER] JOIN DELETED [D] ON ... | LEFT [OUTER] JOIN ...],
  // read from the token `p` after FROM.
  Outcome ReadCursorSource(const Cursor& c, int p, CursorSource& source) const {
    if (!ed_.IsWord(p, "INSERTED"))
      return Unsupported(QStringLiteral("a cursor that does not start from INSERTED"));
    ++p;
    source.NewAlias = CursorAlias(p);
    if (p > c.To) return std::nullopt;
    if (ed_.IsKind(p, TokenKind::Comma)) {
      source.Join = CursorJoin::Cross;
      ++p;
    } else {
      if (ed_.IsWord(p, "LEFT")) {
        source.Join = CursorJoin::Left;
        ++p;
        if (ed_.IsWord(p, "OUTER")) ++p;
      } else {
        source.Join = CursorJoin::Inner;
        if (ed_.IsWord(p, "INNER")) ++p;
      }
      if (!ed_.IsWord(p, "JOIN")) return Unsupported(QStringLiteral("this cursor's FROM clause"));
      ++p;
    }
    if (!ed_.IsWord(p, "DELETED")) return Unsupported(QStringLiteral("a cursor joined with a table"));
    ++p;
    source.OldAlias = CursorAlias(p);
    if (source.Join != CursorJoin::Cross) {
      if (!ed_.IsWord(p, "ON")) return SyntaxError(QStringLiteral("Incorrect syntax near 'JOIN'."));
      source.OnFrom = p + 1;
      p = c.To + 1;
    }
    if (p != c.To + 1) return Unsupported(QStringLiteral("this cursor's FROM clause"));
    return std::nullopt;
  }

  // A column reference of the cursor's query, tokens `a` to `b`: the value it stands for.
  Outcome CursorColumn(const CursorSource& source, int a, int b, QString& value) const {
    const bool both = source.Join != CursorJoin::Single;
    QString qualifier;
    QString column;
    if (a == b && ed_.At(a).Kind == TokenKind::Word) {
      column = ed_.At(a).Upper;
      if (both) return Failure{kErrEngineBase + 1, QStringLiteral("Ambiguous column name '%1'.").arg(column)};
      qualifier = QStringLiteral("INSERTED");
    } else if (b == a + 2 && ed_.IsKind(a + 1, TokenKind::Dot) && ed_.At(a).IsName() && ed_.At(b).IsName()) {
      qualifier = ed_.At(a).NameText().toUpper();
      column = ed_.At(b).NameText().toUpper();
    } else {
      return Unsupported(QStringLiteral("a cursor column that is not a plain column"));
    }
    if (!columns_.contains(column)) return InvalidColumn(column);
    const bool inserted = qualifier == QLatin1String("INSERTED") ||
                          (!source.NewAlias.isEmpty() && qualifier == source.NewAlias);
    const bool deleted = both && (qualifier == QLatin1String("DELETED") ||
                                  (!source.OldAlias.isEmpty() && qualifier == source.OldAlias));
    if (!inserted && !deleted)
      return Failure{
          kErrEngineBase + 1,
          QStringLiteral("The multi-part identifier \"%1.%2\" could not be bound.").arg(qualifier, column)};
    value = Transition(inserted, column);
    return std::nullopt;
  }

  // The join condition, with each side's columns in place; `on` is left as it is without one.
  Outcome JoinCondition(const Cursor& c, const CursorSource& source, QString& on) const {
    if (source.OnFrom < 0) return std::nullopt;
    QStringList parts;
    for (int k = source.OnFrom; k <= c.To; ++k) {
      if (ed_.At(k).IsName() && ed_.IsKind(k + 1, TokenKind::Dot)) {
        QString value;
        if (auto failure = CursorColumn(source, k, k + 2, value)) return failure;
        parts << (update_ ? value : QStringLiteral("NULL"));
        k += 2;
      } else {
        parts << ed_.At(k).Text;
      }
    }
    on = parts.join(u' ');
    return std::nullopt;
  }

  // Whether the cursor gives its row in this trigger half.
  QString RowExists(CursorJoin join, const QString& on) const {
    switch (join) {
      case CursorJoin::Cross:
        return update_ ? QStringLiteral("1") : QStringLiteral("0");
      case CursorJoin::Inner:
        return update_ ? on : QStringLiteral("0");
      case CursorJoin::Single:
      case CursorJoin::Left:
        break;
    }
    return QStringLiteral("1");
  }

  // The values of the cursor's select list, in order; a left join's DELETED side only where the
  // condition holds.
  Outcome ReadCursorItems(Cursor& c, int from, int depth, const CursorSource& source,
                          const QString& on) const {
    c.Items.clear();
    for (const auto& [a, b] : SplitAtCommas(ed_, c.From + 1, from - 1, depth)) {
      QString value;
      if (auto failure = CursorColumn(source, a, b, value)) return failure;
      if (source.Join == CursorJoin::Left && value.startsWith(QLatin1String("OLD.")))
        value = QStringLiteral("CASE WHEN %1 THEN %2 END").arg(on, value);
      c.Items.push_back(value);
    }
    return std::nullopt;
  }

  Outcome Fetch(const TStmt& s) {
    auto it = cursors_.find(s.Name);
    if (it == cursors_.end() || !it->second.Open)
      return Failure{kErrEngineBase + 1, QStringLiteral("The cursor %1 is not open.").arg(s.Name)};
    Cursor& c = it->second;
    rowcount_ = QStringLiteral("1");
    if (c.Fetched++ > 0) {
      fetchStatus_ = QStringLiteral("0");
      return std::nullopt;
    }
    if (s.Targets.size() != c.Items.size())
      return Failure{kErrEngineBase + 1,
                     QStringLiteral("The number of variables declared in the INTO list must "
                                    "match that of selected columns.")};
    for (size_t i = 0; i < s.Targets.size(); ++i) {
      if (!vars_.count(s.Targets[i])) return Undeclared(s.Targets[i]);
      vars_[s.Targets[i]] = Named(WhenAssigned(PathAnd(path_, c.Exists), c.Items[i], vars_[s.Targets[i]]));
    }
    fetchStatus_ = c.Exists;
    return std::nullopt;
  }

  // WHILE @@FETCH_STATUS = 0 over a cursor of one row: the body runs once, when the row is there,
  // and must fetch again, which ends the loop.
  Outcome While(const TStmt& s) {
    const bool fetchLoop = s.To == s.From + 2 && ed_.At(s.From).Upper == QLatin1String("@@FETCH_STATUS") &&
                           ed_.At(s.From + 1).IsOperator("=") &&
                           ed_.At(s.From + 2).Text == QLatin1String("0");
    if (!fetchLoop)
      return Unsupported(QStringLiteral("a trigger with a WHILE loop other than over a cursor"));
    const QString entered = fetchStatus_;
    const QString before = path_;
    path_ = PathAnd(path_, entered);
    const QString inside = path_;
    if (auto failure = Exec(s.Children.front())) return failure;
    if (fetchStatus_ != QLatin1String("0"))
      return Unsupported(QStringLiteral("a trigger with a loop that does not fetch its next row"));
    path_ = PathAfterBranch(before, PathAnd(before, NotTrue(entered)), inside, path_);
    return std::nullopt;
  }

  // The text of a token range with the values of its variables and of INSERTED and DELETED in place.
  Outcome Fragment(int from, int to, QString& out) {
    const LexResult lex = Lex(ed_.Source(from, to));
    if (!lex.Error.isEmpty()) return SyntaxError(lex.Error);
    TokenEditor fe(lex.Tokens);
    if (auto failure = TransitionTables(fe)) return failure;
    for (int p = 0; p < fe.Size(); ++p) {
      const Token& t = fe.At(p);
      if (t.Kind != TokenKind::Variable) continue;
      if (t.Upper == QLatin1String("@@ROWCOUNT")) {
        if (rowcount_.isEmpty())
          return Unsupported(QStringLiteral("a trigger that reads @@ROWCOUNT after changing data"));
        fe.Replace(p, rowcount_);
      } else if (t.Upper.startsWith(QLatin1String("@@"))) {
        return Unsupported(QStringLiteral("a trigger that reads ") + t.Text);
      } else if (vars_.count(t.Upper)) {
        fe.Replace(p, u'(' + vars_[t.Upper] + u')');
      } else {
        return Undeclared(t.Text);
      }
    }
    out = WithoutOwner(fe.Text().trimmed(), context_.Owner);
    return std::nullopt;
  }

  // SELECT ... FROM INSERTED [alias] [WHERE ...] (or DELETED) reads the one row of NEW (or OLD)
  // values: the FROM goes, the columns become the values.
  Outcome TransitionTables(TokenEditor& fe) const {
    for (int p = fe.Size() - 1; p >= 0; --p) {
      if (!fe.IsWord(p, "FROM")) continue;
      const bool inserted = fe.IsWord(p + 1, "INSERTED");
      if ((!inserted && !fe.IsWord(p + 1, "DELETED")) || fe.IsKind(p + 2, TokenKind::Dot)) continue;
      int after = p + 2;
      if (fe.IsWord(after, "AS")) ++after;
      QString alias;
      if (fe.At(after).Kind == TokenKind::Word && !fe.IsWord(after, "WHERE")) alias = fe.At(after++).Upper;
      if (!(after >= fe.Size() || fe.IsKind(after, TokenKind::RightParen) || fe.IsWord(after, "WHERE") ||
            fe.IsKind(after, TokenKind::Semicolon)))
        return Unsupported(QStringLiteral("a trigger that joins INSERTED or DELETED with other tables"));
      int select = p - 1;
      while (select >= 0 && !(fe.IsWord(select, "SELECT") && fe.Depth(select) == fe.Depth(p))) --select;
      if (select < 0) return Unsupported(QStringLiteral("INSERTED or DELETED outside a query"));
      const int end = fe.ScopeEnd(select);
      const QString table = inserted ? QStringLiteral("INSERTED") : QStringLiteral("DELETED");
      for (int k = select + 1; k <= end; ++k) {
        if (k >= p && k < after) continue;
        if (fe.IsKind(k, TokenKind::LeftParen) && fe.IsWord(k + 1, "SELECT")) {
          k = fe.Match(k);
          continue;
        }
        const Token& t = fe.At(k);
        if (t.IsName() && fe.IsKind(k + 1, TokenKind::Dot) && fe.At(k + 2).IsName() &&
            !fe.IsKind(k - 1, TokenKind::Dot)) {
          const QString qualifier = t.NameText().toUpper();
          if (qualifier == table || (!alias.isEmpty() && qualifier == alias)) {
            const QString column = fe.At(k + 2).NameText().toUpper();
            if (!columns_.contains(column)) return InvalidColumn(column);
            fe.EraseRange(k, k + 1);
            fe.Replace(k + 2, Transition(inserted, column));
          }
          k += 2;
          continue;
        }
        if (t.Kind == TokenKind::Word && !fe.IsKind(k - 1, TokenKind::Dot) &&
            !fe.IsKind(k + 1, TokenKind::Dot) && !fe.IsKind(k + 1, TokenKind::LeftParen) &&
            columns_.contains(t.Upper))
          fe.Replace(k, Transition(inserted, t.Upper));
      }
      if (inserted || update_) {
        fe.EraseRange(p, after - 1);
      } else {
        // An insert has no old row: the query gives nothing.
        fe.Replace(p, fe.IsWord(after, "WHERE") ? QString() : QStringLiteral("WHERE 0"));
        if (after - 1 > p) fe.EraseRange(p + 1, after - 1);
        if (fe.IsWord(after, "WHERE")) fe.Replace(after, QStringLiteral("WHERE 0 AND"));
      }
    }
    return std::nullopt;
  }

  const TokenEditor& ed_;
  const DialectContext& context_;
  const QStringList& columns_;
  bool update_;
  std::map<QString, QString> vars_;
  std::map<QString, Cursor> cursors_;
  QString rowcount_ = QStringLiteral("1");  // the user's statement touched the one row
  QString fetchStatus_ = QStringLiteral("0");
  QString path_ = QStringLiteral("1");
  std::map<QString, QString> pending_;
  QSet<QString> seenLabels_;
  std::vector<std::pair<QString, QString>> dml_;
  std::vector<NamedValue> named_;
  std::map<QString, size_t> namedIndex_;
};

}  // namespace

Outcome TranslateTsqlTrigger(const TokenEditor& ed, const TriggerHeader& header,
                             const DialectContext& context, const QStringList& columns,
                             TriggerDefinition& out) {
  // ... ON table {FOR | AFTER} INSERT [, UPDATE] AS
  int p = header.TableEnd + 1;
  if (ed.IsWord(p, "WITH")) return Unsupported(QStringLiteral("CREATE TRIGGER ... WITH"));
  if (ed.IsWord(p, "INSTEAD")) return Unsupported(QStringLiteral("INSTEAD OF triggers"));
  if (!ed.IsWord(p, "FOR") && !ed.IsWord(p, "AFTER"))
    return SyntaxError(QStringLiteral("Incorrect syntax near '%1'.").arg(ed.At(p).Text));
  QStringList events;
  ++p;
  while (true) {
    if (ed.IsWord(p, "INSERT") || ed.IsWord(p, "UPDATE")) {
      if (!events.contains(ed.At(p).Upper)) events << ed.At(p).Upper;
    } else if (ed.IsWord(p, "DELETE")) {
      return Unsupported(QStringLiteral("DELETE triggers"));
    } else {
      return SyntaxError(QStringLiteral("Incorrect syntax near '%1'.").arg(ed.At(p).Text));
    }
    ++p;
    if (!ed.IsKind(p, TokenKind::Comma)) break;
    ++p;
  }
  if (!ed.IsWord(p, "AS")) return Unsupported(QStringLiteral("CREATE TRIGGER options before AS"));

  std::vector<TStmt> body;
  if (auto failure = TsqlParser(ed).ParseBody(p + 1, body)) return failure;

  out.Name = header.Name;
  out.Table = header.Table;
  for (const QString& event : events) {
    TsqlRun run(ed, context, columns, event == QLatin1String("UPDATE"));
    if (auto failure = run.Run(body)) return failure;
    QString path;
    std::vector<QString> statements;
    if (auto failure = run.Result(path, statements)) return failure;
    if (auto failure = AddHalf(event, path, statements, context, out)) return failure;
  }
  return std::nullopt;
}

}  // namespace amb::dmsim::detail
