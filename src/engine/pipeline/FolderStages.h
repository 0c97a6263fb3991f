#pragma once
// What the pipeline hands an expanded rule to: the folder chain with the folder profile updates and
// the workspace step for each level, then the like documents and the filing for the rule; and the
// run's other filing entries. Folder creation and filing provide them; without them the pipeline
// expands a document's rules and leaves it queued.
#include <QString>

#include "engine/pipeline/StageEnd.h"

namespace amb {

struct SharedState;
struct DocumentRun;

class FolderStages {
 public:
  virtual ~FolderStages() = default;

  // The folders named doc.LevelFolderNames, found or created under doc.ParentFolderNumber in
  // doc.Folder_Library; sets doc.LevelFolderNumber and doc.LevelItemLibrary. `level` counts from 1.
  virtual StageEnd FolderLevel(SharedState& state, DocumentRun& doc, int level) = 0;

  // The level's folder, and quick searches, into the workspaces of the users concerned, after
  // FolderLevel found the folder.
  virtual StageEnd WorkspaceLevel(SharedState& state, DocumentRun& doc, int level);

  // Like documents queued and claimed, and the document filed into the deepest folder
  // (doc.ParentFolderNumber, 0 when there is none); sets doc.DocumentMoved and doc.ErrorSeen.
  virtual void FileIntoFolder(SharedState& state, DocumentRun& doc) = 0;

  // A queued folder-item row; true when the row is finished.
  virtual bool ProcessFolderItem(SharedState& state, int SID, const QString& SID_Library) = 0;

  // The document taken out of the system's other folders of the folder library, leaving Parent.
  virtual bool MoveDoc(SharedState& state, int Parent, int Docnumber, const QString& Folder_Library,
                       const QString& Document_Library, int RuleNumber) = 0;
};

}  // namespace amb
