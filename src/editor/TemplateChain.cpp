/*
 * Edits the folder template chain, a vector in which level n sits at index n-1. Each operation
 * checks the level number with HasLevel and leaves the chain unchanged when it fails. There are
 * two exceptions: InsertLevelBelow on an empty chain, and DropTokenOnLevel on a missing target,
 * both of which append a level.
 */
#include "editor/TemplateChain.h"

#include "common/TextSemantics.h"

namespace amb {

namespace {

// No range check: level 1 maps to begin(), and callers must validate with HasLevel first.
TemplateChain::iterator At(TemplateChain& chain, int level) {
  return chain.begin() + (level - 1);
}

}  // namespace

bool HasLevel(const TemplateChain& chain, int level) {
  return level >= 1 && level <= static_cast<int>(chain.size());
}

void RemoveLevel(TemplateChain& chain, int level) {
  if (HasLevel(chain, level)) chain.erase(At(chain, level));
}

void InsertLevelAbove(TemplateChain& chain, int level) {
  // Inserting at the level's own position pushes it and everything below down by one. The new
  // level gets parse characters "0", unlike a level inserted below.
  if (HasLevel(chain, level)) chain.insert(At(chain, level), {kEmptyLevelText, QStringLiteral("0")});
}

void InsertLevelBelow(TemplateChain& chain, int level) {
  if (chain.empty()) {
    chain.push_back({kEmptyLevelText, QString()});
    return;
  }
  // When `level` is the last one, At(level + 1) is end(), so the new level is appended. For
  // example, level 3 of 3 gives begin() + 3.
  if (HasLevel(chain, level)) chain.insert(At(chain, level + 1), {kEmptyLevelText, QString()});
}

bool LevelDraggable(const TemplateLevel& level) {
  return Trim(level.Tag).isEmpty();
}

bool MoveLevelBelow(TemplateChain& chain, int dragged, int target) {
  if (!HasLevel(chain, dragged) || !HasLevel(chain, target) || dragged == target) return false;
  // Copied before the erase, because erasing invalidates any reference into the vector.
  const TemplateLevel moved = chain[static_cast<size_t>(dragged - 1)];
  chain.erase(At(chain, dragged));
  // Below the target: its place shifts up by one when the dragged level stood above it.
  const int after = dragged > target ? target : target - 1;
  chain.insert(chain.begin() + after, moved);
  return true;
}

TokenDrop DropTokenOnLevel(TemplateChain& chain, int target, const QString& token) {
  // A target of 0 or past the end appends the token as a new level without parse characters.
  if (!HasLevel(chain, target)) {
    chain.push_back({token, QString()});
    return TokenDrop::Added;
  }
  TemplateLevel& level = chain[static_cast<size_t>(target - 1)];
  const QString text = Trim(level.Text);
  // The empty-level text is matched after trimming, ignoring letter case.
  if (text.toUpper() == kEmptyLevelText.toUpper()) {
    level.Text = token;
    return TokenDrop::Replaced;
  }
  // A plain substring test with letter case respected.
  if (text.contains(token)) return TokenDrop::AlreadyFound;
  // The trimmed text is kept, plus one blank and the token.
  level.Text = text + u' ' + token;
  return TokenDrop::Appended;
}

}  // namespace amb
