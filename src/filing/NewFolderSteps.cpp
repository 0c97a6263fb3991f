// The steps of a folder creation after the save: the folder stamped and given its parent's columns or
// its form, filed into its parent, finished with its default trustees and clean-up, or given up.
#include <QElapsedTimer>
#include <optional>

#include "common/Log.h"
#include "common/SettingsStore.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "common/library/LibraryConnection.h"
#include "common/library/LibraryFacts.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"
#include "filing/AddFolderItem.h"
#include "filing/FilingSteps.h"
#include "filing/FolderCreation.h"
#include "filing/FolderLookup.h"
#include "filing/HalfMadeFolder.h"
#include "filing/ItemRights.h"
#include "filing/NewFolderProfile.h"
#include "security/AddSecurity.h"
#include "security/AuditInformation.h"
#include "security/ClientViews.h"
#include "security/ItemTrustees.h"

namespace amb {

// The steps between the save and the filing; false when the new folder is to be given up.
bool FolderCreation::AfterSave() {
  if (!ConnectOrStop(parentLibrary_)) return false;
  // Under the place's lock the look made before the save stands: every creation here waits for
  // the lock, so no other folder of the name was filed meanwhile.
  if (parent_ != 0 && !lockHeld_) {
    const int other = FolderUnderParent().value_or(0);
    if (other != 0) {
      LogWithDash(state_,
                  QStringLiteral("Warning: folder item #%1 with display name %2 already exists in parent #%3")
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
    WriteLog(state_, QStringLiteral("Error: Unable to apply the rule's security to folder #%1 in library %2")
                         .arg(QString::number(result_), folderLibrary_));
    return false;
  }
  return true;
}

// The folder marked as one of the system's own, and its root-object entry in order.
void FolderCreation::StampFolder() {
  RunAndRelease(state_,
                QStringLiteral("UPDATE [OWNER].FOLDER SET LAST_UPDATE = GETUTCDATE(), PATH = 'AMBRELLIS %1' "
                               "WHERE DOCNUMBER = %2")
                    .arg(FixSQLText(RuleFieldText(state_, rule_, RuleName)), QString::number(result_)));
  if (PublicTopLevel()) {
    LogWithDash(
        state_,
        QStringLiteral("Verifying Root_Object Display Name and Profile Document Name for Public Folder #%1")
            .arg(result_));
    RunAndRelease(state_, QStringLiteral("UPDATE [OWNER].PROFILE SET DOCNAME = '%1' WHERE DOCNUMBER = %2")
                              .arg(FixSQLText(name_), QString::number(result_)));
    RunAndRelease(
        state_,
        QStringLiteral("UPDATE [OWNER].ROOT_OBJECT SET DISPLAYNAME = '%1' WHERE DOCNUMBER = %2")
            .arg(DoubleApostrophes(DisplayNameOf(name_, ColumnUnitsOf(state_))), QString::number(result_)));
    return;
  }
  LogWithDash(state_,
              QStringLiteral("Removing Root_Object Information (if it exists) for Folder #%1").arg(result_));
  RunAndRelease(state_, QStringLiteral("DELETE FROM [OWNER].ROOT_OBJECT WHERE DOCNUMBER = %1").arg(result_));
}

int FolderCreation::FormNumber() {
  if (docForm_.isEmpty() || docForm_.contains(QLatin1String("*DEFAULT FORM*"))) return 0;
  return ValAsInt(
      RunForValue(state_, QStringLiteral("SELECT SYSTEM_ID FROM [OWNER].FORMS WHERE FORM_NAME = '%1'")
                              .arg(FixSQLText(docForm_))));
}

// A sub-folder takes its parent's storage type, path and retention, and its form when the rule
// names none. A form of 0 is left as the profile was saved.
bool FolderCreation::TakeParentColumns(int form) {
  if (!ConnectOrStop(parentLibrary_)) return false;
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
      QStringLiteral("UPDATE [OWNER].PROFILE "
                     "SET DOCNAME = '%1', %2"
                     "FULLTEXT = 'Y', STORAGETYPE = '%3', PATH = '%4', RETENTION = %5, EMAIL_SENT = NULL, "
                     "EMAIL_RECEIVED = NULL "
                     "WHERE DOCNUMBER = %6")
          .arg(FixSQLText(name_), form != 0 ? QStringLiteral("FORM = %1, ").arg(form) : QString(),
               FixSQLText(storageType), FixSQLText(path), QString::number(retention),
               QString::number(result_)));
  const int changed = updated && state_.Session.SQLObject ? state_.Session.SQLObject->RowsAffected() : 0;
  ReleaseSqlResults(state_);
  if (changed != 0) return true;
  WriteLog(state_, QStringLiteral("Error: Unable to post profile information for folder ") + InQuotes(name_));
  return false;
}

bool FolderCreation::FileIntoParent() {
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
  AddStageSeconds(state_.Run.FilingSeconds, start);
  // Unlike the pipeline's filing, the average is set while the timer window is hidden too.
  const double read = state_.Ui ? Val(state_.Ui->Text(QStringLiteral("LabelRead"))) : 0;
  if (read != 0)
    SetTimerCaption(
        state_, FormatUpToTwoDecimals(state_.Run.FilingSeconds / read) + QStringLiteral(" seconds/document"));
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
void FolderCreation::GiveUpNewFolder() {
  if (created_ != 0) {
    WriteLog(state_, QStringLiteral("Removing the incomplete folder #%1 %2")
                         .arg(QString::number(created_), InQuotes(name_)));
    RemoveFolderProfile(state_, created_, folderLibrary_);
  }
  created_ = 0;
  result_ = 0;
}

// Default trustees, the counters and the clean-up of the platform's records.
void FolderCreation::FinishFolder() {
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
      state_.Ui->SetText(QStringLiteral("LabelAddedFolders"), QString::number(state_.Run.AddedFoldersCount));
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
void FolderCreation::DefaultTrustees() {
  const std::optional<int> read = RunForRowCount(
      state_, QStringLiteral("SELECT P.DEFAULT_RIGHTS, P.SYSTEM_ID, P.AUTHOR, P.TYPIST, F.PATH "
                             "FROM [OWNER].PROFILE P, [OWNER].FOLDER F "
                             "WHERE F.DOCNUMBER = P.DOCNUMBER AND P.DOCNUMBER = %1")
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
  RunAndRelease(state_, QStringLiteral("INSERT INTO [OWNER].SECURITY (PERSONORGROUP, ACCESSRIGHTS, THING) ") +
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

void FolderCreation::GivePersonFullRights(int thing, int person, const QString& replaced) {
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

}  // namespace amb
