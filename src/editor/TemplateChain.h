#pragma once
// The folder template as the editor's tree shows it: one chain of levels, level 1 at the top and
// each further level the only child of the one above. The operations keep the chain in level order;
// levels are numbered from 1.
#include <QString>
#include <vector>

#include "editor/RuleTemplateText.h"

namespace amb {

using TemplateChain = std::vector<TemplateLevel>;

inline const QString kEmptyLevelText = QStringLiteral("Click here to change this item.");

bool HasLevel(const TemplateChain& chain, int level);

// Removes the level; the levels below it move up by one.
void RemoveLevel(TemplateChain& chain, int level);
// A new empty level above `level`, with parse characters "0".
void InsertLevelAbove(TemplateChain& chain, int level);
// A new empty level below `level` (the first level of an empty chain), without parse characters.
void InsertLevelBelow(TemplateChain& chain, int level);

// A level can be dragged only while it has no parse characters.
bool LevelDraggable(const TemplateLevel& level);
// Moves level `dragged` to stand directly below level `target`; false (and no change) when either
// is not a level or both are the same.
bool MoveLevelBelow(TemplateChain& chain, int dragged, int target);

enum class TokenDrop { Added, Replaced, Appended, AlreadyFound };
// A column token dropped on level `target` (0: below the last level, or as the first level of an
// empty chain). It replaces the empty-level text, or follows the level's text after one blank unless
// the text holds it already. Parse characters never change.
TokenDrop DropTokenOnLevel(TemplateChain& chain, int target, const QString& token);

}  // namespace amb
