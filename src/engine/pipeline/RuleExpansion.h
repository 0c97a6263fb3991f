#pragma once
// One matched rule from its head to its last level: the rule's values, the folder library, the
// template's items, and each level's library, values, workspace users and folder names handed to the
// folder stages.
#include "engine/pipeline/StageEnd.h"

namespace amb {

struct SharedState;
struct DocumentRun;
class FolderStages;

// The pipeline's tables of one document emptied, as at the start of every document.
void StartDocumentTables(SharedState& state);

// Reads the rule in hand (doc.Rule) into doc: its security template, form, workspace levels (0 when
// the document is older than the rule's workspace age), e-mail template and options.
void ReadRuleValues(SharedState& state, DocumentRun& doc);

// Folder library, template and the levels; each level goes to `next` (nothing when null).
StageEnd ExpandRule(SharedState& state, DocumentRun& doc, FolderStages* next);

}  // namespace amb
