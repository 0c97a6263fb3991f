#include "setup/BuildTriggers.h"

#include <exception>

#include "common/Log.h"
#include "common/MessageBoxes.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "common/sql/SqlRewrites.h"
#include "common/sql/SqlRunner.h"
#include "common/sql/TableProbes.h"
#include "setup/QueueTableUpgrade.h"
#include "setup/TriggerTexts.h"

namespace amb {

namespace {

// Runs a statement and gives the SQL object's error number for it.
int RunForErrorNumber(SharedState& state, const QString& statement) {
  RunSQL(state, statement);
  const int error = state.Session.SQLObject ? state.Session.SQLObject->ErrorNumber() : 0;
  ReleaseSqlResults(state);
  return error;
}

QStringList RegisteredQueueColumns(SharedState& state) {
  QStringList columns;
  RunSQL(state, QStringLiteral("SELECT COLNAME FROM [OWNER].DOCSCOLUMN WHERE TBNAME = 'NEEDS_FOLDERING' AND "
                               "COLNAME IN ('TABLE_NAME', 'MACHINE_NAME', 'LOCK_TIME') ORDER BY COLNAME"));
  if (state.Session.SQLObject && state.Session.SQLObject->RowCount() > 0) {
    do {
      columns << SqlValue(state);
    } while (SqlNextRow(state));
  }
  ReleaseSqlResults(state);
  return columns;
}

class TriggerBuild {
 public:
  TriggerBuild(SharedState& state, const QString& library)
      : state_(state), library_(library), oracle_(IsOracleEngine(state.Library.DatabaseEngine)) {}

  bool Run() {
    ShowStatusWithDash(state_,
                       QStringLiteral("Preparing to build or re-build the triggers in library ") + library_);
    const bool upgraded = AddFolderColumns(state_);
    if (!CheckForTable(state_, QStringLiteral("NEEDS_FOLDERING"))) {
      ShowMessage(
          state_,
          QStringLiteral("NEEDS_FOLDERING table does not appear to exist in library %1 - cannot continue")
              .arg(library_),
          BoxIcon::Exclamation);
      return false;
    }
    TriggerInputs inputs;
    inputs.InsertAndUpdate =
        ShowMessage(
            state_,
            QStringLiteral("Do you want to have Ambrellis process documents whenever the profile is "
                           "modified? If you respond 'No', then Ambrellis will only examine and process a "
                           "document when it is first created."),
            BoxIcon::Question, BoxButtons::YesNo) == BoxAnswer::Yes;

    ShowStatusWithDash(state_,
                       QStringLiteral("Identifying Folder application system_id in library ") + library_);
    inputs.FolderApplicationId = ClampToInt(RunForNumber(
        state_, QStringLiteral("SELECT SYSTEM_ID FROM [OWNER].APPS WHERE APPLICATION = 'FOLDER'")));

    ShowStatusWithDash(state_,
                       QStringLiteral("Identifying new needs_foldering columns in library ") + library_);
    inputs.Fragments = BuildColumnFragments(RegisteredQueueColumns(state_));
    inputs.BuildDateText = state_.Program.BuildDateText;
    inputs.ClientVariant = IsClientVariant(state_.Program.ClientName, library_);
    inputs.Created = state_.Now();

    ShowStatusWithDash(state_, QStringLiteral("Dropping any existing Profile trigger in ") + library_);
    RunForErrorNumber(state_, DropTriggerStatement(kProfileTrigger, state_.Library.DatabaseEngine));
    ShowStatusWithDash(state_, QStringLiteral("Creating new Profile trigger in ") + library_);
    const int profileError =
        RunForErrorNumber(state_, ProfileTriggerText(state_.Library.DatabaseEngine, inputs));
    bool result = false;
    if (oracle_) {
      result = profileError == 0;
      WriteLog(state_, (result ? QStringLiteral("Profile Trigger created successfully in ")
                               : QStringLiteral("Error: Profile Trigger was NOT created in ")) +
                           library_);
    } else if (!ProfileTriggerFound()) {
      return false;
    }

    ShowStatusWithDash(state_, QStringLiteral("Dropping any existing FOLDER_ITEM trigger in ") + library_);
    RunForErrorNumber(state_, DropTriggerStatement(kFolderItemTrigger, state_.Library.DatabaseEngine));
    if (!upgraded) return result;
    if (inputs.Fragments.ExtraColumns.isEmpty()) {
      ShowStatusWithDash(
          state_, QStringLiteral("Cannot create FOLDER_ITEM trigger in %1 - TABLE_NAME column does not exist "
                                 "in NEEDS_FODLERING table")
                      .arg(library_));
      return result;
    }
    ShowStatusWithDash(state_, QStringLiteral("Creating new FOLDER_ITEM trigger in ") + library_);
    const int folderItemError =
        RunForErrorNumber(state_, FolderItemTriggerText(state_.Library.DatabaseEngine, inputs));
    return oracle_ ? OracleFolderItemCreated(folderItemError) : FolderItemTriggerFound();
  }

 private:
  bool ProfileTriggerFound() {
    RunSQL(state_, ProfileTriggerCheckStatement());
    const bool found = SqlNumber(state_) != 0;
    if (found) {
      WriteLog(state_,
               QStringLiteral("PROFILE_NEEDS_FOLDERING trigger successfully created in library ") + library_);
      WriteLog(state_, DashLine());
    } else {
      const QString text =
          QStringLiteral("Error: Unable to create trigger on the PROFILE table in library ") + library_;
      WriteLog(state_, text);
      WriteLog(state_, DashLine());
      ShowMessage(state_, text, BoxIcon::Exclamation);
    }
    ReleaseSqlResults(state_);
    return found;
  }

  bool OracleFolderItemCreated(int error) {
    WriteLog(state_, (error == 0 ? QStringLiteral("FOLDER_ITEM Trigger created successfully in ")
                                 : QStringLiteral("Error: FOLDER_ITEM Trigger was NOT created in ")) +
                         library_);
    return error == 0;
  }

  bool FolderItemTriggerFound() {
    ShowStatusWithDash(state_, QStringLiteral("Verifying FOLDER_ITEM trigger was created in ") + library_);
    RunSQL(state_, FolderItemTriggerCheckStatement(state_.Library.OwnerName));
    const bool found = SqlNumber(state_) != 0;
    WriteLog(state_, (found ? QStringLiteral("FOLDER_ITEM Trigger created successfully in ")
                            : QStringLiteral("Error: FOLDER_ITEM Trigger was NOT created in ")) +
                         library_);
    ReleaseSqlResults(state_);
    WriteLog(state_, EqualsLine());
    return found;
  }

  SharedState& state_;
  QString library_;
  bool oracle_;
};

}  // namespace

bool BuildTriggers(SharedState& state) {
  if (state.Library.DatabaseEngine == 0) {
    // Nothing was remembered yet, so the status line is left empty.
    if (state.Ui) state.Ui->SetStatusText(QString());
    return false;
  }
  const QString statusBefore = state.Ui ? state.Ui->StatusText() : QString();
  const QString library = state.Session.LibraryObject ? state.Session.LibraryObject->Name() : QString();
  bool result = false;
  try {
    result = TriggerBuild(state, library).Run();
  } catch (const std::exception& e) {
    LogError(state, 0, QStringLiteral("BuildTriggers"), QString::fromLocal8Bit(e.what()));
    result = false;
  } catch (...) {
    LogError(state, 0, QStringLiteral("BuildTriggers"), QString());
    result = false;
  }
  if (state.Ui) state.Ui->SetStatusText(statusBefore);
  return result;
}

}  // namespace amb
