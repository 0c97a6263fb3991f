#pragma once
// The literals of a statement lifted out, so that statements that differ only in their literals
// share one shape: the shape is translated once and its SQLite statement prepared once, and each
// statement binds its own literals. Only literals that the translation copies as written are
// lifted: whole numbers and plain, non-empty string literals where they are values. The rest stay
// in the shape and so tell shapes apart: numbers after TOP, beside ROWNUM, in ORDER BY and GROUP
// BY (a column by its position) and inside a type (VARCHAR(20)); N'...', '' (NULL on Oracle),
// decimals and column aliases.
#include <QString>
#include <QVarLengthArray>
#include <QVariant>
#include <cstring>
#include <optional>
#include <vector>

namespace amb::dmsim {

struct LiftedLiteral {
  QString Text;      // as written in the statement
  QVariant Value;    // what is bound in its place: a whole number or a text
  int Position = 0;  // where it stands in the statement
};

struct StatementShape {
  QString Text;  // the statement with a marker literal in place of each lifted one
  std::vector<LiftedLiteral> Literals;
};

// The shape of a SELECT, INSERT, UPDATE or DELETE; nothing for other statements and for text that
// does not lex (both are translated as they are).
std::optional<StatementShape> LiftLiterals(const QString& statement);

// A statement with its plain string literals and whole numbers masked, found in one pass without
// making tokens: statements with the same key lex alike (the same tokens but for the masked
// literals' texts), so LiftLiterals lifts the literals at the same places in each of them.
struct LiteralMask {
  // The statement with each masked literal replaced by a stand-in, and its hash.
  struct Text {
    QString Key;
    size_t Hash = 0;
    // Keys of other hashes differ at once; keys of one hash are compared as they are stored.
    friend bool operator==(const Text& a, const Text& b) noexcept {
      return a.Hash == b.Hash && a.Key.size() == b.Key.size() &&
             std::memcmp(a.Key.constData(), b.Key.constData(), sizeof(QChar) * a.Key.size()) == 0;
    }
    friend size_t qHash(const Text& text, size_t = 0) noexcept { return text.Hash; }
  };
  Text Key;
  std::vector<std::pair<int, int>> Spans;  // start and end of each masked literal
};

// Masks `statement` into `mask` (its buffers reused); false when the text does not lex.
bool MaskLiterals(const QString& statement, LiteralMask* mask);

// The value bound in place of a masked literal: a string literal's text, or a whole number.
QVariant MaskedValue(QStringView literal);

// A mask's key cut at its stand-ins, so that a statement is found to have that key by comparing
// its text with the key's and reading its literals, without lexing it.
class MaskPattern {
 public:
  // The pattern of the statement just masked into `mask`.
  explicit MaskPattern(const LiteralMask& mask);
  // Whether `statement` masks to this key; its literals' spans, as MaskLiterals finds them, then
  // go to `spans`. A statement this does not match may still have the key.
  bool Matches(const QString& statement, std::vector<std::pair<int, int>>* spans) const;
  // Where the first stand-in stands: the text before it is the same in every statement of the key.
  int FirstStandIn() const { return standIns_.empty() ? int(key_.size()) : standIns_.front() >> 1; }

  // A few characters every statement of the key has where they are found without reading its
  // literals: the last ones before the first stand-in (from `head` on) and the last ones of the
  // text. A statement they do not allow does not match; one they allow is compared in full.
  class Glimpse {
   public:
    bool Allows(const QString& statement) const;

   private:
    friend class MaskPattern;
    int leadAt_ = 0;
    quint8 leadCount_ = 0;
    quint8 tailCount_ = 0;
    char16_t lead_[4] = {};
    char16_t tail_[4] = {};
  };
  Glimpse GlimpseFrom(int head) const;

 private:
  QString key_;
  // Where in the key, twice, plus one for a text's. Kept in the pattern itself for the few a
  // statement has: a pattern is read from memory the program's work in between has made cold.
  QVarLengthArray<int, 12> standIns_;
};

// Which masked literals a statement of the mask's key has lifted, one flag a span; nothing when
// its shape's literals do not all stand at masked places.
std::optional<std::vector<bool>> LiftedSpans(const LiteralMask& mask, const StatementShape& shape);

// The shape of a statement whose mask's key lifts the spans flagged, as LiftLiterals gives it.
StatementShape ShapeFromMask(const QString& statement, const LiteralMask& mask,
                             const std::vector<bool>& lifted);

// A statement translated from a shape, cut at the markers of the lifted literals.
class ShapeTemplate {
 public:
  // Nothing when the text holds something other than whole markers of `literalCount` literals.
  static std::optional<ShapeTemplate> Find(const QString& translated, int literalCount);
  // The text with the parameters ?1, ?2, ... in place of the markers.
  QString WithParameters() const;
  // The text with the statement's own literals, as its translation would read.
  QString WithLiterals(const std::vector<LiftedLiteral>& literals) const;

 private:
  std::vector<QString> chunks_;  // text before each marker, then the text after the last
  std::vector<int> literals_;    // the literal each marker stands for
};

}  // namespace amb::dmsim
