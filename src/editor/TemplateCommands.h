#pragma once
// The folder template tree's commands as the user meets them: the questions before a level is
// inserted or removed, the prompt for a level without text, the count asked for a substring token,
// and the template level window's save. Each works on the chain and says whether it changed.
#include <QString>
#include <optional>

#include "editor/TemplateChain.h"

namespace amb {

struct SharedState;

// Delete Item: asks first unless the level's text is empty.
bool DeleteTemplateItem(SharedState& state, TemplateChain& chain, int level);
bool InsertTemplateAbove(SharedState& state, TemplateChain& chain, int level);
// On an empty chain the first level is added without a question.
bool InsertTemplateBelow(SharedState& state, TemplateChain& chain, int level);
// A level clicked while its text is empty asks for its text; a blank answer removes it.
bool PromptEmptyLevel(SharedState& state, TemplateChain& chain, int level);

inline const QString kLeftToken = QStringLiteral("%LEFTx%");
inline const QString kRightToken = QStringLiteral("%RIGHTx%");

// "%LEFTx%" and "%RIGHTx%" need their count: the answer's whole number, at least 1, takes the place
// of the "x" ("%LEFT3%"); any other answer shows "Invalid value specified - try again" and gives
// nothing. Every other token is returned as it is.
std::optional<QString> CountedToken(SharedState& state, const QString& token, const QString& prompt,
                                    const QString& title);

// A column token dropped on the tree, on level `target` (0 for none).
bool DropTokenOnTemplate(SharedState& state, TemplateChain& chain, int target, const QString& token);

// Why a level's text or parse characters cannot be kept: the template is stored with its levels
// joined by "%\%" and the parse characters joined by "\", so either would split the level. Empty
// when both are fine.
QString TemplateSeparatorProblem(const QString& text, const QString& parseCharacters);

enum class LevelSave { Saved, Unchanged, TooLong, Refused, NoLevel };
inline constexpr int kMaxLevelText = 1024;
// The template level window's Save: the text trimmed (and put back into `text`), refused with a
// warning when longer than 1024 characters or holding a separator; an empty text leaves the level
// as it was.
LevelSave SaveTemplateLevel(SharedState& state, TemplateChain& chain, int level, QString& text,
                            const QString& parseCharacters);

}  // namespace amb
