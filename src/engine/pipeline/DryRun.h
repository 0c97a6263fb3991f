#pragma once
// The expansion of a document's matched rules without folders or filing: for each rule the levels
// it would file under, each with its library, folder names and the workspace users linked so far.
#include <QString>
#include <QStringList>
#include <vector>

#include "engine/pipeline/StageEnd.h"

namespace amb {

struct SharedState;

struct ExpandedLevel {
  QString Library;
  QStringList FolderNames;
  QStringList WorkspaceUsers;  // user ids of the author workspace level's list
};

struct ExpandedRule {
  int Rule = 0;
  QString Name;
  StageEnd End = StageEnd::Next;  // LeaveRule: an empty level stopped the rule
  std::vector<ExpandedLevel> Levels;
};

struct DocumentExpansion {
  std::vector<ExpandedRule> Rules;  // in the order the rules matched
};

// Matches the document's rules and expands each; the connected library at the call is connected
// again at the end. Search-library marks are set as a run would set them.
DocumentExpansion ExpandDocument(SharedState& state, int Docnumber, const QString& Document_Library);

}  // namespace amb
