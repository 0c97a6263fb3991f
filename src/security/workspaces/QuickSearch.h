#pragma once
// Quick searches: a saved search per set of the document's values, found again by its criteria and
// shared with every user it is made for.
#include <QString>

namespace amb {

struct SharedState;

// Makes sure a quick search exists in `library` whose criteria are the columns of the user's search
// form for which the document's template read a value, and that the user has rights on it. Its
// SYSTEM_ID, 0 when there is none; its name is left in LastQuickSearchName.
int CreateQuickSearch(SharedState& state, const QString& QuickSearchName, const QString& QuickSearchLibrary,
                      const QString& QuickSearchCriteria, const QString& QuickSearchUserID, int RuleNumber);

}  // namespace amb
