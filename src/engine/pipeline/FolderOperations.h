#pragma once
// The folder operations that the filing stages call: finding, creating and filing folders and
// documents, moving a document out of its other folders, and the queued folder-item rows. The
// program passes the library's own operations; tests pass doubles.
#include <QString>
#include <QVariant>

namespace amb {

struct SharedState;

class FolderOperations {
 public:
  virtual ~FolderOperations() = default;

  // The existing folder's number; 0 when there is none; -1 when the document is to be abandoned.
  virtual int CheckForFolder(SharedState& state, const QString& Folder_Name, const QString& ParseCharacters,
                             int Parent_Folder, int ThisRule, const QString& Item_Library,
                             const QString& Parent_Library) = 0;
  // The new folder's number (filed into `Parent` already); 0 on failure.
  virtual int CreateFolder(SharedState& state, const QString& Folder_Name, int Parent, const QString& DocForm,
                           int ThisRule, const QString& Parent_Library, const QVariant& SourceDocNo,
                           const QVariant& Item_Library, const QString& SearchText,
                           const QString& Rule_Folder_Library) = 0;
  // True when the item is in the folder afterwards.
  virtual bool AddFolderItem(SharedState& state, int Docnumber, int Parent, const QString& DocType,
                             int ThisRule, const QString& Folder_Library,
                             const QString& Document_Library) = 0;
  virtual bool MoveDoc(SharedState& state, int Parent, int Docnumber, const QString& Folder_Library,
                       const QString& Document_Library, int RuleNumber) = 0;
  virtual bool ProcessFolderItem(SharedState& state, int SID, const QString& SID_Library) = 0;
};

// The library's own operations.
FolderOperations& LibraryFolderOperations();

}  // namespace amb
