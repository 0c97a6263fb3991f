#include "filing/CreateFolder.h"

#include <QElapsedTimer>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

#include "common/Log.h"
#include "common/SettingsStore.h"
#include "common/SharedState.h"
#include "common/Skippable.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "common/library/LibraryConnection.h"
#include "common/library/LibraryFacts.h"
#include "common/library/SessionGuard.h"
#include "common/library/UserPropertyGrants.h"
#include "common/sql/FolderCreationLock.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"
#include "filing/AddFolderItem.h"
#include "filing/FilingSteps.h"
#include "filing/FolderLookup.h"
#include "filing/HalfMadeFolder.h"
#include "filing/ItemRights.h"
#include "filing/NewFolderProfile.h"
#include "platform/dm/EngineText.h"
#include "security/AddSecurity.h"
#include "security/AuditInformation.h"
#include "security/ClientViews.h"
#include "security/ItemTrustees.h"

namespace amb {

namespace {

class FolderCreation {
 public:
  FolderCreation(SharedState& state, const QString& name, int parent, const QString& docForm, int rule,
                 const QString& parentLibrary, const QString& sourceLibrary, int sourceNumber,
                 const QString& folderLibrary)
      : state_(state),
        name_(name),
        parent_(parent),
        docForm_(docForm),
        rule_(rule),
        parentLibrary_(parentLibrary),
        sourceLibrary_(sourceLibrary),
        sourceNumber_(sourceNumber),
        folderLibrary_(folderLibrary) {}

