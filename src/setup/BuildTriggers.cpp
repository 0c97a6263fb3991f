#include "setup/BuildTriggers.h"

#include <exception>
#include <optional>

#include "common/CancelFlag.h"
#include "common/Log.h"
#include "common/MessageBoxes.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "common/library/LibraryFacts.h"
#include "common/sql/OwnTables.h"
#include "common/sql/SqlRunner.h"
#include "common/sql/TableProbes.h"
#include "platform/dm/DmSqlObject.h"
#include "setup/LibraryCommand.h"
#include "setup/QueueTableColumns.h"
#include "setup/QueueTableUpgrade.h"
#include "setup/SystemTables.h"
#include "setup/TriggerProbe.h"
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

// The optional columns the triggers write, as the table really has them (in the order the
// dictionary query gave them: by name).
QStringList OptionalTriggerColumns(const QStringList& tableColumns) {
  QStringList columns;
  for (const char* name : {"LOCK_TIME", "MACHINE_NAME", "TABLE_NAME"})
    if (tableColumns.contains(QLatin1String(name))) columns << QLatin1String(name);
  return columns;
}

class TriggerBuild {
 public:
  TriggerBuild(SharedState& state, const QString& library)
      : state_(state), library_(library), oracle_(IsOracle(state)) {}

  bool Run() {
    ShowStatusWithDash(state_,
                       QStringLiteral("Preparing to build or re-build the triggers in library ") + library_);
    if (QueueMadeByAnother()) return false;
    const bool upgraded = AddFolderColumns(state_);
    if (!CheckForTable(state_, QStringLiteral("NEEDS_FOLDERING"))) {
      ShowMessage(
          state_,
          QStringLiteral("NEEDS_FOLDERING table does not appear to exist in library %1 - cannot continue")
              .arg(library_),
          BoxIcon::Exclamation);
      return false;
    }
    SayTriggersMadeByAnother();
    if (profileTaken_) return false;
    TriggerInputs inputs;
    if (!ReadInputs(inputs)) return false;

    // Each trigger text replaces the one in place in a single statement: no document or item saved
    // while the triggers are re-built goes unqueued.
    ShowStatusWithDash(state_, QStringLiteral("Creating new Profile trigger in ") + library_);
    const int profileError =
        RunForErrorNumber(state_, ProfileTriggerText(state_.Library.DatabaseEngine, inputs));
    if (!ProfileTriggerWorks(profileError)) return false;

    return BuildFolderItemTrigger(inputs, upgraded);
  }

 private:
  // A queue table of the name that another made is never altered nor written by a trigger: said, and
  // the build ends there.
  bool QueueMadeByAnother() {
    QStringList columns;
    const OwnTableShape queue = SystemTableShape(TableKind::Queue);
    if (ProbeTableMaker(state_, queue, &columns) != TableMaker::Other) return false;
    const QString text =
        OtherTableText(library_, queue.Name, columns, QStringLiteral("no trigger is built to write into it"),
                       QStringLiteral("no trigger queues a saved document or folder item"));
    LogWithDash(state_, text);
    ShowMessage(state_, text, BoxIcon::Exclamation);
    return true;
  }

  // A trigger of the name on a table of another's is never dropped nor replaced: each is said, in one
  // box, and the build of that trigger ends there.
  void SayTriggersMadeByAnother() {
    QStringList names;
    QStringList texts;
    for (const QString& trigger : {kProfileTrigger, kFolderItemTrigger}) {
      QString table;
      if (ProbeTriggerMaker(state_, trigger, &table) != TableMaker::Other) continue;
      names << trigger;
      texts << OtherTriggerText(library_, trigger, table,
                                QStringLiteral("Ambrellis builds none of its own in its place"),
                                QueueTriggerWithoutIt(trigger));
      LogWithDash(state_, texts.back());
    }
    profileTaken_ = names.contains(kProfileTrigger);
    folderItemTaken_ = names.contains(kFolderItemTrigger);
    if (!texts.isEmpty()) ShowMessage(state_, texts.join(QStringLiteral("\r\n\r\n")), BoxIcon::Exclamation);
  }

  // The answer and the library's facts the trigger texts are made of; false where one is missing, the
  // triggers in place kept.
  bool ReadInputs(TriggerInputs& inputs) {
    inputs.InsertAndUpdate =
        ShowMessage(
            state_,
            QStringLiteral("Do you want to have Ambrellis process documents whenever the profile is "
                           "modified? If you respond 'No', then Ambrellis will only examine and process a "
                           "document when it is first created."),
            BoxIcon::Question, BoxButtons::YesNo) == BoxAnswer::Yes;
    // Closed by a stop, the question chose nothing: the triggers in place stay.
    if (StopRequested(state_)) return false;

    ShowStatusWithDash(state_,
                       QStringLiteral("Identifying Folder application system_id in library ") + library_);
    // A lookup that failed would build a trigger that queues folders: the triggers in place stay.
    const std::optional<int> folderApplication = RunForCount(
        state_, QStringLiteral("SELECT SYSTEM_ID FROM [OWNER].APPS WHERE APPLICATION = 'FOLDER'"));
    if (!folderApplication) {
      WriteLog(state_,
               QStringLiteral("Error: Unable to identify the Folder application in library ") + library_);
      return false;
    }
    inputs.FolderApplicationId = *folderApplication;

    ShowStatusWithDash(state_,
                       QStringLiteral("Identifying new needs_foldering columns in library ") + library_);
    const std::optional<QStringList> tableColumns = QueueTableColumns(state_);
    if (!tableColumns) {
      // Triggers built on a guess could name a column the table lacks; the ones in place stay.
      WriteLog(state_,
               QStringLiteral("Error: Unable to read the columns of NEEDS_FOLDERING in library ") + library_);
      return false;
    }
    inputs.Fragments = BuildColumnFragments(OptionalTriggerColumns(*tableColumns));
    inputs.BuildDateText = state_.Program.BuildDateText;
    inputs.ClientVariant = IsClientVariant(state_.Program.ClientName, library_);
    inputs.Created = state_.Now();
    return true;
  }

