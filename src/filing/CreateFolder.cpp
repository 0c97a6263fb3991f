#include "filing/CreateFolder.h"

#include <exception>
#include <optional>
#include <utility>
#include <vector>

#include "common/Log.h"
#include "common/SettingsStore.h"
#include "common/SharedState.h"
#include "common/Skippable.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryConnection.h"
#include "common/library/LibraryFacts.h"
#include "common/library/SessionGuard.h"
#include "common/library/UserPropertyGrants.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"
#include "filing/FilingSteps.h"
#include "filing/FolderCreation.h"
#include "filing/FolderLookup.h"
#include "filing/ItemRights.h"
#include "filing/NewFolderProfile.h"

namespace amb {

FolderCreation::FolderCreation(SharedState& state, const QString& name, int parent, const QString& docForm,
                               int rule, const QString& parentLibrary, const QString& sourceLibrary,
                               int sourceNumber, const QString& folderLibrary)
    : state_(state),
      name_(name),
      parent_(parent),
      docForm_(docForm),
      rule_(rule),
      parentLibrary_(parentLibrary),
      sourceLibrary_(sourceLibrary),
      sourceNumber_(sourceNumber),
      folderLibrary_(folderLibrary) {}

int FolderCreation::Run(const QVariant& sourceDocNo) {
  const FilingDay day(state_);
  entryLibrary_ = ConnectedLibraryName(state_);
  state_.Pipeline.MadeFolder = {};
  // The lookup that found no folder here has just found the parent to be a folder profile.
  using KnownFolder = SharedState::PipelineState::KnownFolder;
  parentConfirmed_ =
      std::exchange(state_.Pipeline.LookedUpLink, {}).Parent == KnownFolder{parentLibrary_, parent_};
  try {
    FindOrCreate(sourceDocNo);
  } catch (const std::exception& e) {
    LogError(state_, 0, QStringLiteral("CreateFolder"), QString::fromUtf8(e.what()));
    WriteLog(state_, QStringLiteral("Error: Unable to create folder ") + InQuotes(name_));
    result_ = 0;
  }
  WriteLog(state_, DashLine());
  Skippable([&] {
    if (lock_) lock_->Release();
  });
  Skippable([&] {
    if (!entryLibrary_.isEmpty()) ConnectLibrary(state_, entryLibrary_);
  });
  if (created_ != 0 && result_ == created_) state_.Pipeline.MadeFolder = {folderLibrary_, created_};
  return result_;
}

bool FolderCreation::PublicTopLevel() const {
  return Val(RuleFieldText(state_, rule_, RuleCreatePublicFolders)) == 1 && parent_ == 0;
}

// The folder found or made, in the order of the checks: the rights, the parent, the place's lock,
// the folder of the name already there (filed and finished when it is a sub-folder), the save and
// the steps after it.
void FolderCreation::FindOrCreate(const QVariant& sourceDocNo) {
  if (!MayCreate() || !ConnectToCreate(parentLibrary_)) return;
  name_ = CleanFolderName(name_, ColumnUnitsOf(state_));
  if (parent_ != 0 && !parentConfirmed_ && !ParentExists()) return;
  if (!LockPlace()) return;
  if (parent_ != 0 ? !SubFolderStillToMake() : !TopLevelFolderStillToMake()) return;
  if (!SaveFolder(sourceDocNo)) return;
  if (!AfterSave()) {
    GiveUpNewFolder();
    return;
  }
  if (parent_ != 0 && !FileIntoParent()) return;
  FinishFolder();
}

// True when no sub-folder of the name is under the parent (and the folders earlier creations left
// there are gone); a sub-folder found is filed and finished in its stead.
bool FolderCreation::SubFolderStillToMake() {
  const std::optional<int> existing = FolderUnderParent(lockHeld_);
  if (!existing) {
    WriteLog(state_, QStringLiteral("Error: Unable to look for folder %1 under parent folder #%2")
                         .arg(InQuotes(name_), QString::number(parent_)));
    return false;
  }
  if (*existing != 0) {
    LogWithDash(state_, QStringLiteral("Folder #%1 DOES already exist under parent folder #%2")
                            .arg(QString::number(*existing), QString::number(parent_)));
    result_ = *existing;
    if (FileIntoParent()) FinishFolder();
    return false;
  }
  return !lockHeld_ || RemoveLeftFolders(LeftFoldersSql(QStringLiteral("F.DOCNUMBER")));
}

// True when no top-level folder of the name stands (the profiles earlier creations left are gone);
// one an earlier creation left unfinished is finished in its stead.
bool FolderCreation::TopLevelFolderStillToMake() {
  if (lockHeld_ && !RemoveLeftFolders(LeftProfilesSql(QStringLiteral("F.DOCNUMBER")))) return false;
  result_ = TopLevelFolderMeanwhile();
  if (result_ == 0) return true;
  if (adopted_) FinishLeftFolder();
  return false;
}

// The folder's profile saved in the folder library; false when it was not.
bool FolderCreation::SaveFolder(const QVariant& sourceDocNo) {
  if (!ConnectToCreate(folderLibrary_)) return false;
  ShowStatus(
      state_,
      QStringLiteral("Creating folder %1 in library %2").arg(InQuotes(name_), ConnectedLibraryName(state_)));
  WriteLog(state_, EqualsLine());
  LogWithDash(state_, QStringLiteral("Parent: %1| Parent_Library: %2| Form: %3| Rule: %4| Source_DocNo: %5| "
                                     "Source_Item_Library: %6")
                          .arg(QString::number(parent_), parentLibrary_, docForm_, QString::number(rule_),
                               sourceDocNo.toString(), sourceLibrary_));
  NewFolderRequest request{name_, parent_, PublicTopLevel(), sourceNumber_, sourceLibrary_, parentLibrary_};
  if (sourceNumber_ == 0) {
    request.SourceNumber = parent_;
    request.SourceLibrary = parentLibrary_;
  }
  result_ = SaveNewFolder(state_, request);
  created_ = result_;
  if (result_ == 0) return false;
  LogWithDash(state_, QStringLiteral("Identifying Folder information"));
  LogWithDash(state_, QStringLiteral("Folder #%1 assigned to folder %2 in library %3")
                          .arg(QString::number(result_), InQuotes(name_), folderLibrary_));
  return true;
}

bool FolderCreation::MayCreate() {
  const dm::DmLibraryPtr library = FindSessionLibrary(state_, folderLibrary_);
  if (!IsSet(library)) return true;
  const bool mayCreate = UserPropertyHeld(library, QStringLiteral("User.CreateFolder"));
  const bool mayManageRoot = UserPropertyHeld(library, QStringLiteral("User.ManageRootFolders"));
  if (mayCreate && (mayManageRoot || !PublicTopLevel())) return true;
  LogWithDash(state_, FolderRightsRefusalText(library->UserId(), library->Name()));
  return false;
}

bool FolderCreation::ParentExists() {
  const QString library = ConnectedLibraryName(state_);
  LogWithDash(state_, QStringLiteral("Confirming that the parent folder #%1 exists in folder library %2")
                          .arg(QString::number(parent_), library));
  if (RunForNumber(state_,
                   QStringLiteral(
                       "SELECT COUNT(*) FROM [OWNER].PROFILE "
                       "WHERE DOCNUMBER = %1 "
                       "AND APPLICATION = (SELECT SYSTEM_ID FROM [OWNER].APPS WHERE APPLICATION = 'FOLDER')")
                       .arg(parent_)) != 0)
    return true;
  LogWithDash(state_,
              QStringLiteral("Error: Parent folder #%1 does not exist in folder library %2 - cannot continue "
                             "creating child folder %3")
                  .arg(QString::number(parent_), library, InQuotes(name_)));
  return false;
}

// The sub-folder of that name under the parent (names compared whole, in any case, by the link's
// name and, for a name longer than a link keeps, by the folder's profile name); 0 when there is none, none
// when it could not be read. The parent library is connected. `withLeftFolders`: under the place's lock,
// with the parent in the folder's library, the folders an earlier creation left (see RemoveLeftFolders) are
// read in the same statement.
std::optional<int> FolderCreation::FolderUnderParent(bool withLeftFolders) {
  LogWithDash(state_,
              QStringLiteral("Confirming that a folder named %1 does not already exist in parent #%2%3")
                  .arg(InQuotes(name_), QString::number(parent_),
                       created_ ? QString() : QStringLiteral(" in library ") + ConnectedLibraryName(state_)));
  const bool both = withLeftFolders && SameLibrary(parentLibrary_, folderLibrary_);
  const QString links =
      SubFolderLinksSql(both ? QStringLiteral("1, FI.DOCNUMBER") : QStringLiteral("FI.DOCNUMBER"), parent_,
                        folderLibrary_, parentLibrary_) +
      SubFolderNameCondition(name_, ColumnUnitsOf(state_));
  RunSQL(state_, both
                     ? links + QStringLiteral(" UNION ALL ") +
                           LeftFoldersSql(QStringLiteral("2, F.DOCNUMBER")) + QStringLiteral(" ORDER BY 1, 2")
                     : links + QStringLiteral(" ORDER BY FI.DOCNUMBER ASC"));
  if (SqlFailed(state_) || !state_.Session.SQLObject) {
    ReleaseSqlResults(state_);
    return std::nullopt;
  }
  std::vector<int> linked;
  if (both) leftFolders_.emplace();
  for (int row = 0, rows = state_.Session.SQLObject->RowCount(); row < rows; ++row) {
    const int number = ValAsInt(SqlValue(state_, both ? 2 : 1));
    if (both && ValAsInt(SqlValue(state_, 1)) == 2)
      leftFolders_->push_back(number);
    else
      linked.push_back(number);
    if (!SqlNextRow(state_)) break;
  }
  ReleaseSqlResults(state_);
  const auto named = SubFoldersNamedWhole(state_, linked, name_, folderLibrary_);
  if (!named) return std::nullopt;
  return named->empty() ? 0 : named->front();
}

// A library connected for the look or the save; its failure ends the creation before anything is made.
bool FolderCreation::ConnectToCreate(const QString& library) {
  if (ConnectLibrary(state_, library)) return true;
  WriteLog(state_, QStringLiteral("Error: Unable to connect to library ") + library);
  return false;
}

// A library connected for the steps after the save; its failure gives up what is left to do.
bool FolderCreation::ConnectOrStop(const QString& library) {
  if (ConnectLibrary(state_, library)) return true;
  WriteLog(state_, QStringLiteral("Error: unable to connect to library %1 - cannot continue").arg(library));
  return false;
}

bool FolderCreation::ConnectFolderLibrary() {
  return ConnectOrStop(folderLibrary_);
}

int CreateFolder(SharedState& state, const QString& Folder_Name, int Parent, const QString& DocForm,
                 int ThisRule, const QString& Parent_Library, const QVariant& SourceDocNo,
                 const QVariant& Item_Library, const QString& SearchText,
                 const QString& Rule_Folder_Library) {
  Q_UNUSED(SearchText);
  if (!LibraryCommandMayStart(state, QStringLiteral("CreateFolder"))) return 0;
  if (Trim(Folder_Name).isEmpty()) {
    LogWithDash(state, QStringLiteral("Folder Name is not specified"));
    return 0;
  }
  const QString itemLibrary = Item_Library.toString();
  const QString parentLibrary =
      Parent_Library.isEmpty() && !itemLibrary.isEmpty() ? itemLibrary : Parent_Library;
  const QString folderLibrary = !Rule_Folder_Library.isEmpty() ? Rule_Folder_Library
                                : !itemLibrary.isEmpty()       ? itemLibrary
                                                               : parentLibrary;
  const int sourceNumber = ValAsInt(SourceDocNo.toString());
  return FolderCreation(state, Folder_Name, Parent, DocForm, ThisRule, parentLibrary, itemLibrary,
                        sourceNumber, folderLibrary)
      .Run(SourceDocNo);
}

}  // namespace amb
