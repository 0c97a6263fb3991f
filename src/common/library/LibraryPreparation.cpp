/*
 * Probes and repairs the connected library's tables through SqlRunner and keeps each answer as
 * text in a LibraryCacheEntry field. A later connect to the same library reads the field instead
 * of asking again, because an empty field means the question is still open. PrepareLibrary runs
 * its steps one after another, and each step sets a SharedState.Library flag or a window entry
 * from its answer. The other public functions are called on their own and follow the same cache
 * pattern, except that the unique-names check keeps its state in the program's settings.
 */
#include "common/library/LibraryPreparation.h"

#include <optional>

#include "common/Log.h"
#include "common/MessageBoxes.h"
#include "common/SettingsStore.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "common/library/DataDictionary.h"
#include "common/library/LibraryCache.h"
#include "common/library/LibraryFacts.h"
#include "common/library/SessionGuard.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"
#include "common/sql/TableProbes.h"

namespace amb {

namespace {

// The library user's Boolean property; nothing when it cannot be read.
std::optional<bool> UserFlag(SharedState& state, const QString& name) {
  // Each missing link (library object, property collection, property, value) gives nothing rather
  // than false, so callers can tell an unreadable flag from a false one.
  if (!IsSet(state.Session.LibraryObject)) return std::nullopt;
  const dm::DmUserPropertiesPtr properties = state.Session.LibraryObject->UserProperties();
  if (!IsSet(properties)) return std::nullopt;
  const dm::DmUserPropertyPtr property = properties->Item(name);
  if (!property) return std::nullopt;
  const QVariant value = property->Value();
  if (!value.isValid()) return std::nullopt;
  if (value.typeId() == QMetaType::Bool) return value.toBool();
  // A value that is not Bool is true only when its text reads as -1: "-1" gives true, while "1"
  // gives false.
  return Val(value.toString()) == -1;
}

// A yes/no fact asked once: the cached answer, or the count of `statement` stored as the answer.
bool CachedCount(SharedState& state, LibraryCacheEntry& entry, int field, const QString& statement) {
  // The statement runs only while the field is empty. Its count is stored as a flag, so 0 rows
  // caches false and any nonzero count caches true.
  if (entry[field].isEmpty()) entry[field] = FlagText(RunForNumber(state, statement) != 0);
  return Val(entry[field]) != 0;
}

void EnsureOpenSecurityRow(SharedState& state, LibraryCacheEntry& entry) {
  // Any stored value, even "0", means the row was settled earlier in this program run.
  if (!entry[cache::SecurityRights].isEmpty()) return;
  // A statement the library did not answer teaches nothing: the next connect asks again.
  const auto answered = [&state](const QString& statement) {
    const bool ok = RunSQL(state, statement) && !SqlFailed(state);
    ReleaseSqlResults(state);
    return ok;
  };
  RunSQL(state,
         QStringLiteral("SELECT ACCESSRIGHTS FROM [OWNER].SECURITY WHERE PERSONORGROUP = 0 AND THING = 0"));
  // A failed read ends the step with the field still empty. Rights 0 is answered by an INSERT of
  // 255, and 1 to 254 by an UPDATE to 255; 255 or more, or a negative value, is left as it is.
  const bool read = !SqlFailed(state);
  const double rights = SqlNumber(state);
  ReleaseSqlResults(state);
  if (!read) return;
  bool written = true;
  if (rights == 0)
    written = answered(QStringLiteral(
        "INSERT INTO [OWNER].SECURITY (PERSONORGROUP, ACCESSRIGHTS, THING) VALUES(0, 255, 0)"));
  else if (rights > 0 && rights < 255)
    written = answered(QStringLiteral(
        "UPDATE [OWNER].SECURITY SET ACCESSRIGHTS = 255 WHERE PERSONORGROUP = 0 AND THING = 0"));
  if (!written) return;
  // The field keeps the rights as read, not 255. The log line below uses that same value to say
  // what the row held.
  entry[cache::SecurityRights] = FormatWhole(rights);
  // Rights are raised without asking; the log always keeps a trace of it.
  if (rights >= 0 && rights < 255)
    LogWithDash(state,
                QStringLiteral("Warning: The SECURITY row for PERSONORGROUP 0 and THING 0 in library %1 "
                               "was set to ACCESSRIGHTS 255 (it held %2)")
                    .arg(ConnectedLibraryName(state),
                         rights == 0 ? QStringLiteral("no rights") : FormatWhole(rights)));
}

void EnsureReasonCode(SharedState& state, LibraryCacheEntry& entry) {
  if (entry[cache::SecReasonTable].isEmpty())
    entry[cache::SecReasonTable] = FlagText(CheckForTable(state, QStringLiteral("SEC_REASON")));
  // Without a SEC_REASON table the code-98 field is set to false, and nothing more is asked; the
  // table check itself is cached.
  if (Val(entry[cache::SecReasonTable]) == 0) {
    entry[cache::ReasonCode98] = FlagText(false);
    return;
  }
  if (!entry[cache::ReasonCode98].isEmpty()) return;
  // An existing code 98 row ends the step with true; a row is inserted only when the count is 0.
  if (RunForNumber(state, QStringLiteral("SELECT COUNT(*) FROM [OWNER].SEC_REASON WHERE CODE = 98")) != 0) {
    entry[cache::ReasonCode98] = FlagText(true);
    return;
  }
  const int key = NextSystemKey(state);
  if (key == 0) {
    // A row with SYSTEM_ID 0 would clash with the platform's own keys.
    LogWithDash(state, kKeyFailureText);
    // The field is cached as false, so no insert is tried again for this library in this program
    // run.
    entry[cache::ReasonCode98] = FlagText(false);
    return;
  }
  RunSQL(state, QStringLiteral(
                    "INSERT INTO [OWNER].SEC_REASON (CODE, DESCRIPTION, SYSTEM_ID) VALUES(98,'AMBRELLIS',%1)")
                    .arg(FormatWhole(key)));
  // True only when the insert reported affected rows; a missing SQL object counts as false.
  entry[cache::ReasonCode98] =
      FlagText(state.Session.SQLObject && state.Session.SQLObject->RowsAffected() != 0);
  ReleaseSqlResults(state);
}

void IdentifyWorkspaceStorage(SharedState& state, LibraryCacheEntry& entry) {
  // True when the library has the WORKSPACE_PROF profile form, cached like any other CachedCount
  // answer.
  state.Library.WorkspaceProfileForm = CachedCount(
      state, entry, cache::WorkspaceProfileForm,
      QStringLiteral(
          "SELECT COUNT(*) FROM [OWNER].FORMS WHERE FORM_NAME = 'WORKSPACE_PROF' AND FORM_TYPE = 'P'"));
  // Workspaces kept as profiles have no REGISTRY rows for these tools to work on.
  if (state.Ui) {
    state.Ui->SetMenuVisible(QStringLiteral("MNCleanupWorkspaces"), !state.Library.WorkspaceProfileForm);
    state.Ui->SetMenuVisible(QStringLiteral("MNRemoveDupWorkspaces"), !state.Library.WorkspaceProfileForm);
  }
}

// Whether FOLDER has the column, registered or not; the statement names the column without reading
// a row, so the answer costs the same in a library of any size.
bool FolderHasLastUpdate(SharedState& state) {
  RunSQL(state, QStringLiteral("SELECT LAST_UPDATE FROM [OWNER].FOLDER WHERE 1 = 0"));
  // Only the statement's success matters: if the column is absent, the statement fails.
  const bool has = !SqlFailed(state);
  ReleaseSqlResults(state);
  return has;
}

// Registers the column in the data dictionary and stamps the system's folders; false when no key
// could be had for the dictionary row.
bool RegisterLastUpdate(SharedState& state, const QString& library) {
  LogWithDash(
      state, QStringLiteral("Updating DOCSCOLUMN column LAST_UPDATE for FOLDER table in library ") + library);
  // Any earlier dictionary row for the column is deleted first, so the insert below does not add a
  // second one.
  RunAndRelease(
      state,
      QStringLiteral("DELETE FROM [OWNER].DOCSCOLUMN WHERE TBNAME = 'FOLDER' AND COLNAME = 'LAST_UPDATE'"));
  // The key is taken after the delete. Without a key the folders are not stamped either, and the
  // caller's loop ends.
  const int key = NextSystemKey(state);
  if (key == 0) {
    LogWithDash(state, kKeyFailureText);
    return false;
  }
  RunAndRelease(state, InsertDocsColumnStatement({QStringLiteral("FOLDER"), QStringLiteral("LAST_UPDATE"),
                                                  QStringLiteral("LAST_UPDATE"), 8, 0},
                                                 key, state.Library.OwnerName));
  // Only folders whose PATH begins with AMBRELLIS are stamped; other folders are left as they are.
  RunAndRelease(
      state,
      QStringLiteral("UPDATE [OWNER].FOLDER SET LAST_UPDATE = GETUTCDATE() WHERE PATH LIKE 'AMBRELLIS%'"));
  return true;
}

void EnsureFolderLastUpdate(SharedState& state, LibraryCacheEntry& entry, const QString& library) {
  if (entry[cache::FolderLastUpdate].isEmpty()) {
    // At most two passes. Pass 1 reads the registration and, when it is missing, adds and
    // registers the column. Pass 2 only reads again, so the field holds what the dictionary says
    // after the repair. Example: no row at first, then a successful add and register, so pass 2
    // counts 1 and caches true.
    for (int pass = 1; pass <= 2; ++pass) {
      entry[cache::FolderLastUpdate] = FlagText(
          RunForNumber(state, QStringLiteral("SELECT COUNT(*) FROM [OWNER].DOCSCOLUMN "
                                             "WHERE TBNAME = 'FOLDER' AND COLNAME = 'LAST_UPDATE'")) != 0);
      if (Val(entry[cache::FolderLastUpdate]) != 0 || pass == 2) break;
      LogWithDash(state, QStringLiteral("Adding LAST_UPDATE column to FOLDER table in library ") + library);
      // Oracle has no DATETIME type.
      RunSQL(state, QStringLiteral("ALTER TABLE [OWNER].FOLDER ADD LAST_UPDATE %1 NULL")
                        .arg(IsOracle(state) ? QStringLiteral("DATE") : QStringLiteral("DATETIME")));
      const bool added = state.Session.SQLObject && state.Session.SQLObject->RowsAffected() != 0;
      ReleaseSqlResults(state);
      // A column added by an earlier connect whose registration failed still needs its row.
      if (!added && !FolderHasLastUpdate(state)) break;
      // A failed registration leaves the false that pass 1 stored, so the column counts as
      // unregistered for this program run.
      if (!RegisterLastUpdate(state, library)) break;
    }
  }
  // Set on every connect from the field, whether it was cached or just filled.
  state.Library.FolderLastUpdate = Val(entry[cache::FolderLastUpdate]) != 0;
}

}  // namespace

void WarnAboutUniqueNames(SharedState& state, const QString& library) {
  const QString key = QStringLiteral("UniqueNameWarning");
  // The warned-state is kept in the program's settings under the library's name, not in the
  // library.
  const std::optional<bool> uniqueNames = UserFlag(state, QStringLiteral("DOCSParms.UniqueDocNames"));
  // An unreadable flag or a missing settings store changes nothing and leaves the stored value as
  // it was.
  if (!uniqueNames || !state.Settings) return;
  const double previous = Val(state.Settings->GetSetting(kProductName, library, key, QStringLiteral("0")));
  // Warns only on the change from off (stored 0, or never stored) to on. The flag is stored every
  // time, so switching it off and on again warns again.
  if (*uniqueNames && previous == 0) {
    const QString text =
        QStringLiteral(
            "Warning: The library setting Unique Document Names is enabled. This will require you to "
            "have unique folder names in order to use Ambrellis in library %1.")
            .arg(library);
    LogWithDash(state, text);
    // The log line is written regardless; the box appears only when DisplayErrors allows it.
    if (DisplayErrors(state))
      ShowMessage(state, text, BoxIcon::Exclamation, BoxButtons::Ok, QStringLiteral("WARNING!"));
  }
  state.Settings->SaveSetting(kProductName, library, key, FlagText(*uniqueNames));
}

void ShowQueueTriggerStatus(SharedState& state, LibraryCacheEntry& entry) {
  if (!state.Library.QueueTableExists) {
    // Without a queue table, ShowTriggerToggle is given -1.
    ShowTriggerToggle(state, -1);
    return;
  }
  // The first connect stores what CheckTriggerStatus returns and returns. Later connects pass the
  // stored status, clamped to int, to ShowTriggerToggle.
  if (entry[cache::TriggerStatus].isEmpty()) {
    entry[cache::TriggerStatus] = FormatWhole(CheckTriggerStatus(state, kQueueTrigger));
    return;
  }
  ShowTriggerToggle(state, ClampToInt(Val(entry[cache::TriggerStatus])));
}

void IdentifyEmailAddress(SharedState& state, LibraryCacheEntry& entry) {
  // The field holds kNoEmailAddress for a user with no address, so a cached empty answer differs
  // from a field never filled; here it turns back into empty text.
  if (!entry[cache::EmailAddress].isEmpty()) {
    state.Library.UserEmailAddress =
        entry[cache::EmailAddress] == kNoEmailAddress ? QString() : entry[cache::EmailAddress];
    return;
  }
  const QString user = ConnectedUserId(state);
  LogWithDash(state, QStringLiteral("Identifying email address (if any) for ") + user);
  RunSQL(
      state,
      QStringLiteral("SELECT EMAIL_ADDRESS FROM [OWNER].PEOPLE WHERE USER_ID = '%1'").arg(FixSQLText(user)));
  state.Library.UserEmailAddress = SqlValue(state);
  ReleaseSqlResults(state);
  // An empty result is cached as kNoEmailAddress, so the PEOPLE row is read once per library in a
  // program run.
  entry[cache::EmailAddress] =
      state.Library.UserEmailAddress.isEmpty() ? kNoEmailAddress : state.Library.UserEmailAddress;
}

void PrepareLibrary(SharedState& state, LibraryCacheEntry& entry, const QString& library) {
  // Each step reads and writes only its own cache fields. QueueTableExists, which the label at the
  // end reads, is not set in this function and must be set before it is called.
  EnsureOpenSecurityRow(state, entry);
  EnsureReasonCode(state, entry);
  // SecurityLinkColumns is true when the data dictionary registers SECURITY_LINK on PROFILE; the
  // count is cached like the other CachedCount answers.
  state.Library.SecurityLinkColumns = CachedCount(
      state, entry, cache::SecurityLink,
      QStringLiteral(
          "SELECT COUNT(*) FROM [OWNER].DOCSCOLUMN WHERE TBNAME = 'PROFILE' AND COLNAME = 'SECURITY_LINK'"));
  IdentifyWorkspaceStorage(state, entry);
  EnsureFolderLastUpdate(state, entry, library);
  if (state.Ui)
    state.Ui->SetText(QStringLiteral("LabelTrelStatus"),
                      state.Library.QueueTableExists ? QStringLiteral("Ambrellis Installed") : QString());
}

}  // namespace amb
