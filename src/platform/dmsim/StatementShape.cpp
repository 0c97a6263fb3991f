/*
 * Reduces a statement to its shape. LiftLiterals lexes it, picks the literals that can become
 * parameters and puts a marker in place of each, so statements that differ only there share one
 * text. MaskLiterals makes a cheaper pass over the scanner's boundaries, masking every plain
 * string and whole number into a key with the spans where they stood. LiftedSpans and
 * ShapeFromMask rebuild the lifted shape from a mask without lexing, and MaskPattern matches later
 * statements against a key's text. ShapeTemplate finds the markers again in a translated shape and
 * rebuilds it with numbered parameters or with the original literal texts.
 */
#include "platform/dmsim/StatementShape.h"

#include <QSet>
#include <algorithm>
#include <cstring>

#include "platform/dmsim/SqlLexer.h"
#include "platform/dmsim/SqlScanner.h"
#include "platform/dmsim/TranslationSteps.h"

namespace amb::dmsim {

namespace {

// Markers: literals of the same kind that no statement of the system writes. Whole-number markers
// count up from kNumberMarkerBase; text markers carry their index between kTextMarkerHead and '~'.
constexpr qint64 kNumberMarkerBase = 7777700000000000000LL;
// Each marker lexes as one Number or String token, so MarkerIndex can find it in the translated
// text; index 2 gives 7777700000000000002, or the head, 2 and ~'.
const QString kTextMarkerHead = QStringLiteral("'~dmsim lifted ");

QString Marker(const LiftedLiteral& literal, int index) {
  // A lifted number holds a qint64 and a lifted string a QString, so the value's type picks the
  // marker.
  if (literal.Value.typeId() == QMetaType::LongLong) return QString::number(kNumberMarkerBase + index);
  return kTextMarkerHead + QString::number(index) + QStringLiteral("~'");
}

// The index a marker token stands for, or -1.
int MarkerIndex(const Token& t) {
  bool ok = false;
  qint64 index = -1;
  if (t.Kind == TokenKind::Number) {
    const qint64 value = t.Text.toLongLong(&ok);
    index = ok ? value - kNumberMarkerBase : -1;
  } else if (t.Kind == TokenKind::String && t.Text.startsWith(kTextMarkerHead) &&
             t.Text.endsWith(QLatin1String("~'"))) {
    index = QStringView(t.Text)
                .mid(kTextMarkerHead.size(), t.Text.size() - kTextMarkerHead.size() - 2)
                .toInt(&ok);
  }
  // Numbers below the base give a negative index and are rejected; the 2^20 cap keeps the result
  // within an int.
  return ok && index >= 0 && index < (1 << 20) ? static_cast<int>(index) : -1;
}

// Whether a number token is written in decimal digits only and fits a 64-bit whole number.
bool IsWholeNumber(QStringView number) {
  // The largest 18-digit number is below the qint64 maximum of about 9.2 x 10^18, so no parse is
  // needed.
  constexpr qsizetype kAlwaysFits = 18;  // digits of a number below 10^18
  for (QChar c : number)
    if (c < u'0' || c > u'9') return false;
  if (number.size() <= kAlwaysFits) return true;
  bool ok = false;
  static_cast<void>(number.toLongLong(&ok));
  return ok;
}

// The value of a number IsWholeNumber accepts.
qint64 WholeNumber(QStringView number) {
  if (number.size() > 18) return number.toLongLong();
  qint64 value = 0;
  for (QChar c : number) value = value * 10 + (c.unicode() - u'0');
  return value;
}

// What the literals at one bracket depth are part of.
enum class Clause { Other, Sort, SizedType };

bool IsClauseWord(const QString& upper) {
  static const QSet<QString> words = {
      QStringLiteral("SELECT"), QStringLiteral("FROM"),      QStringLiteral("WHERE"),
      QStringLiteral("HAVING"), QStringLiteral("SET"),       QStringLiteral("VALUES"),
      QStringLiteral("ON"),     QStringLiteral("JOIN"),      QStringLiteral("UNION"),
      QStringLiteral("EXCEPT"), QStringLiteral("INTERSECT"), QStringLiteral("OPTION")};
  return words.contains(upper);
}

// Types whose size is written in brackets after them.
bool IsSizedType(const Token& t) {
  static const QSet<QString> types = {
      QStringLiteral("VARCHAR"),   QStringLiteral("NVARCHAR"),      QStringLiteral("CHAR"),
      QStringLiteral("NCHAR"),     QStringLiteral("VARCHAR2"),      QStringLiteral("NVARCHAR2"),
      QStringLiteral("CHARACTER"), QStringLiteral("DECIMAL"),       QStringLiteral("NUMERIC"),
      QStringLiteral("NUMBER"),    QStringLiteral("FLOAT"),         QStringLiteral("BINARY"),
      QStringLiteral("VARBINARY"), QStringLiteral("DATETIME2"),     QStringLiteral("TIME"),
      QStringLiteral("RAW"),       QStringLiteral("DATETIMEOFFSET")};
  // Inside the brackets after one of these, as in VARCHAR(20), numbers stay in the text.
  return t.Kind == TokenKind::Word && types.contains(t.Upper);
}

bool IsDml(const Token& t) {
  return t.IsWord("SELECT") || t.IsWord("INSERT") || t.IsWord("UPDATE") || t.IsWord("DELETE");
}

// The significant tokens of a statement, with the one before and after each.
class Significant {
 public:
  // at_ holds the token index of each significant token, so p-1 and p+1 skip blanks and comments;
  // the token list must outlive this object.
  explicit Significant(const std::vector<Token>& tokens) : tokens_(tokens) {
    for (size_t i = 0; i < tokens.size(); ++i)
      if (tokens[i].IsSignificant()) at_.push_back(static_cast<int>(i));
  }
  int Size() const { return static_cast<int>(at_.size()); }
  int Index(int p) const { return at_[p]; }
  // The p-th significant token, or nullptr outside.
  const Token* At(int p) const { return p >= 0 && p < Size() ? &tokens_[at_[p]] : nullptr; }
  bool IsWord(int p, const char* upper) const { return At(p) && At(p)->IsWord(upper); }
  bool IsKind(int p, TokenKind kind) const { return At(p) && At(p)->Kind == kind; }

