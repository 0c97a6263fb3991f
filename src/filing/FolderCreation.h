#pragma once
// One folder creation (CreateFolder): the look for the folder under its place's lock, the save, the
// steps after it, the filing into the parent and the finish; split over CreateFolder.cpp,
// LeftFolders.cpp (the place's lock and what earlier creations left) and NewFolderSteps.cpp.

#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

#include "common/sql/FolderCreationLock.h"

namespace amb {

struct SharedState;

class FolderCreation {
 public:
  FolderCreation(SharedState& state, const QString& name, int parent, const QString& docForm, int rule,
                 const QString& parentLibrary, const QString& sourceLibrary, int sourceNumber,
                 const QString& folderLibrary);

  // The folder's number (made or found), 0 on failure after its reason is logged.
  int Run(const QVariant& sourceDocNo);

 private:
  // CreateFolder.cpp: the steps in their order, and the checks before the save.
  void FindOrCreate(const QVariant& sourceDocNo);
  bool SubFolderStillToMake();
  bool TopLevelFolderStillToMake();
  bool SaveFolder(const QVariant& sourceDocNo);
  bool PublicTopLevel() const;
  bool MayCreate();
  bool ParentExists();
  std::optional<int> FolderUnderParent(bool withLeftFolders = false);
  bool ConnectToCreate(const QString& library);
  bool ConnectOrStop(const QString& library);
  bool ConnectFolderLibrary();

  // LeftFolders.cpp: the place's lock, and the folders earlier creations left.
  bool LockPlace();
  int TopLevelFolderMeanwhile();
  void FinishLeftFolder();
  QString LeftFoldersSql(const QString& columns) const;
  QString LeftProfilesSql(const QString& columns) const;
  bool RemoveLeftFolders(const QString& sql);

  // NewFolderSteps.cpp: the steps after the save, the filing and the finish.
  bool AfterSave();
  void StampFolder();
  int FormNumber();
  bool TakeParentColumns(int form);
  bool FileIntoParent();
  void GiveUpNewFolder();
  void FinishFolder();
  void DefaultTrustees();
  void GivePersonFullRights(int thing, int person, const QString& replaced);

  SharedState& state_;
  QString name_;
  const int parent_;
  const QString docForm_;
  const int rule_;
  const QString parentLibrary_;
  const QString sourceLibrary_;
  const int sourceNumber_;
  const QString folderLibrary_;
  QString entryLibrary_;
  int result_ = 0;
  int created_ = 0;  // the number of the folder this call made, while it stands
  std::optional<FolderCreationLock> lock_;
  bool lockHeld_ = false;
  std::optional<std::vector<int>> leftFolders_;  // read with the look under the place's lock
  bool parentConfirmed_ = false;                 // the lookup just before found the parent to be a folder
  bool activityCleared_ = false;  // the folder's filing into its parent cleared its activity rows
  bool adopted_ = false;          // the folder is one an earlier creation left unfinished
};

}  // namespace amb
