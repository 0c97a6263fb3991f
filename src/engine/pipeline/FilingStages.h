#pragma once
// The folder stages of the program: each level's folder chain and folder profile updates, then for
// the rule the like documents and the filing into the deepest folder, on the folder operations
// given (the library's own unless a test passes others).
#include "engine/pipeline/FolderOperations.h"
#include "engine/pipeline/FolderStages.h"

namespace amb {

class FilingStages : public FolderStages {
 public:
  explicit FilingStages(FolderOperations& folders = LibraryFolderOperations()) : folders_(folders) {}

  StageEnd FolderLevel(SharedState& state, DocumentRun& doc, int level) override;
  void FileIntoFolder(SharedState& state, DocumentRun& doc) override;
  bool ProcessFolderItem(SharedState& state, int SID, const QString& SID_Library) override;
  bool MoveDoc(SharedState& state, int Parent, int Docnumber, const QString& Folder_Library,
               const QString& Document_Library, int RuleNumber) override;

 private:
  FolderOperations& folders_;
};

}  // namespace amb
