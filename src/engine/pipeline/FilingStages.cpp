/*
 * Folder stages that really build and file. Each level runs the folder chain through folders_ and,
 * when the chain ends with Next, updates that folder's profile. Filing first queues the like
 * documents, then files them together with the document. Folder items and moves are passed to
 * folders_.
 */
#include "engine/pipeline/FilingStages.h"

#include "engine/pipeline/DocumentFiling.h"
#include "engine/pipeline/FolderProfileUpdates.h"
#include "engine/pipeline/LevelFolderChain.h"
#include "engine/pipeline/LikeDocuments.h"

namespace amb {

StageEnd FilingStages::FolderLevel(SharedState& state, DocumentRun& doc, int level) {
  const StageEnd end = RunFolderChain(state, doc, level, folders_);
  // Any end other than Next is returned unchanged, and the profile update is skipped.
  if (end != StageEnd::Next) return end;
  UpdateFolderProfile(state, doc, level);
  return StageEnd::Next;
}

void FilingStages::FileIntoFolder(SharedState& state, DocumentRun& doc) {
  // The claimed like documents are collected first and handed to FileDocuments as one list.
  const std::vector<int> filing = QueueLikeDocuments(state, doc);
  FileDocuments(state, doc, filing, folders_);
}

bool FilingStages::ProcessFolderItem(SharedState& state, int SID, const QString& SID_Library) {
  return folders_.ProcessFolderItem(state, SID, SID_Library);
}

bool FilingStages::MoveDoc(SharedState& state, int Parent, int Docnumber, const QString& Folder_Library,
                           const QString& Document_Library, int RuleNumber) {
  return folders_.MoveDoc(state, Parent, Docnumber, Folder_Library, Document_Library, RuleNumber);
}

}  // namespace amb