  bool BuildFolderItemTrigger(const TriggerInputs& inputs, bool upgraded) {
    if (folderItemTaken_) return false;
    // A queue whose columns are not all in place and registered is not ready: the folder-item
    // trigger waits for a build that can finish the table.
    if (!upgraded) {
      DropFolderItemTrigger();
      WriteLog(state_, QStringLiteral("Error: FOLDER_ITEM Trigger was NOT created in ") + library_);
      return false;
    }
    if (inputs.Fragments.ExtraColumns.isEmpty()) {
      DropFolderItemTrigger();
      ShowStatusWithDash(
          state_, QStringLiteral("Cannot create FOLDER_ITEM trigger in %1 - TABLE_NAME column does not exist "
                                 "in NEEDS_FODLERING table")
                      .arg(library_));
      return false;
    }
    ShowStatusWithDash(state_, QStringLiteral("Creating new FOLDER_ITEM trigger in ") + library_);
    const int folderItemError =
        RunForErrorNumber(state_, FolderItemTriggerText(state_.Library.DatabaseEngine, inputs));
    return FolderItemTriggerWorks(folderItemError);
  }

  void DropFolderItemTrigger() {
    ShowStatusWithDash(state_, QStringLiteral("Dropping any existing FOLDER_ITEM trigger in ") + library_);
    RunForErrorNumber(state_, DropTriggerStatement(kFolderItemTrigger, state_.Library.DatabaseEngine));
  }

  // Oracle keeps a trigger that did not compile, invalid, and every save it fires on fails: such a
  // trigger is dropped again. A replace refused for another reason (a deadlock, a lost connection)
  // leaves the trigger that was there, still queueing: it stays. SQL Server keeps the definition in
  // place when its replacement is refused. Either way the one asked for is not in place: a trigger
  // counts only when its create was accepted and the catalogue has it.
  bool Accepted(int error, const QString& trigger) {
    if (!oracle_) return error == 0;
    if (error == 0 && ProbeTrigger(state_, trigger) == TriggerState::Enabled) return true;
    if (TriggerReportedInvalid(state_, trigger))
      RunForErrorNumber(state_, DropTriggerStatement(trigger, state_.Library.DatabaseEngine));
    return false;
  }

  bool ProfileTriggerWorks(int error) {
    const bool found = Accepted(error, kProfileTrigger) && (oracle_ || Found(ProfileTriggerCheckStatement()));
    if (found) {
      WriteLog(state_,
               oracle_ ? QStringLiteral("Profile Trigger created successfully in ") + library_
                       : QStringLiteral("PROFILE_NEEDS_FOLDERING trigger successfully created in library ") +
                             library_);
      if (!oracle_) WriteLog(state_, DashLine());
      return true;
    }
    if (oracle_) WriteLog(state_, QStringLiteral("Error: Profile Trigger was NOT created in ") + library_);
    const QString text =
        QStringLiteral("Error: Unable to create trigger on the PROFILE table in library ") + library_;
    WriteLog(state_, text);
    WriteLog(state_, DashLine());
    ShowMessage(state_, text, BoxIcon::Exclamation);
    return false;
  }

  bool FolderItemTriggerWorks(int error) {
    if (!oracle_)
      ShowStatusWithDash(state_, QStringLiteral("Verifying FOLDER_ITEM trigger was created in ") + library_);
    const bool found = Accepted(error, kFolderItemTrigger) &&
                       (oracle_ || Found(FolderItemTriggerCheckStatement(state_.Library.OwnerName)));
    WriteLog(state_, (found ? QStringLiteral("FOLDER_ITEM Trigger created successfully in ")
                            : QStringLiteral("Error: FOLDER_ITEM Trigger was NOT created in ")) +
                         library_);
    if (!oracle_) WriteLog(state_, EqualsLine());
    return found;
  }

  bool Found(const QString& check) {
    RunSQL(state_, check);
    const bool found = !SqlFailed(state_) && SqlNumber(state_) != 0;
    ReleaseSqlResults(state_);
    return found;
  }

  SharedState& state_;
  QString library_;
  bool oracle_;
  bool profileTaken_ = false;
  bool folderItemTaken_ = false;
};
}  // namespace

bool BuildTriggers(SharedState& state) {
  if (state.Library.DatabaseEngine == dm::kVendorNone) {
    // Nothing was remembered yet, so the status line is left empty.
    if (state.Ui) state.Ui->SetStatusText(QString());
    return false;
  }
  const QString statusBefore = state.Ui ? state.Ui->StatusText() : QString();
  const QString library = ConnectedLibraryName(state);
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
