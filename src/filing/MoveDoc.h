#pragma once
// Moving a document: once it lies in a folder under a rule that moves it (or a user put it into one
// of the system's folders), its other links that carry the move mark (HAS_PROPS 'X') are deleted by
// SQL, each folder that lost one keeps its item order, and a folder in another library is sorted
// again. One client's configuration first gives the document the folder's document type and matter.
#include <QString>

namespace amb {

struct SharedState;

// True when the document's other marked links were worked through (also when there were none).
// False when the session guard fails, no library is connected, `Parent` or `Docnumber` is 0, a
// library does not connect, a link could not be removed for a failed statement, or on an unexpected
// error. A folder whose items another workstation is changing keeps its link, and the document
// waits for a later pass (FilingDeferred). `RuleNumber` above 0 keeps the links that the
// rule's RULE_ADDREMOTEITEMS / RULE_ADDLOCALITEMS leave alone. The library connected on entry is
// connected again on return.
bool MoveDoc(SharedState& state, int Parent, int Docnumber, const QString& Folder_Library,
             const QString& Document_Library, int RuleNumber);

}  // namespace amb
