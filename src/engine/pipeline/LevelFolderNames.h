#pragma once
// A resolved template level as the folder names it stands for: one name, or one per value of a
// multi-value keyword column; the rule's e-mail pieces take the values of the level's tokens.
#include <QString>

namespace amb {

struct SharedState;
struct DocumentRun;

// After each column token: the level's names from its text so far, and the e-mail piece that
// equals the token (-1 when none) set to the token's value.
void FolderNamesAfterToken(SharedState& state, DocumentRun& doc, const QString& levelText,
                           const QString& value, int emailPiece);

// After the level's tokens: blanks tidied in the level's text, the level's folder library
// connected, at least one name. False when that library cannot be connected, which ends the
// document.
bool FinishLevel(SharedState& state, DocumentRun& doc, int level);

}  // namespace amb
