#pragma once
// Statements of one shape (StatementShape.h) share one translation and one prepared SQLite
// statement; each binds its own literals. A shape is shared only when its translation with the
// statement's own literals put back reads as the statement's own translation, and its SQLite
// statement prepares with the columns the statement's own would have. Every other shape (and every
// statement that is no SELECT, INSERT, UPDATE or DELETE) is translated statement by statement.
// The cache keeps a bounded number of shapes; the least recently used go first. A statement's shape
// is found from its literal mask (StatementShape.h) once a statement of the same mask was lexed in
// full, so that a statement sent again with other literals is not lexed token by token; once the
// mask's shape is known, by comparing the statement's text with the mask's key (MaskPattern).
#include <QString>
#include <QVariant>
#include <array>
#include <deque>
#include <memory>
#include <vector>

#include "platform/dmsim/DialectTranslator.h"
#include "platform/dmsim/LruCache.h"
#include "platform/dmsim/PreparedSlot.h"
#include "platform/dmsim/StatementShape.h"

namespace amb::dmsim {

class LibraryDatabase;

// How one statement is run: its translation and the values of the translation's parameters. A
// shared translation, its template and its slot are the cache's: they hold until the cache plans
// its next statement or is cleared, so a plan is used before either.
class StatementPlan {
 public:
  const TranslatedStatement* Translation = nullptr;
  std::vector<QVariant> Binds;
  // Where a shared translation's prepared statement is kept; null for a translation of its own.
  PreparedSlot* Slot = nullptr;

  // Whether the translation is its shape's, with parameters for the literals.
  bool Shared() const { return template_ != nullptr; }
  // The SQLite text of a shared translation as the statement's own translation reads.
  QString OwnText() const;

 private:
  friend class StatementCache;
  std::unique_ptr<const TranslatedStatement> own_;
  const ShapeTemplate* template_ = nullptr;
  std::vector<LiftedLiteral> literals_;
  // Or, for a plan found through its mask, the statement, which outlives the plan.
  const QString* statement_ = nullptr;
};

class StatementCache {
 public:
  StatementCache();
  // The plan of a statement for this library, from the shape's cached translation when it has one.
  StatementPlan Plan(LibraryDatabase& db, const QString& statement);
  // The plan of a statement translated on its own.
  static StatementPlan Single(const QString& statement, const DialectContext& context);
  // Whether the statement would run on a translation its shape learned from an earlier statement.
  bool Shares(const QString& statement) const;
  void Clear() {
    shapes_.Clear();
    masks_.Clear();
    ClearPatterns();
    headLengths_.clear();
  }

 private:
  struct Shape {
    std::shared_ptr<const TranslatedStatement> Translation;  // null: translated statement by statement
    std::shared_ptr<const ShapeTemplate> Template;
    std::shared_ptr<PreparedSlot> Slot;
  };
  // Whether the shape's translation serves every statement of the shape; `own` is the statement's.
  static Shape Learn(LibraryDatabase& db, const StatementShape& shape, const TranslatedStatement& own);

  // The shape of the statement just masked, from what its mask's key taught when a statement of it
  // came before.
  std::optional<StatementShape> ShapeOf(const QString& statement);

  // What the statements of one mask's key lift; no flags: they are lexed in full each time. When
  // every masked literal is lifted, all the mask's statements have one shape: once it is learned it
  // is kept here too, and their plans are made from the mask alone.
  struct MaskedShape {
    bool Dml = false;
    std::optional<std::vector<bool>> Lifted;
    std::optional<Shape> Known;
  };
  // The plan of a statement whose mask knows its shape.
  StatementPlan FromMask(const QString& statement, const Shape& shape, const DialectContext& context) const;
  // Keeps the shape learned for the statement just masked with its mask, where it has one shape.
  void KeepForMask(const Shape& shape);

  // The shape of a statement whose mask was kept by its pattern, found by comparing its text with
  // the pattern that came after the last one matched, then with the patterns that begin as it does;
  // null when none matches. Its spans are then in mask_.
  const Shape* MatchPattern(const QString& statement);
  void KeepPattern(const Shape& shape);
  void ClearPatterns();

  LruCache<Shape> shapes_;
  LruCache<MaskedShape, LiteralMask::Text> masks_;
  LiteralMask mask_;
  // Masks of one shape, kept where they stay while more are kept.
  struct Pattern {
    MaskPattern Text;
    Shape Known;
    // The patterns that matched the statements sent right after one of this pattern, the latest
    // first: the system sends its statements in much the same order document after document, so
    // these are compared before the patterns found by the statement's head.
    std::array<Pattern*, 4> Next{};
  };
  // The pattern that matched by its head, or null; its spans are then in mask_.
  Pattern* MatchByHead(const QString& statement);
  std::deque<Pattern> patterns_;
  Pattern* lastMatched_ = nullptr;  // the pattern of the last statement a pattern matched
  // The patterns whose statements begin with one text, the last matched first, each beside its
  // glimpse: a statement is compared in full only with those whose glimpse allows it.
  static constexpr size_t kPatternsPerHead = 8;
  struct Head {
    struct Entry {
      Pattern* Kept = nullptr;
      MaskPattern::Glimpse Glimpse;
    };
    std::array<Entry, kPatternsPerHead> Entries;
    size_t Size = 0;
  };
  QHash<size_t, Head> heads_;     // by the hash of the text
  std::vector<int> headLengths_;  // the longest first
};

}  // namespace amb::dmsim
