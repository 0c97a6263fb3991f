#pragma once
// Retroactive filing: when a rule's deepest folder holds nothing yet, the other documents of the
// library with the same profile values as those the rule read for this document are queued, and a
// retroactive rule claims their waiting rows for this workstation, so that they are filed into the
// same folder together with the document.
#include <vector>

namespace amb {

struct SharedState;
struct DocumentRun;

// The documents to file into the deepest folder: the document itself first, then every claimed
// document once, in the order read back.
std::vector<int> QueueLikeDocuments(SharedState& state, DocumentRun& doc);

}  // namespace amb