 private:
  const std::vector<Token>& tokens_;
  std::vector<int> at_;
};

bool StringLiftable(const Significant& sig, int p) {
  const Token& t = *sig.At(p);
  // N'...' loses its prefix on the server, '' is NULL on Oracle, 'alias' names a column.
  if (!t.Text.startsWith(u'\'') || t.Text.size() <= 2) return false;
  return !sig.IsWord(p - 1, "AS") && detail::StringIsValueAfter(sig.At(p - 1));
}

// Whether the number at p is compared with ROWNUM (ROWNUM <= n, n >= ROWNUM).
bool BesideRownum(const Significant& sig, int p) {
  // Also one operator apart: both ROWNUM <= 10 and 10 >= ROWNUM keep 10.
  return sig.IsWord(p - 1, "ROWNUM") || sig.IsWord(p + 1, "ROWNUM") ||
         (sig.IsKind(p - 1, TokenKind::Operator) && sig.IsWord(p - 2, "ROWNUM")) ||
         (sig.IsKind(p + 1, TokenKind::Operator) && sig.IsWord(p + 2, "ROWNUM"));
}

bool NumberLiftable(const Significant& sig, int p, Clause clause, qint64* value) {
  const Token& t = *sig.At(p);
  for (QChar c : t.Text)
    if (!c.isDigit()) return false;  // decimals, exponents and hexadecimals stay
  bool ok = false;
  *value = t.Text.toLongLong(&ok);
  // A number that overflows qint64, sits in a BY clause or a sized type's brackets, or is compared
  // with ROWNUM stays in the text.
  if (!ok || clause != Clause::Other || BesideRownum(sig, p)) return false;
  // TOP 5 and TOP (5) keep their count.
  return !sig.IsWord(p - 1, "TOP") && !(sig.IsKind(p - 1, TokenKind::LeftParen) && sig.IsWord(p - 2, "TOP"));
}

}  // namespace

std::optional<StatementShape> LiftLiterals(const QString& statement) {
  const LexResult lex = Lex(statement);
  // A text that does not lex, or does not begin with SELECT, INSERT, UPDATE or DELETE, has no
  // shape.
  if (!lex.Error.isEmpty()) return std::nullopt;
  const Significant sig(lex.Tokens);
  if (sig.Size() == 0 || !IsDml(*sig.At(0))) return std::nullopt;
  // Indexed by token, not by significant token; an invalid QVariant means the token stays as
  // written.
  std::vector<QVariant> lifted(lex.Tokens.size());
  // One clause per bracket depth, with the statement's own at the bottom. In ORDER BY CAST(y AS
  // VARCHAR(20)), the bracket after CAST opens Other and the one after VARCHAR opens SizedType.
  std::vector<Clause> clauses{Clause::Other};
  for (int p = 0; p < sig.Size(); ++p) {
    const Token& t = *sig.At(p);
    switch (t.Kind) {
      case TokenKind::LeftParen:
        clauses.push_back(sig.At(p - 1) && IsSizedType(*sig.At(p - 1)) ? Clause::SizedType : Clause::Other);
        break;
      case TokenKind::RightParen:
        if (clauses.size() > 1) clauses.pop_back();
        break;
      case TokenKind::Word:
        if (t.Upper == QLatin1String("BY"))
          clauses.back() = Clause::Sort;
        else if (IsClauseWord(t.Upper))
          clauses.back() = Clause::Other;
        break;
      case TokenKind::String:
        if (StringLiftable(sig, p)) lifted[sig.Index(p)] = t.StringValue();
        break;
      case TokenKind::Number: {
        qint64 value = 0;
        if (NumberLiftable(sig, p, clauses.back(), &value)) lifted[sig.Index(p)] = QVariant(value);
        break;
      }
      default:
        break;
    }
  }
  StatementShape shape;
  shape.Text.reserve(statement.size() + 16);
  for (size_t i = 0; i < lex.Tokens.size(); ++i) {
    if (!lifted[i].isValid()) {
      shape.Text += lex.Tokens[i].Text;
      continue;
    }
    // Example: in SELECT a FROM t WHERE id = 42 AND n = 'x', 42 becomes literal 0 with the number
    // marker, and 'x' becomes literal 1 with value x and the text marker.
    shape.Literals.push_back({lex.Tokens[i].Text, lifted[i], lex.Tokens[i].Position});
    shape.Text += Marker(shape.Literals.back(), static_cast<int>(shape.Literals.size()) - 1);
  }
  return shape;
}

bool MaskLiterals(const QString& statement, LiteralMask* mask) {
  QString& key = mask->Key.Key;
  key.resize(0);  // keeps its buffer for the next statement
  mask->Spans.clear();
  key.reserve(statement.size());
  int copied = 0;
  const QStringView text(statement);
  const auto masked = [&](int start, int end, QLatin1StringView stand) {
    key.append(text.mid(copied, start - copied));
    key.append(stand);
    mask->Spans.emplace_back(start, end);
    copied = end;
  };
  // A number stands as 1, not 0: "0x1F" is one hexadecimal number, "5x1F" a number and a word.
  const ScanStop stop = ScanTokens(statement, [&](TokenKind kind, int start, int end) {
    // Only plain quoted strings longer than '' are masked, as StringLiftable requires; an N'...'
    // token starts with N and is left as it is.
    if (kind == TokenKind::String && text[start] == u'\'' && end - start > 2) {
      masked(start, end, QLatin1StringView("'?'"));
    } else if (kind == TokenKind::Number && IsWholeNumber(text.mid(start, end - start))) {
      // Example: WHERE id = 42 AND n = 'ab' gives the key WHERE id = 1 AND n = '?' and the spans
      // (11, 13) and (22, 26).
      masked(start, end, QLatin1StringView("1"));
    }
  });
  key.append(text.mid(copied));
  mask->Key.Hash = qHash(QStringView(key));
  return stop == ScanStop::None;
}

QVariant MaskedValue(QStringView literal) {
  // Precondition: literal is a span that MaskLiterals or Matches accepted, so it is a whole number
  // or a quoted string of at least three characters.
  if (literal.front() != u'\'') return QVariant(WholeNumber(literal));
  const QStringView inside = literal.mid(1, literal.size() - 2);
  // Most texts hold no quote and are taken as they stand.
  return inside.contains(u'\'') ? inside.toString().replace(QStringLiteral("''"), QStringLiteral("'"))
                                : inside.toString();
}

MaskPattern::MaskPattern(const LiteralMask& mask) : key_(mask.Key.Key) {
  int shift = 0;  // how far the key runs behind the statement
  for (const auto& [start, end] : mask.Spans) {
    const bool text = mask.Key.Key[start - shift] == u'\'';
    standIns_.append((start - shift) * 2 + (text ? 1 : 0));
    shift += (end - start) - (text ? 3 : 1);
  }
}

// The literals are read as the scanner reads them: the text around them is the key's, so the
// scanner would stop where they end here, and the key's statement left them whole there too.
bool MaskPattern::Matches(const QString& statement, std::vector<std::pair<int, int>>* spans) const {
  const auto* text = reinterpret_cast<const char16_t*>(statement.constData());
  const auto* key = reinterpret_cast<const char16_t*>(key_.constData());
  const int n = static_cast<int>(statement.size());
  const auto same = [&](int at, int keyAt, int length) {
    return at + length <= n && std::memcmp(text + at, key + keyAt, sizeof(char16_t) * length) == 0;
  };
  spans->clear();
  int at = 0;
  int keyAt = 0;
  for (const int code : standIns_) {
    const int standIn = code >> 1;
    const bool isText = (code & 1) != 0;
    if (!same(at, keyAt, standIn - keyAt)) return false;
    at += standIn - keyAt;
    keyAt = standIn + (isText ? 3 : 1);
    int end = at;
    if (isText) {
      end = at < n && text[at] == u'\'' ? detail::ScanQuoted(text, n, at, u'\'') : -1;
      if (end - at <= 2) return false;  // unclosed, or '' (not masked)
    } else {
      while (end < n && text[end] >= u'0' && text[end] <= u'9') ++end;
      const bool hex =
          end == at + 1 && text[at] == u'0' && end < n && (text[end] == u'x' || text[end] == u'X');
      if (end == at || hex || !IsWholeNumber(QStringView(text + at, end - at))) return false;
    }
    spans->emplace_back(at, end);
    at = end;
  }
  const int rest = static_cast<int>(key_.size()) - keyAt;
  return n - at == rest && same(at, keyAt, rest);
}

MaskPattern::Glimpse MaskPattern::GlimpseFrom(int head) const {
  Glimpse glimpse;
  const int first = FirstStandIn();
  glimpse.leadCount_ = quint8(std::clamp(first - head, 0, 4));
  glimpse.leadAt_ = first - glimpse.leadCount_;
  std::copy_n(reinterpret_cast<const char16_t*>(key_.constData()) + glimpse.leadAt_, glimpse.leadCount_,
              glimpse.lead_);
  const int last = standIns_.empty() ? 0 : standIns_.back();
  const int rest = standIns_.empty() ? 0 : int(key_.size()) - (last >> 1) - ((last & 1) != 0 ? 3 : 1);
  glimpse.tailCount_ = quint8(std::min(rest, 4));
  std::copy_n(reinterpret_cast<const char16_t*>(key_.constData()) + key_.size() - glimpse.tailCount_,
              glimpse.tailCount_, glimpse.tail_);
  return glimpse;
}

bool MaskPattern::Glimpse::Allows(const QString& statement) const {
  const auto* text = reinterpret_cast<const char16_t*>(statement.constData());
  const int n = static_cast<int>(statement.size());
  if (leadAt_ + leadCount_ > n || std::memcmp(text + leadAt_, lead_, sizeof(char16_t) * leadCount_) != 0)
    return false;
  return tailCount_ <= n && std::memcmp(text + n - tailCount_, tail_, sizeof(char16_t) * tailCount_) == 0;
}

std::optional<std::vector<bool>> LiftedSpans(const LiteralMask& mask, const StatementShape& shape) {
  std::vector<bool> lifted(mask.Spans.size(), false);
  size_t span = 0;
  for (const LiftedLiteral& literal : shape.Literals) {
    while (span < mask.Spans.size() && mask.Spans[span].first < literal.Position) ++span;
    if (span == mask.Spans.size() || mask.Spans[span].first != literal.Position) return std::nullopt;
    lifted[span++] = true;
  }
  return lifted;
}

StatementShape ShapeFromMask(const QString& statement, const LiteralMask& mask,
                             const std::vector<bool>& lifted) {
  StatementShape shape;
  shape.Text.reserve(statement.size() + 16);
  const QStringView text(statement);
  int copied = 0;
  // Markers are numbered by lifted literal, not by span, so skipped spans leave no gap, as in
  // LiftLiterals.
  for (size_t i = 0; i < mask.Spans.size(); ++i) {
    if (!lifted[i]) continue;
    const auto [start, end] = mask.Spans[i];
    shape.Text.append(text.mid(copied, start - copied));
    shape.Literals.push_back(
        {statement.mid(start, end - start), MaskedValue(text.mid(start, end - start)), start});
    shape.Text += Marker(shape.Literals.back(), static_cast<int>(shape.Literals.size()) - 1);
    copied = end;
  }
  shape.Text.append(text.mid(copied));
  return shape;
}

std::optional<ShapeTemplate> ShapeTemplate::Find(const QString& translated, int literalCount) {
  const LexResult lex = Lex(translated);
  if (!lex.Error.isEmpty()) return std::nullopt;
  ShapeTemplate found;
  QString chunk;
  for (const Token& t : lex.Tokens) {
    const int index = MarkerIndex(t);
    if (index < 0) {
      chunk += t.Text;
      continue;
    }
    if (index >= literalCount) return std::nullopt;
    found.chunks_.push_back(chunk);
    // Markers are recorded per occurrence, so a translation that repeats or reorders them keeps
    // each one's literal index.
    found.literals_.push_back(index);
    chunk.clear();
  }
  found.chunks_.push_back(chunk);
  return found;
}

QString ShapeTemplate::WithParameters() const {
  QString text = chunks_.front();
  for (size_t i = 0; i < literals_.size(); ++i)
    text += u'?' + QString::number(literals_[i] + 1) + chunks_[i + 1];
  return text;
}

QString ShapeTemplate::WithLiterals(const std::vector<LiftedLiteral>& literals) const {
  QString text = chunks_.front();
  // Puts each literal's text as written, such as 42 or 'x', where its marker stood, for comparison
  // with a statement's own translation.
  for (size_t i = 0; i < literals_.size(); ++i) text += literals[literals_[i]].Text + chunks_[i + 1];
  return text;
}

}  // namespace amb::dmsim
