// The place's lock of a folder creation and the folders earlier creations left: removed when they were
// left before filing, finished when a top-level folder was left after its save.
#include <optional>
#include <vector>

#include "common/Log.h"
#include "common/SettingsStore.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryConnection.h"
#include "common/library/LibraryFacts.h"
#include "common/sql/FolderCreationLock.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"
#include "filing/FilingSteps.h"
#include "filing/FolderCreation.h"
#include "filing/FolderLookup.h"
#include "filing/HalfMadeFolder.h"
#include "filing/NewFolderProfile.h"
#include "platform/dm/EngineText.h"

namespace amb {

// The folder's place is held from the check for the folder until it is filed, so that a
// workstation that finds it missing makes it alone; false when another workstation holds it too
// long, and the document waits for a later pass.
bool FolderCreation::LockPlace() {
  lock_.emplace(state_, FolderPlace{parentLibrary_, parent_, folderLibrary_, name_});
  const FolderLockOutcome outcome = lock_->Take();
  lockHeld_ = outcome == FolderLockOutcome::Held;
  const bool mayWork = MayWorkUnderLock(outcome, [&] {
    LogWithDash(state_,
                QStringLiteral("Warning: %1 is still creating folder %2 under parent #%3 in library %4 "
                               "- the item waits for a later pass")
                    .arg(lock_->Holder(), InQuotes(name_), QString::number(parent_), parentLibrary_));
  });
  if (mayWork) return true;
  state_.Run.FilingDeferred = true;
  return false;
}

// A top-level folder of the name that another workstation made since the caller looked, or that
// an earlier creation left unfinished (then adopted, to be finished by this call).
int FolderCreation::TopLevelFolderMeanwhile() {
  bool unfinished = false;
  const int existing = TopLevelFolderNamed(state_, name_, rule_, folderLibrary_, parentLibrary_, &unfinished);
  adopted_ = existing != 0 && unfinished;
  if (existing != 0 && !adopted_)
    LogWithDash(state_, QStringLiteral("Folder #%1 DOES already exist as a top-level folder in library %2")
                            .arg(QString::number(existing), ConnectedLibraryName(state_)));
  return existing;
}

// The steps after the save, on a top-level folder an earlier creation saved and stopped short of
// finishing; read again under the place's lock, where no other workstation finishes it at once.
// The folder is kept on a failure: documents may be filed in it already.
void FolderCreation::FinishLeftFolder() {
  LogWithDash(state_, QStringLiteral("Finishing folder #%1 %2, which an earlier run left unfinished")
                          .arg(QString::number(result_), InQuotes(name_)));
  if (!AfterSave()) {
    WriteLog(state_, QStringLiteral("Error: Unable to finish folder #%1 %2")
                         .arg(QString::number(result_), InQuotes(name_)));
    result_ = 0;
    return;
  }
  FinishFolder();
}

// The folders of this name that a creation saved and stopped before filing: in no chain, holding
// nothing, not at the top, with their creation record, while no other place of the name is held
// (read in the same statement, so that a creation at work elsewhere keeps its folder). They go
// before another is made; false when one of them could not be read or removed, and the item waits.
// The folder profiles of the name left by a creation stopped before the folder's own save go too.
QString FolderCreation::LeftFoldersSql(const QString& columns) const {
  return QStringLiteral(
             "SELECT %1 FROM [OWNER].FOLDER F, [OWNER].PROFILE P "
             "WHERE F.DOCNUMBER IN %3 AND P.DOCNUMBER = F.DOCNUMBER AND UPPER(P.DOCNAME) = '%2' "
             "AND NOT EXISTS (SELECT 1 FROM [OWNER].FOLDER_ITEM I WHERE I.DOCNUMBER = F.DOCNUMBER OR I.PARENT = F.DOCNUMBER) "
             "AND NOT EXISTS (SELECT 1 FROM [OWNER].ROOT_OBJECT R WHERE R.DOCNUMBER = F.DOCNUMBER) AND NOT %4")
             .arg(columns, FixSQLText(dm::EngineUpper(name_)), FoldersWithCreationRecordSql(state_),
                  lock_->NameHeldElsewhereSql()) +
         QStringLiteral(" UNION ALL ") + LeftProfilesSql(columns);
}

// The folder profiles of this name that a creation saved and stopped before it saved the folder
// itself: without a FOLDER row no look for a folder finds them, top-level or not. With their
// creation record, while no other place of the name is held. Sought at every creation under the
// place's lock, not only where the lock was found left: a run gives back at its start the places
// its stopped predecessor left held, and a run stopped again before it made the folder leaves no
// sign of the profile but the profile itself.
QString FolderCreation::LeftProfilesSql(const QString& columns) const {
  return QStringLiteral(
             "SELECT %1 FROM [OWNER].PROFILE F "
             "WHERE F.DOCNUMBER IN %3 AND UPPER(F.DOCNAME) = '%2' AND UPPER(F.ITEM_TYPE) = 'F' "
             "AND NOT EXISTS (SELECT 1 FROM [OWNER].FOLDER D WHERE D.DOCNUMBER = F.DOCNUMBER) AND NOT %4")
      .arg(columns, FixSQLText(dm::EngineUpper(name_)), FoldersWithCreationRecordSql(state_),
           lock_->NameHeldElsewhereSql());
}

// `sql` reads the folders an earlier creation left (LeftFoldersSql, or LeftProfilesSql for a
// top-level folder, which no chain holds); they go. False when one could not be read or removed.
bool FolderCreation::RemoveLeftFolders(const QString& sql) {
  if (!ConnectFolderLibrary()) return false;
  bool removed = leftFolders_.has_value();
  if (!removed) {
    RunSQL(state_, sql);
    removed = !SqlFailed(state_);
    leftFolders_.emplace();
    for (int row = 0, rows = removed ? SqlRowCount(state_) : 0; row < rows; ++row) {
      leftFolders_->push_back(ValAsInt(SqlValue(state_)));
      if (!SqlNextRow(state_)) break;
    }
    ReleaseSqlResults(state_);
  }
  for (const int folder : *leftFolders_) {
    WriteLog(state_, QStringLiteral("Removing folder #%1 %2, which an earlier run left unfiled")
                         .arg(QString::number(folder), InQuotes(name_)));
    removed = RemoveFolderProfile(state_, folder, folderLibrary_) && removed;
  }
  if (!removed)
    WriteLog(state_, QStringLiteral("Error: Unable to remove the folders %1 an earlier run left unfiled")
                         .arg(InQuotes(name_)));
  return removed && ConnectLibrary(state_, parentLibrary_);
}

}  // namespace amb
