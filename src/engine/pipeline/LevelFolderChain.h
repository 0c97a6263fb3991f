#pragma once
// The folder chain of one template level: each of the level's folder names looked for under the
// parent folder, created when it is missing and the rule allows it (after the top-level question),
// or, when found under a parent, filed into that parent. The level ends with the folder of its last
// name in doc.LevelFolderNumber.
#include <QString>

#include "engine/pipeline/StageEnd.h"

namespace amb {

struct SharedState;
struct DocumentRun;
class FolderOperations;

StageEnd RunFolderChain(SharedState& state, DocumentRun& doc, int level, FolderOperations& folders);

// The library that holds a folder of this name: the rule's e-mail folder library for the rule's
// e-mail folder name, otherwise the level's folder library.
QString LevelItemLibraryFor(const SharedState& state, const DocumentRun& doc, const QString& folderName);

}  // namespace amb