  int Run(const QVariant& sourceDocNo) {
    const FilingDay day(state_);
    entryLibrary_ = ConnectedLibraryName(state_);
    state_.Pipeline.MadeFolder = {};
    // The lookup that found no folder here has just found the parent to be a folder profile.
    using KnownFolder = SharedState::PipelineState::KnownFolder;
    parentConfirmed_ =
        std::exchange(state_.Pipeline.LookedUpLink, {}).Parent == KnownFolder{parentLibrary_, parent_};
    try {
      Stages(sourceDocNo);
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

 private:
  bool PublicTopLevel() const {
    return Val(RuleFieldText(state_, rule_, RuleCreatePublicFolders)) == 1 && parent_ == 0;
  }

  void Stages(const QVariant& sourceDocNo) {
    if (!MayCreate()) return;
    if (!ConnectLibrary(state_, parentLibrary_)) {
      WriteLog(state_, QStringLiteral("Error: Unable to connect to library ") + parentLibrary_);
      return;
    }
    name_ = CleanFolderName(name_);
    if (parent_ != 0 && !parentConfirmed_ && !ParentExists()) return;
    if (!LockPlace()) return;
    if (parent_ != 0) {
      const std::optional<int> existing = FolderUnderParent(lockHeld_);
      if (!existing) {
        WriteLog(state_, QStringLiteral("Error: Unable to look for folder %1 under parent folder #%2")
                             .arg(InQuotes(name_), QString::number(parent_)));
        return;
      }
      if (*existing != 0) {
        LogWithDash(state_, QStringLiteral("Folder #%1 DOES already exist under parent folder #%2")
                                .arg(QString::number(*existing), QString::number(parent_)));
        result_ = *existing;
        if (FileIntoParent()) FinishFolder();
        return;
      }
      if (lockHeld_ && !RemoveLeftFolders(LeftFoldersSql(QStringLiteral("F.DOCNUMBER")))) return;
    } else {
      if (lockHeld_ && !RemoveLeftFolders(LeftProfilesSql(QStringLiteral("F.DOCNUMBER")))) return;
      result_ = TopLevelFolderMeanwhile();
      if (result_ != 0) {
        if (adopted_) FinishLeftFolder();
        return;
      }
    }
    if (!ConnectLibrary(state_, folderLibrary_)) {
      WriteLog(state_, QStringLiteral("Error: Unable to connect to library ") + folderLibrary_);
      return;
    }
    ShowStatus(state_, QStringLiteral("Creating folder %1 in library %2")
                           .arg(InQuotes(name_), ConnectedLibraryName(state_)));
    WriteLog(state_, EqualsLine());
    LogWithDash(state_,
                QStringLiteral("Parent: %1| Parent_Library: %2| Form: %3| Rule: %4| Source_DocNo: %5| "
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
    if (result_ == 0) return;
    LogWithDash(state_, QStringLiteral("Identifying Folder information"));
    LogWithDash(state_, QStringLiteral("Folder #%1 assigned to folder %2 in library %3")
                            .arg(QString::number(result_), InQuotes(name_), folderLibrary_));
    if (!AfterSave()) {
      GiveUpNewFolder();
      return;
    }
    if (parent_ != 0 && !FileIntoParent()) return;
    FinishFolder();
  }

  // The folder's place is held from the check for the folder until it is filed, so that a
  // workstation that finds it missing makes it alone; false when another workstation holds it too
  // long, and the document waits for a later pass.
  bool LockPlace() {
    lock_.emplace(state_, FolderPlace{parentLibrary_, parent_, folderLibrary_, name_});
    const FolderLockOutcome outcome = lock_->Take();
    lockHeld_ = outcome == FolderLockOutcome::Held;
    if (outcome != FolderLockOutcome::Busy) return true;
    LogWithDash(state_,
                QStringLiteral("Warning: %1 is still creating folder %2 under parent #%3 in library %4 "
                               "- the item waits for a later pass")
                    .arg(lock_->Holder(), InQuotes(name_), QString::number(parent_), parentLibrary_));
    state_.Run.FilingDeferred = true;
    return false;
  }

  // A top-level folder of the name that another workstation made since the caller looked, or that
  // an earlier creation left unfinished (then adopted, to be finished by this call).
  int TopLevelFolderMeanwhile() {
    bool unfinished = false;
    const int existing =
        TopLevelFolderNamed(state_, name_, rule_, folderLibrary_, parentLibrary_, &unfinished);
    adopted_ = existing != 0 && unfinished;
    if (existing != 0 && !adopted_)
      LogWithDash(state_, QStringLiteral("Folder #%1 DOES already exist as a top-level folder in library %2")
                              .arg(QString::number(existing), ConnectedLibraryName(state_)));
    return existing;
  }

  // The steps after the save, on a top-level folder an earlier creation saved and stopped short of
  // finishing; read again under the place's lock, where no other workstation finishes it at once.
  // The folder is kept on a failure: documents may be filed in it already.
  void FinishLeftFolder() {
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
  QString LeftFoldersSql(const QString& columns) const {
    return QStringLiteral(
               "SELECT %1 FROM [OWNER].FOLDER F, [OWNER].PROFILE P "
               "WHERE F.DOCNUMBER IN %3 "
               "AND P.DOCNUMBER = F.DOCNUMBER AND UPPER(P.DOCNAME) = '%2' "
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
  QString LeftProfilesSql(const QString& columns) const {
    return QStringLiteral(
               "SELECT %1 FROM [OWNER].PROFILE F "
               "WHERE F.DOCNUMBER IN %3 "
               "AND UPPER(F.DOCNAME) = '%2' AND UPPER(F.ITEM_TYPE) = 'F' "
               "AND NOT EXISTS (SELECT 1 FROM [OWNER].FOLDER D WHERE D.DOCNUMBER = F.DOCNUMBER) "
               "AND NOT %4")
        .arg(columns, FixSQLText(dm::EngineUpper(name_)), FoldersWithCreationRecordSql(state_),
             lock_->NameHeldElsewhereSql());
  }

  // `sql` reads the folders an earlier creation left (LeftFoldersSql, or LeftProfilesSql for a
  // top-level folder, which no chain holds); they go. False when one could not be read or removed.
  bool RemoveLeftFolders(const QString& sql) {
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

  bool MayCreate() {
    const dm::DmLibraryPtr library = FindSessionLibrary(state_, folderLibrary_);
    if (!IsSet(library)) return true;
    const bool mayCreate = UserPropertyHeld(library, QStringLiteral("User.CreateFolder"));
    const bool mayManageRoot = UserPropertyHeld(library, QStringLiteral("User.ManageRootFolders"));
    if (mayCreate && (mayManageRoot || !PublicTopLevel())) return true;
    LogWithDash(state_, FolderRightsRefusalText(library->UserId(), library->Name()));
    return false;
  }

  bool ParentExists() {
    const QString library = ConnectedLibraryName(state_);
    LogWithDash(state_, QStringLiteral("Confirming that the parent folder #%1 exists in folder library %2")
                            .arg(QString::number(parent_), library));
    if (RunForNumber(
            state_, QStringLiteral(
                        "SELECT COUNT(*) FROM [OWNER].PROFILE WHERE DOCNUMBER = %1 "
                        "AND APPLICATION = (SELECT SYSTEM_ID FROM [OWNER].APPS WHERE APPLICATION = 'FOLDER')")
                        .arg(parent_)) != 0)
      return true;
    LogWithDash(state_, QStringLiteral(
                            "Error: Parent folder #%1 does not exist in folder library %2 - cannot continue "
                            "creating child folder %3")
                            .arg(QString::number(parent_), library, InQuotes(name_)));
    return false;
  }

  // The sub-folder of that name under the parent (names compared whole, in any case, by the link's
  // name and, for a name longer than a link keeps, by the folder's profile name); 0 when there is none, none
  // when it could not be read. The parent library is connected. `withLeftFolders`: under the place's lock,
  // with the parent in the folder's library, the folders an earlier creation left (see RemoveLeftFolders) are
  // read in the same statement.
  std::optional<int> FolderUnderParent(bool withLeftFolders = false) {
    LogWithDash(
        state_,
        QStringLiteral("Confirming that a folder named %1 does not already exist in parent #%2%3")
            .arg(InQuotes(name_), QString::number(parent_),
                 created_ ? QString() : QStringLiteral(" in library ") + ConnectedLibraryName(state_)));
    const bool both = withLeftFolders && SameLibrary(parentLibrary_, folderLibrary_);
    const QString links =
        SubFolderLinksSql(both ? QStringLiteral("1, FI.DOCNUMBER") : QStringLiteral("FI.DOCNUMBER"), parent_,
                          folderLibrary_, parentLibrary_) +
        SubFolderNameCondition(name_);
    RunSQL(state_, both ? links + QStringLiteral(" UNION ALL ") +
                              LeftFoldersSql(QStringLiteral("2, F.DOCNUMBER")) +
                              QStringLiteral(" ORDER BY 1, 2")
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

  // The steps between the save and the filing; false when the new folder is to be given up.
  bool AfterSave() {
    if (!ConnectLibrary(state_, parentLibrary_)) {
      WriteLog(
          state_,
          QStringLiteral("Error: unable to connect to library %1 - cannot continue").arg(parentLibrary_));
      return false;
    }
    // Under the place's lock the look made before the save stands: every creation here waits for
    // the lock, so no other folder of the name was filed meanwhile.
    if (parent_ != 0 && !lockHeld_) {
      const int other = FolderUnderParent().value_or(0);
      if (other != 0) {
        LogWithDash(state_, QStringLiteral(
                                "Warning: folder item #%1 with display name %2 already exists in parent #%3")
                                .arg(QString::number(other), InQuotes(name_), QString::number(parent_)));
        RemoveFolderProfile(state_, created_, folderLibrary_);
        created_ = 0;
        result_ = other;
      }
    }
    if (!ConnectFolderLibrary()) return false;
    StampFolder();
    const int form = FormNumber();
    if (parent_ == 0) {
      if (form != 0) {
        LogWithDash(state_, QStringLiteral("Setting form for folder #%1 to %2")
                                .arg(QString::number(result_), InQuotes(docForm_)));
        RunAndRelease(state_, QStringLiteral("UPDATE [OWNER].PROFILE SET FORM = %1 WHERE DOCNUMBER = %2")
                                  .arg(QString::number(form), QString::number(result_)));
      }
    } else if (!TakeParentColumns(form)) {
      return false;
    }
    const QString& securityTemplate = state_.Pipeline.RuleSecurityTemplate;
    if (!securityTemplate.isEmpty() && parent_ == 0 && result_ != 0 &&
        !AddSecurity(state_, result_, securityTemplate, rule_, QStringLiteral("F"), folderLibrary_)) {
      WriteLog(state_,
               QStringLiteral("Error: Unable to apply the rule's security to folder #%1 in library %2")
                   .arg(QString::number(result_), folderLibrary_));
      return false;
    }
    return true;
  }

  bool ConnectFolderLibrary() {
    if (ConnectLibrary(state_, folderLibrary_)) return true;
    WriteLog(state_,
             QStringLiteral("Error: unable to connect to library %1 - cannot continue").arg(folderLibrary_));
    return false;
  }

  // The folder marked as one of the system's own, and its root-object entry in order.
  void StampFolder() {
    RunAndRelease(
        state_, QStringLiteral("UPDATE [OWNER].FOLDER SET LAST_UPDATE = GETUTCDATE(), PATH = 'AMBRELLIS %1' "
                               "WHERE DOCNUMBER = %2")
                    .arg(FixSQLText(RuleFieldText(state_, rule_, RuleName)), QString::number(result_)));
    if (PublicTopLevel()) {
      LogWithDash(
          state_,
          QStringLiteral("Verifying Root_Object Display Name and Profile Document Name for Public Folder #%1")
              .arg(result_));
      RunAndRelease(state_, QStringLiteral("UPDATE [OWNER].PROFILE SET DOCNAME = '%1' WHERE DOCNUMBER = %2")
                                .arg(FixSQLText(name_), QString::number(result_)));
      RunAndRelease(state_,
                    QStringLiteral("UPDATE [OWNER].ROOT_OBJECT SET DISPLAYNAME = '%1' WHERE DOCNUMBER = %2")
                        .arg(DoubleApostrophes(DisplayNameOf(name_)), QString::number(result_)));
      return;
    }
    LogWithDash(
        state_,
        QStringLiteral("Removing Root_Object Information (if it exists) for Folder #%1").arg(result_));
    RunAndRelease(state_,
                  QStringLiteral("DELETE FROM [OWNER].ROOT_OBJECT WHERE DOCNUMBER = %1").arg(result_));
  }

  int FormNumber() {
    if (docForm_.isEmpty() || docForm_.contains(QLatin1String("*DEFAULT FORM*"))) return 0;
    return ValAsInt(
        RunForValue(state_, QStringLiteral("SELECT SYSTEM_ID FROM [OWNER].FORMS WHERE FORM_NAME = '%1'")
                                .arg(FixSQLText(docForm_))));
  }

  // A sub-folder takes its parent's storage type, path and retention, and its form when the rule
  // names none. A form of 0 is left as the profile was saved.
  bool TakeParentColumns(int form) {
    if (!ConnectLibrary(state_, parentLibrary_)) {
      WriteLog(
          state_,
          QStringLiteral("Error: unable to connect to library %1 - cannot continue").arg(parentLibrary_));
      return false;
    }
    LogWithDash(state_, QStringLiteral("Retrieving profile information from parent #%1").arg(parent_));
    const std::optional<int> read = RunForRowCount(
        state_,
        QStringLiteral("SELECT STORAGETYPE, PATH, RETENTION, FORM FROM [OWNER].PROFILE WHERE DOCNUMBER = %1")
            .arg(parent_));
    if (!read) {
      ReleaseSqlResults(state_);
      LogWithDash(
          state_,
          QStringLiteral("Error: Unable to read the profile of parent #%1 - cannot continue").arg(parent_));
      return false;
    }
    if (*read == 0) {
      ReleaseSqlResults(state_);
      LogWithDash(
          state_,
          QStringLiteral("Warning: Unable to retrieve profile information from parent #%1").arg(parent_));
      return true;
    }
    const QString storageType = Trim(SqlValue(state_, 1));
    const QString path = Trim(SqlValue(state_, 2));
    const int retention = ValAsInt(SqlValue(state_, 3));
    const int parentForm = ValAsInt(SqlValue(state_, 4));
    if (parentForm != 0 && form == 0) {
      LogWithDash(state_, QStringLiteral("Setting the form for this folder from its parent form"));
      form = parentForm;
    } else {
      LogWithDash(state_, QStringLiteral("Not setting the form for this folder from its parent form"));
    }
    ReleaseSqlResults(state_);
    if (!ConnectFolderLibrary()) return false;
    LogWithDash(
        state_,
        QStringLiteral("Setting Additional profile columns for folder #%1 %2 in library %3 from parent #%4 "
                       "in library %5")
            .arg(QString::number(result_), InQuotes(name_), folderLibrary_, QString::number(parent_),
                 parentLibrary_));
    const bool updated = RunSQL(
        state_,
        QStringLiteral("UPDATE [OWNER].PROFILE SET DOCNAME = '%1', %2FULLTEXT = 'Y', STORAGETYPE = '%3', "
                       "PATH = '%4', RETENTION = %5, EMAIL_SENT = NULL, EMAIL_RECEIVED = NULL "
                       "WHERE DOCNUMBER = %6")
            .arg(FixSQLText(name_), form != 0 ? QStringLiteral("FORM = %1, ").arg(form) : QString(),
                 FixSQLText(storageType), FixSQLText(path), QString::number(retention),
                 QString::number(result_)));
    const int changed = updated && state_.Session.SQLObject ? state_.Session.SQLObject->RowsAffected() : 0;
    ReleaseSqlResults(state_);
    if (changed != 0) return true;
    WriteLog(state_,
             QStringLiteral("Error: Unable to post profile information for folder ") + InQuotes(name_));
    return false;
  }

  bool FileIntoParent() {
    ShowStatus(
        state_,
        QStringLiteral("Processing AddFolderItem for folder #%1 in library %2 to folder #%3 in library %4")
            .arg(QString::number(result_), folderLibrary_, QString::number(parent_), parentLibrary_));
    WriteLog(state_, DashLine());
    const QElapsedTimer start = StartTiming();
    // The parent was found to be a folder profile on the way here (the filing still reads its
    // FOLDER row); the filing tells back whether it cleared the new folder's activity rows.
    using KnownFolder = SharedState::PipelineState::KnownFolder;
    state_.Pipeline.ConfirmedParent = KnownFolder{parentLibrary_, parent_};
    state_.Pipeline.ActivityCleared = {};
    const bool filed =
        AddFolderItem(state_, result_, parent_, QStringLiteral("F"), rule_, parentLibrary_, folderLibrary_);
    activityCleared_ = filed && state_.Pipeline.ActivityCleared == KnownFolder{folderLibrary_, result_};
    state_.Pipeline.ConfirmedParent = {};
    state_.Pipeline.ActivityCleared = {};
    state_.Run.FilingSeconds += RoundHalfEven(SecondsSince(start));
    const double read = state_.Ui ? Val(state_.Ui->Text(QStringLiteral("LabelRead"))) : 0;
    if (read != 0)
      SetTimerCaption(state_, FormatUpToTwoDecimals(state_.Run.FilingSeconds / read) +
                                  QStringLiteral(" seconds/document"));
    if (filed) return true;
    WriteLog(state_,
             QStringLiteral("Error: Unable to add folder item #%1 in library %2 to folder #%3 in library %4")
                 .arg(QString::number(result_), folderLibrary_, QString::number(parent_), parentLibrary_));
    // A new folder filed only in part (its security, say) would be found again on the next try and
    // never be finished: it goes, and the next try makes it whole.
    if (created_ != 0) GiveUpNewFolder();
    result_ = 0;
    return false;
  }

  // A folder this call made and cannot complete is deleted, so that a retry does not find it
  // half-made and does not leave another one beside it.
  void GiveUpNewFolder() {
    if (created_ != 0) {
      WriteLog(state_, QStringLiteral("Removing the incomplete folder #%1 %2")
                           .arg(QString::number(created_), InQuotes(name_)));
      RemoveFolderProfile(state_, created_, folderLibrary_);
    }
    created_ = 0;
    result_ = 0;
  }

  // Default trustees, the counters and the clean-up of the platform's records.
  void FinishFolder() {
    const int failedBefore = state_.Run.FailedStatements;
    if (ConnectLibrary(state_, folderLibrary_)) {
      RefreshClientViews(state_);
      DefaultTrustees();
    }
    if (!ConnectFolderLibrary()) return;
    if (created_ != 0) {
      ++state_.Run.AddedFoldersCount;
      ++state_.Run.LibraryAddedFoldersCount;
      if (state_.Ui)
        state_.Ui->SetText(QStringLiteral("LabelAddedFolders"),
                           QString::number(state_.Run.AddedFoldersCount));
    }
    // A folder left unfinished may have its record of another day; until it goes, a later run
    // finishes the folder again, so it stays while the default trustees are not all written.
    if (adopted_) {
      LogWithDash(state_, QStringLiteral("Clearing the creation record left on folder #%1").arg(result_));
      if (state_.Run.FailedStatements != failedBefore || !ClearCreationRecords(state_, result_)) {
        WriteLog(state_,
                 QStringLiteral("Error: Unable to clear the creation record of folder #%1").arg(result_));
        result_ = 0;
        return;
      }
    }
    // Nothing adds the folder anywhere between its filing's clearing and this one.
    if (!activityCleared_) {
      LogWithDash(state_, QStringLiteral("Clearing Activitylog entries for folder #%1 generated by %2")
                              .arg(QString::number(result_), kProductName));
      ClearOwnAddRecords(state_, result_);
    }
    if (!state_.Pipeline.RuleSecurityTemplate.isEmpty() && state_.Library.SecuringTableExists) {
      LogWithDash(state_, QStringLiteral("Clearing TrelWall entry for folder #%1").arg(result_));
      RunAndRelease(state_, QStringLiteral("DELETE FROM [OWNER].NEEDS_SECURING WHERE SID = %1").arg(result_));
    }
    RefreshClientViews(state_);
  }

  // A folder still without security gets the default trustees, when it is one of the system's own
  // folders: one this call made, or one an earlier attempt made and stamped.
  void DefaultTrustees() {
    const std::optional<int> read = RunForRowCount(
        state_,
        QStringLiteral(
            "SELECT P.DEFAULT_RIGHTS, P.SYSTEM_ID, P.AUTHOR, P.TYPIST, F.PATH FROM [OWNER].PROFILE P, "
            "[OWNER].FOLDER F WHERE F.DOCNUMBER = P.DOCNUMBER AND P.DOCNUMBER = %1")
            .arg(result_));
    if (!read) {
      // The failed read keeps the document queued; the next attempt finds the folder and its security.
      ReleaseSqlResults(state_);
      LogWithDash(state_,
                  QStringLiteral("Error: Unable to read the security of folder #%1 - its default trustees "
                                 "wait for a later attempt")
                      .arg(result_));
      return;
    }
    const bool found = *read > 0;
    const int rights = ValAsInt(SqlValue(state_, 1));
    const int thing = ValAsInt(SqlValue(state_, 2));
    const int author = ValAsInt(SqlValue(state_, 3));
    const int typist = ValAsInt(SqlValue(state_, 4));
    const bool ours =
        created_ != 0 || Trim(SqlValue(state_, 5)).toUpper().startsWith(QLatin1String("AMBRELLIS "));
    ReleaseSqlResults(state_);
    // A creation that stopped part-way here left some of these rows, with its security switched on
    // or not; without a rule's template nothing but this step writes them. The place's lock keeps
    // this call the only one writing them.
    const bool redone = adopted_ && state_.Pipeline.RuleSecurityTemplate.isEmpty();
    if (!found || (rights != 0 && !redone) || !ours) return;
    if (adopted_)
      RunAndRelease(state_, QStringLiteral("DELETE FROM [OWNER].SECURITY WHERE THING = %1").arg(thing));
    // Another station may remove the folder (a clear) at any moment now: each row is written only
    // while the folder's profile stands, read in the row's own statement.
    RunAndRelease(state_, QStringLiteral("INSERT INTO [OWNER].SECURITY (PERSONORGROUP, ACCESSRIGHTS, THING) "
                                         "SELECT SYSTEM_ID, UNIV_ACCESS, %1 FROM [OWNER].GROUPS "
                                         "WHERE (SYSTEM_ID = 1 OR UNIV_ACCESS >= 191)")
                                  .arg(thing) +
                              WhileItemStands(thing));
    GivePersonFullRights(thing, typist, QStringLiteral("0, %1").arg(typist));
    if (typist != author) GivePersonFullRights(thing, author, QString::number(author));
    RunAndRelease(state_,
                  QStringLiteral("INSERT INTO [OWNER].SECURITY (PERSONORGROUP, ACCESSRIGHTS, THING) ") +
                      EveryoneRowSql(thing, 127));
    AddAuditInformation(state_, AuditItemSecurity, kAuditAdded, 0, 127, result_, QString());
    bool failed = false;
    const int switchedOn =
        RunChange(state_,
                  QStringLiteral("UPDATE [OWNER].PROFILE SET DEFAULT_RIGHTS = 1%1 WHERE DOCNUMBER = %2")
                      .arg(state_.Library.SecurityLinkColumns
                               ? QStringLiteral(", SECURITY_LINK = SYSTEM_ID, SEC_REASON_LINK = 98")
                               : QString(),
                           QString::number(result_)),
                  &failed);
    // The folder went while its rows were written: a removal that took the folder's rows before
    // these came leaves them to this step.
    if (!failed && switchedOn == 0) RemoveTrusteesOfRemovedItem(state_, thing);
  }

  void GivePersonFullRights(int thing, int person, const QString& replaced) {
    AddAuditInformation(state_, AuditItemSecurity, kAuditRemoved, person, 0, result_, QString());
    RunAndRelease(state_,
                  QStringLiteral("DELETE FROM [OWNER].SECURITY WHERE THING = %1 AND PERSONORGROUP IN (%2)")
                      .arg(QString::number(thing), replaced));
    RunAndRelease(state_,
                  QStringLiteral("INSERT INTO [OWNER].SECURITY (PERSONORGROUP, ACCESSRIGHTS, THING) "
                                 "SELECT SYSTEM_ID, 191, %1 FROM [OWNER].PEOPLE WHERE SYSTEM_ID IN (%2)")
                          .arg(QString::number(thing), QString::number(person)) +
                      WhileItemStands(thing));
    AddAuditInformation(state_, AuditItemSecurity, kAuditAdded, person, 191, result_, QString());
  }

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

}  // namespace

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
