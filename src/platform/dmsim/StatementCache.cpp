/*
 * Plans each statement either on a translation of its own or on one its shape shares, with the
 * statement's literals as binds. Plan tries the cheapest lookup first: a pattern match on the raw
 * text, then the literal mask's key in masks_, then the lexed shape in shapes_, where a new shape
 * is learned from the statement's own translation. mask_ holds the spans of the statement being
 * planned: MatchPattern or MaskLiterals fill it, and FromMask, ShapeOf and KeepForMask read it
 * within the same Plan call.
 */
#include "platform/dmsim/StatementCache.h"

#include <algorithm>
#include <functional>

#include "platform/dmsim/LibraryDatabase.h"

namespace amb::dmsim {

namespace {

// More shapes than the system sends; a run that sends more only translates some twice.
constexpr int kShapes = 512;
// The patterns are found by the text their statements begin with: the text before the first
// literal, up to kPatternHead characters, of one of a few lengths; a pattern that begins with a
// literal, or whose head would add a length beyond them, is found by its mask.
constexpr int kPatternHead = 32;
// A pattern whose first literal sits within its first six characters gets no head and is found by
// its mask.
constexpr int kShortestHead = 6;
constexpr size_t kHeadLengths = 4;

size_t HeadHash(const QString& statement, int length) {
  return qHash(QStringView(statement).left(length));
}

bool SameOutline(const TranslatedStatement& a, const TranslatedStatement& b) {
  return a.What == b.What && a.IsQuery == b.IsQuery && a.IsDml == b.IsDml && a.ColumnNames == b.ColumnNames &&
         a.Statements.size() == b.Statements.size();
}

}  // namespace

QString StatementPlan::OwnText() const {
  if (!template_) return {};
  if (!statement_) return template_->WithLiterals(literals_);
  // Masked again here: only the statement log asks, so a plan does not carry its spans.
  LiteralMask mask;
  // Every span here is a lifted literal, since KeepForMask keeps a mask's shape only then, so span
  // i is marker i; WithLiterals reads only Text.
  MaskLiterals(*statement_, &mask);
  std::vector<LiftedLiteral> literals;
  for (const auto& [start, end] : mask.Spans)
    literals.push_back({statement_->mid(start, end - start), {}, start});
  return template_->WithLiterals(literals);
}

StatementCache::StatementCache() : shapes_(kShapes), masks_(kShapes) {}

std::optional<StatementShape> StatementCache::ShapeOf(const QString& statement) {
  // Precondition: mask_ holds this statement's mask, filled by MaskLiterals in Plan.
  if (const MaskedShape* known = masks_.Find(mask_.Key)) {
    if (!known->Dml) return std::nullopt;
    if (known->Lifted) return ShapeFromMask(statement, mask_, *known->Lifted);
    return LiftLiterals(statement);
  }
  std::optional<StatementShape> shape = LiftLiterals(statement);
  MaskedShape learned;
  learned.Dml = shape.has_value();
  if (shape) {
    learned.Lifted = LiftedSpans(mask_, *shape);
    // Only a mask that gives the full lexing's shape back stands in for it.
    if (learned.Lifted) {
      const StatementShape again = ShapeFromMask(statement, mask_, *learned.Lifted);
      // On a difference the key keeps Dml but no flags, and its statements take the full
      // LiftLiterals path.
      if (again.Text != shape->Text) learned.Lifted.reset();
    }
  }
  masks_.Insert(mask_.Key, std::move(learned));
  return shape;
}

StatementPlan StatementCache::Single(const QString& statement, const DialectContext& context) {
  StatementPlan plan;
  plan.own_ = std::make_unique<const TranslatedStatement>(TranslateStatement(statement, context));
  plan.Translation = plan.own_.get();
  return plan;
}

bool StatementCache::Shares(const QString& statement) const {
  const std::optional<StatementShape> shape = LiftLiterals(statement);
  const Shape* known = shape ? shapes_.Peek(shape->Text) : nullptr;
  return known && known->Translation;
}

StatementPlan StatementCache::FromMask(const QString& statement, const Shape& shape,
                                       const DialectContext& context) const {
  if (!shape.Translation) return Single(statement, context);
  StatementPlan plan;
  plan.Translation = shape.Translation.get();
  plan.template_ = shape.Template.get();
  plan.Slot = shape.Slot.get();
  plan.Binds.reserve(mask_.Spans.size());
  const QStringView text(statement);
  for (const auto& [start, end] : mask_.Spans)
    plan.Binds.push_back(MaskedValue(text.mid(start, end - start)));
  plan.statement_ = &statement;
  return plan;
}

void StatementCache::KeepForMask(const Shape& shape) {
  MaskedShape* masked = masks_.Find(mask_.Key);
  if (!masked || !masked->Lifted || masked->Known) return;
  const std::vector<bool>& lifted = *masked->Lifted;
  // A mask with no spans, or with a span left in the text such as a TOP count, stays on the
  // ShapeOf path, since FromMask binds every span.
  if (!lifted.empty() && std::all_of(lifted.begin(), lifted.end(), [](bool l) { return l; })) {
    masked->Known = shape;
    KeepPattern(shape);
  }
}

void StatementCache::KeepPattern(const Shape& shape) {
  MaskPattern pattern(mask_);
  const int length = std::min(pattern.FirstStandIn(), kPatternHead);
  if (length < kShortestHead) return;
  if (std::find(headLengths_.begin(), headLengths_.end(), length) == headLengths_.end()) {
    if (headLengths_.size() >= kHeadLengths) return;
    // Kept longest first: inserting 12 into {20, 8} gives {20, 12, 8}.
    headLengths_.insert(std::upper_bound(headLengths_.begin(), headLengths_.end(), length, std::greater<>()),
                        length);
  }
  // Starts over rather than evicting one, since heads and followers hold pointers to patterns; the
  // head lengths stay.
  if (patterns_.size() >= size_t(kShapes)) ClearPatterns();
  // Patterns beyond a head's few are found by their masks.
  Head& head = heads_[HeadHash(mask_.Key.Key, length)];
  if (head.Size >= kPatternsPerHead) return;
  const MaskPattern::Glimpse glimpse = pattern.GlimpseFrom(length);
  // A deque keeps earlier patterns at their addresses as one is appended, as the pointers in
  // heads_ and Next need.
  patterns_.push_back({std::move(pattern), shape});
  head.Entries[head.Size++] = {&patterns_.back(), glimpse};
}

void StatementCache::ClearPatterns() {
  lastMatched_ = nullptr;
  heads_.clear();
  patterns_.clear();
}

const StatementCache::Shape* StatementCache::MatchPattern(const QString& statement) {
  Pattern* const last = lastMatched_;
  Pattern* found = nullptr;
  if (last) {
    const auto follows = [&](const Pattern* next) {
      return next && next->Text.Matches(statement, &mask_.Spans);
    };
    if (const auto next = std::find_if(last->Next.begin(), last->Next.end(), follows);
        next != last->Next.end())
      found = *next;
  }
  if (!found) found = MatchByHead(statement);
  if (!found) return nullptr;
  if (last) {
    // The follower moves to the front; one never seen before pushes the oldest out.
    auto& next = last->Next;
    // The last slot is left out of the search, as it is overwritten either way. Example: {A, B, C,
    // D} with C gives {C, A, B, D}; with a new E it gives {E, A, B, C}.
    const auto at = std::find(next.begin(), next.end() - 1, found);
    std::copy_backward(next.begin(), at, at + 1);
    next.front() = found;
  }
  lastMatched_ = found;
  return &found->Known;
}

StatementCache::Pattern* StatementCache::MatchByHead(const QString& statement) {
  if (heads_.isEmpty()) return nullptr;
  for (const int length : headLengths_) {
    if (statement.size() < length) continue;
    const auto head = heads_.find(HeadHash(statement, length));
    if (head == heads_.end()) continue;
    const auto tried = head->Entries.begin();
    for (auto it = tried; it != tried + head->Size; ++it) {
      // The glimpse compares at most eight characters; hash collisions in heads_ only cost
      // comparisons, since Matches checks the whole text.
      if (!it->Glimpse.Allows(statement) || !it->Kept->Text.Matches(statement, &mask_.Spans)) continue;
      std::rotate(tried, it, it + 1);
      return tried->Kept;
    }
  }
  return nullptr;
}

StatementPlan StatementCache::Plan(LibraryDatabase& db, const QString& statement) {
  // A pattern match skips MaskLiterals: Matches has already put the spans in mask_.
  if (const Shape* known = MatchPattern(statement)) return FromMask(statement, *known, db.Dialect());
  if (!MaskLiterals(statement, &mask_)) return Single(statement, db.Dialect());
  if (const MaskedShape* masked = masks_.Find(mask_.Key); masked && masked->Known)
    return FromMask(statement, *masked->Known, db.Dialect());
  std::optional<StatementShape> shape = ShapeOf(statement);
  if (!shape) return Single(statement, db.Dialect());
  const Shape* known = shapes_.Find(shape->Text);
  StatementPlan plan;
  if (!known) {
    // The statement's own translation is what Learn checks the shape against, and what runs if the
    // shape does not share.
    plan = Single(statement, db.Dialect());
    // A shape that does not share is cached as an empty Shape, so it is not learned again.
    known = &shapes_.Insert(shape->Text, Learn(db, *shape, *plan.Translation));
  }
  KeepForMask(*known);
  if (!known->Translation) return plan.Translation ? std::move(plan) : Single(statement, db.Dialect());
  plan.own_.reset();
  plan.Translation = known->Translation.get();
  plan.template_ = known->Template.get();
  plan.Slot = known->Slot.get();
  plan.Binds.reserve(shape->Literals.size());
  for (const LiftedLiteral& literal : shape->Literals) plan.Binds.push_back(literal.Value);
  plan.literals_ = std::move(shape->Literals);
  return plan;
}

StatementCache::Shape StatementCache::Learn(LibraryDatabase& db, const StatementShape& shape,
                                            const TranslatedStatement& own) {
  const bool runsRows = own.What == TranslatedStatement::Kind::Run && (own.IsQuery || own.IsDml);
  if (!runsRows || own.Statements.size() != 1) return {};
  TranslatedStatement shared = TranslateStatement(shape.Text, db.Dialect());
  if (!SameOutline(shared, own)) return {};
  auto found = ShapeTemplate::Find(shared.Statements.front(), static_cast<int>(shape.Literals.size()));
  // Putting the literal texts back must give the statement's own translation exactly.
  if (!found || found->WithLiterals(shape.Literals) != own.Statements.front()) return {};
  shared.Statements.front() = found->WithParameters();
  // The database judges whether the parameterised text can stand in for the statement's own, given
  // its column count.
  if (!db.Interchangeable(shared.Statements.front(), own.Statements.front(),
                          static_cast<int>(own.ColumnNames.size())))
    return {};
  return {std::make_shared<const TranslatedStatement>(std::move(shared)),
          std::make_shared<const ShapeTemplate>(std::move(*found)), std::make_shared<PreparedSlot>()};
}

}  // namespace amb::dmsim
