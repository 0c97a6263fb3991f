#pragma once
// Filing a rule's documents into its deepest folder: the claimed like documents from the last read
// back to the first, then the document itself, each with the rule's profile form; the document
// itself is then taken out of its other folders when the rule moves it, and every claimed row is
// disposed of at once. A cancel stops after the document in hand and lets the claimed rows wait
// again.
#include <vector>

namespace amb {

struct SharedState;
struct DocumentRun;
class FolderOperations;

void FileDocuments(SharedState& state, DocumentRun& doc, const std::vector<int>& filing,
                   FolderOperations& folders);

}  // namespace amb
