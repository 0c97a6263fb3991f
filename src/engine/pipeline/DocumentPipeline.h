#pragma once
// Files one queued document: checks its profile, shows it in the results list, matches the rules
// of its library and runs each matched rule's stages, from the folder library to the filing.
#include "engine/runloop/RunLoopServices.h"

namespace amb {

class FolderStages;

class DocumentPipeline : public RunLoopServices {
 public:
  // `next` finds and creates the folders and files the documents; without it a document's rules are
  // expanded and the document stays queued, not filed.
  explicit DocumentPipeline(FolderStages* next = nullptr) : next_(next) {}

  bool ProcessDocument(SharedState& state, int Docnumber, int Parent, const QString& Document_Library,
                       const QVariant& Folder_Library) override;
  bool ProcessFolderItem(SharedState& state, int SID, const QString& SID_Library) override;
  bool MoveDoc(SharedState& state, int Parent, int Docnumber, const QString& Folder_Library,
               const QString& Document_Library, int RuleNumber) override;

 private:
  FolderStages* next_;
};

}  // namespace amb
