/*
 * Keeps, for each library by its upper-case name and each item by kind and SID, how the latest
 * attempt at that item ended, so a later Note overwrites an earlier one. Note records attempts,
 * Forget turns an item back to filed, and Undone and FiledAtLast read the map for the run's
 * report. Clear empties it before a run.
 */
#include "engine/runloop/RunOutcomes.h"

#include "common/TextSemantics.h"

namespace amb {

namespace {

// Pairing the kind with the SID keeps equal SIDs of different kinds apart.
std::pair<int, int> KeyOf(const QueueItem& item) {
  return {static_cast<int>(item.Kind()), item.Sid};
}

}  // namespace

void RunOutcomes::Clear() {
  worked_.clear();
  names_.clear();
  failedInAttempts_ = 0;
}

void RunOutcomes::Note(const QString& library, const QueueItem& item, ItemEnd end, int failedStatements) {
  const QString key = library.toUpper();
  // emplace keeps the first spelling met for a library, and Undone reports that spelling.
  names_.emplace(key, library);
  Worked& worked = worked_[key][KeyOf(item)];
  worked.End = end;
  worked.FailedStatements = failedStatements;
  // Once any attempt ends other than Filed, SetBack stays true for later attempts.
  worked.SetBack = worked.SetBack || end != ItemEnd::Filed;
  // This total counts every attempt, so failures from an attempt later overwritten are still in
  // it.
  failedInAttempts_ += failedStatements;
}

void RunOutcomes::Forget(const QString& library, const QueueItem& item) {
  const auto found = worked_.find(library.toUpper());
  if (found == worked_.end()) return;
  const auto entry = found->second.find(KeyOf(item));
  if (entry == found->second.end()) return;
  // Its failed statements are no longer this run's undone work.
  entry->second.FailedStatements = 0;
  entry->second.End = ItemEnd::Filed;
  entry->second.SetBack = false;
}

QStringList RunOutcomes::Undone(int failedSinceStart) const {
  QStringList undone;
  // Statements that failed outside every item count as they are.
  int failed = failedSinceStart - failedInAttempts_;
  for (const auto& [key, items] : worked_) {
    int inError = 0;
    int notFiled = 0;
    for (const auto& [item, worked] : items) {
      if (worked.End == ItemEnd::Filed) continue;
      ++(worked.End == ItemEnd::InError ? inError : notFiled);
      failed += worked.FailedStatements;
    }
    QStringList counts;
    if (inError > 0) counts << QStringLiteral("%1 document(s) in error").arg(FormatWhole(inError));
    if (notFiled > 0) counts << QStringLiteral("%1 document(s) not filed").arg(FormatWhole(notFiled));
    if (!counts.isEmpty())
      undone << QStringLiteral("library %1: %2").arg(names_.at(key), counts.join(QStringLiteral(", ")));
  }
  if (failed > 0) undone << QStringLiteral("%1 failed statement(s)").arg(FormatWhole(failed));
  return undone;
}

// Forget clears SetBack, so forgotten items are never counted here.
int RunOutcomes::FiledAtLast() const {
  int filed = 0;
  for (const auto& [key, items] : worked_)
    for (const auto& [item, worked] : items)
      if (worked.SetBack && worked.End == ItemEnd::Filed) ++filed;
  return filed;
}

}  // namespace amb
