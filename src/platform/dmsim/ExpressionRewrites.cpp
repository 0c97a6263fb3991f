// Rewrites of the dialect translation that need the extent of an expression: arithmetic and
// concatenation as the engines compute them, the server's collation on text expressions, and the
// check that every condition is a comparison.
#include <QSet>
#include <algorithm>
#include <vector>

#include "platform/dmsim/SimErrors.h"
#include "platform/dmsim/TranslationSteps.h"

namespace amb::dmsim::detail {

namespace {

// Words that end or join expressions; they are never an operand themselves.
bool IsReservedWord(const Token& t) {
  static const QSet<QString> words = {
      QStringLiteral("AND"),       QStringLiteral("OR"),     QStringLiteral("NOT"),
      QStringLiteral("IS"),        QStringLiteral("IN"),     QStringLiteral("LIKE"),
      QStringLiteral("BETWEEN"),   QStringLiteral("ESCAPE"), QStringLiteral("EXISTS"),
      QStringLiteral("SELECT"),    QStringLiteral("FROM"),   QStringLiteral("WHERE"),
      QStringLiteral("GROUP"),     QStringLiteral("ORDER"),  QStringLiteral("BY"),
      QStringLiteral("HAVING"),    QStringLiteral("UNION"),  QStringLiteral("EXCEPT"),
      QStringLiteral("INTERSECT"), QStringLiteral("ALL"),    QStringLiteral("ANY"),
      QStringLiteral("SOME"),      QStringLiteral("AS"),     QStringLiteral("ON"),
      QStringLiteral("JOIN"),      QStringLiteral("INNER"),  QStringLiteral("OUTER"),
      QStringLiteral("CROSS"),     QStringLiteral("FULL"),   QStringLiteral("SET"),
      QStringLiteral("VALUES"),    QStringLiteral("INTO"),   QStringLiteral("WHEN"),
      QStringLiteral("THEN"),      QStringLiteral("ELSE"),   QStringLiteral("DISTINCT"),
      QStringLiteral("CASE"),      QStringLiteral("END"),    QStringLiteral("ASC"),
      QStringLiteral("DESC"),      QStringLiteral("LIMIT"),  QStringLiteral("COLLATE"),
      QStringLiteral("UPDATE"),    QStringLiteral("DELETE"), QStringLiteral("INSERT"),
      QStringLiteral("TOP")};
  return t.Kind == TokenKind::Word && words.contains(t.Upper);
}

// Whether the token can be the last of an operand, so that a sign after it is a binary operator.
bool EndsOperand(const Token& t) {
  switch (t.Kind) {
    case TokenKind::Number:
    case TokenKind::String:
    case TokenKind::Variable:
    case TokenKind::QuotedName:
    case TokenKind::BracketName:
    case TokenKind::RightParen:
      return true;
    case TokenKind::Word:
      return t.IsWord("END") || !IsReservedWord(t);
    default:
      return false;
  }
}

// The CASE that the END at p closes, or the END that closes the CASE at p; -1 when unpaired.
int MatchCase(const TokenEditor& ed, int p, int step) {
  const int depth = ed.Depth(p);
  int open = 0;
  for (int k = p; k >= 0 && k < ed.Size(); k += step) {
    if (ed.Depth(k) < depth) return -1;
    if (ed.Depth(k) != depth) continue;
    if (ed.IsWord(k, "CASE")) open += step > 0 ? 1 : -1;
    if (ed.IsWord(k, "END")) open += step > 0 ? -1 : 1;
    if (open == 0) return k;
  }
  return -1;
}

bool IsSign(const Token& t) {
  return t.IsOperator("+") || t.IsOperator("-") || t.IsOperator("~");
}

// The last position of the operand that starts at p (signs, a literal, a name, a call, a bracket,
// CASE ... END), or -1.
int PrimaryEnd(const TokenEditor& ed, int p) {
  while (IsSign(ed.At(p))) ++p;
  const Token& t = ed.At(p);
  switch (t.Kind) {
    case TokenKind::Number:
    case TokenKind::String:
    case TokenKind::Variable:
      return p;
    case TokenKind::LeftParen:
      return ed.Match(p);
    case TokenKind::Word:
      if (t.IsWord("CASE")) return MatchCase(ed, p, 1);
      if (IsReservedWord(t)) return -1;
      [[fallthrough]];
    case TokenKind::QuotedName:
    case TokenKind::BracketName: {
      int q = p;
      while (ed.IsKind(q + 1, TokenKind::Dot) && ed.At(q + 2).IsName()) q += 2;
      return ed.IsKind(q + 1, TokenKind::LeftParen) ? ed.Match(q + 1) : q;
    }
    default:
      return -1;
  }
}

// The first position of the operand that ends at q, its signs included, or -1.
int PrimaryStart(const TokenEditor& ed, int q) {
  const Token& t = ed.At(q);
  int s = -1;
  switch (t.Kind) {
    case TokenKind::Number:
    case TokenKind::String:
    case TokenKind::Variable:
      s = q;
      break;
    case TokenKind::RightParen: {
      s = ed.Match(q);
      if (s < 0) return -1;
      const Token& before = ed.At(s - 1);
      if (before.IsName() && !IsReservedWord(before)) {
        --s;
        while (ed.IsKind(s - 1, TokenKind::Dot) && ed.At(s - 2).IsName()) s -= 2;
      }
      break;
    }
    case TokenKind::Word:
      if (t.IsWord("END")) {
        s = MatchCase(ed, q, -1);
        break;
      }
      if (IsReservedWord(t)) return -1;
      [[fallthrough]];
    case TokenKind::QuotedName:
    case TokenKind::BracketName:
      s = q;
      while (ed.IsKind(s - 1, TokenKind::Dot) && ed.At(s - 2).IsName()) s -= 2;
      break;
    default:
      return -1;
  }
  while (s > 0 && IsSign(ed.At(s - 1)) && !EndsOperand(ed.At(s - 2))) --s;
  return s;
}

// What an operator at p does in the statement's engine.
enum class OpKind { None, Additive, Multiplicative, Concatenation };

OpKind KindOf(const TokenEditor& ed, int p, bool oracle) {
  const Token& t = ed.At(p);
  if (t.Kind != TokenKind::Operator || !EndsOperand(ed.At(p - 1))) return OpKind::None;
  if (t.Text == QLatin1String("||")) return oracle ? OpKind::Additive : OpKind::Concatenation;
  if (t.Text == QLatin1String("+")) {
    // Such a '+' has become SQLite's '||'.
    if (!oracle && JoinsTextOnServer(ed, p)) return OpKind::Concatenation;
    return OpKind::Additive;
  }
  if (t.Text == QLatin1String("-")) return OpKind::Additive;
  if (t.Text == QLatin1String("*") || t.Text == QLatin1String("/") || t.Text == QLatin1String("%"))
    return OpKind::Multiplicative;
  return OpKind::None;
}

bool BindsTighter(OpKind kind) {
  return kind == OpKind::Multiplicative || kind == OpKind::Concatenation;
}

// A term: operands joined by operators that bind tighter than addition.
int TermEnd(const TokenEditor& ed, int p, bool oracle) {
  int e = PrimaryEnd(ed, p);
  while (e >= 0 && BindsTighter(KindOf(ed, e + 1, oracle))) e = PrimaryEnd(ed, e + 2);
  return e;
}

int TermStart(const TokenEditor& ed, int q, bool oracle) {
  int s = PrimaryStart(ed, q);
  while (s > 1 && BindsTighter(KindOf(ed, s - 1, oracle))) s = PrimaryStart(ed, s - 2);
  return s;
}

QString AdditiveFunction(const Token& op) {
  if (op.Text == QLatin1String("||")) return QStringLiteral("dmsim_concat(");
  return op.Text == QLatin1String("+") ? QStringLiteral("dmsim_add(") : QStringLiteral("dmsim_sub(");
}

Failure OperandNotRead(const Token& op) {
  return Unsupported(QStringLiteral("an operand of %1 of this form").arg(op.Text));
}

// a + b - c as dmsim_sub(dmsim_add(a, b), c): the engines add days to dates, subtract dates,
// and (Oracle) join texts with NULL taken as empty, which SQLite's operators do not. The
// operators of the chain are marked in `chained`.
Outcome RewriteAdditiveChain(TokenEditor& ed, int op, std::vector<bool>& chained,
                             const DialectContext& context) {
  const bool oracle = IsOracle(context);
  const int start = TermStart(ed, op - 1, oracle);
  if (start < 0) return OperandNotRead(ed.At(op));
  int p = op;
  int end = op;
  while (KindOf(ed, p, oracle) == OpKind::Additive) {
    end = TermEnd(ed, p + 1, oracle);
    if (end < 0) return OperandNotRead(ed.At(p));
    ed.Wrap(start, end, AdditiveFunction(ed.At(p)), QStringLiteral(")"));
    ed.Replace(p, QStringLiteral(","));
    chained[p] = true;
    p = end + 1;
  }
  return std::nullopt;
}

// x / y divides exactly on Oracle (7/2 is 3.5), and both engines fail on a zero divisor.
Outcome RewriteDivision(TokenEditor& ed, int op, const DialectContext& context) {
  const int end = PrimaryEnd(ed, op + 1);
  if (end < 0) return OperandNotRead(ed.At(op));
  int start = op + 1;
  while (IsSign(ed.At(start))) ++start;
  if (IsOracle(context)) ed.Replace(op, QStringLiteral("* 1.0 /"));
  ed.Wrap(start, end, QStringLiteral("dmsim_divisor("), QStringLiteral(")"));
  return std::nullopt;
}

// Functions whose result may be text: on the server the result compares, groups and sorts under
// the server's collation, as the column it came from would.
bool GivesText(const QString& upper) {
  static const QSet<QString> names = {
      QStringLiteral("LTRIM"),     QStringLiteral("RTRIM"),    QStringLiteral("TRIM"),
      QStringLiteral("UPPER"),     QStringLiteral("LOWER"),    QStringLiteral("SUBSTRING"),
      QStringLiteral("REPLACE"),   QStringLiteral("LEFT"),     QStringLiteral("RIGHT"),
      QStringLiteral("ISNULL"),    QStringLiteral("COALESCE"), QStringLiteral("NULLIF"),
      QStringLiteral("MIN"),       QStringLiteral("MAX"),      QStringLiteral("REVERSE"),
      QStringLiteral("REPLICATE"), QStringLiteral("CONVERT"),  QStringLiteral("STUFF"),
      QStringLiteral("SPACE")};
  return names.contains(upper);
}

// CAST(x AS VARCHAR(n)) and the like, whose result is text.
bool IsCastToText(const TokenEditor& ed, int p) {
  if (!ed.At(p).IsWord("CAST") && !ed.At(p).IsWord("TRY_CAST")) return false;
  const int close = ed.Match(p + 1);
  int as = -1;
  for (int k = p + 2; k < close; ++k)
    if (ed.Depth(k) == ed.Depth(p + 1) + 1 && ed.IsWord(k, "AS")) as = k;
  static const QSet<QString> texts = {QStringLiteral("VARCHAR"), QStringLiteral("NVARCHAR"),
                                      QStringLiteral("CHAR"), QStringLiteral("NCHAR"),
                                      QStringLiteral("TEXT")};
  return as > 0 && texts.contains(ed.At(as + 1).Upper);
}

}  // namespace

bool JoinsTextOnServer(const TokenEditor& ed, int p) {
  const bool numberAfter =
      ed.IsKind(p + 1, TokenKind::Number) || (IsSign(ed.At(p + 1)) && ed.IsKind(p + 2, TokenKind::Number));
  if (ed.IsKind(p - 1, TokenKind::String)) return !numberAfter;
  return ed.IsKind(p + 1, TokenKind::String) && !ed.IsKind(p - 1, TokenKind::Number);
}

Outcome RewriteArithmetic(TokenEditor& ed, int from, int to, const DialectContext& context) {
  const bool oracle = IsOracle(context);
  std::vector<bool> chained(static_cast<size_t>(std::max(ed.Size(), 0)), false);
  for (int p = from; p <= to; ++p) {
    const OpKind kind = KindOf(ed, p, oracle);
    if (kind == OpKind::Multiplicative && ed.At(p).IsOperator("/")) {
      if (auto failure = RewriteDivision(ed, p, context)) return failure;
    } else if (kind == OpKind::Additive && !chained[p]) {
      if (auto failure = RewriteAdditiveChain(ed, p, chained, context)) return failure;
    }
  }
  return std::nullopt;
}

void CollateTextExpressions(TokenEditor& ed, int from, int to) {
  for (int p = from; p <= to; ++p) {
    const Token& t = ed.At(p);
    if (t.Kind != TokenKind::Word || ed.IsKind(p - 1, TokenKind::Dot)) continue;
    if (t.IsWord("CASE")) {
      const int end = MatchCase(ed, p, 1);
      if (end > p) ed.Wrap(p, end, QString(), QStringLiteral(" COLLATE DMCI"));
    } else if (ed.IsKind(p + 1, TokenKind::LeftParen) && (GivesText(t.Upper) || IsCastToText(ed, p))) {
      ed.Wrap(p, ed.Match(p + 1), QString(), QStringLiteral(" COLLATE DMCI"));
    }
  }
}

}  // namespace amb::dmsim::detail
