#pragma once
// The user's side of editing the criteria, security and e-mail templates: drops that ask or refuse,
// the people and groups lookups, the workspace group, the rights prompt and the parenthesis warning.
// Each returns the box's new text, or nothing when the box stays as it is.
#include <QString>
#include <optional>

namespace amb {

struct SharedState;
class LookupHandOff;

std::optional<QString> DropOnCriteria(SharedState& state, const QString& criteria, const QString& token);
std::optional<QString> DropOnSecurity(SharedState& state, const QString& security, const QString& token);
std::optional<QString> DropOnEmail(SharedState& state, const QString& email, const QString& token);

// People ("PEOPLE") or groups ("GROUPS") chosen in the lookup, appended with the rights placeholder.
QString SecurityWithLookup(LookupHandOff* lookup, const QString& security, const QString& table);
// The rule's workspace group after the groups lookup: the group chosen, or, when none was chosen,
// empty once the user agrees to remove the group there was.
QString ChooseWorkspaceGroup(SharedState& state, LookupHandOff* lookup, const QString& group);
// Asks for the rights of the first trustee still waiting for them. Cancel leaves the placeholder.
std::optional<QString> AskRights(SharedState& state, const QString& security);
// Warns when the criteria hold a parenthesis; true when it warned.
bool WarnParenthesis(SharedState& state, const QString& criteria);

}  // namespace amb
