/*
 * Queues the documents picked in the DM document picker into NEEDS_FOLDERING for the connected
 * library. The click handler checks the library object and then runs AddQueryDocuments inside a
 * LibraryCommand. AddQueryDocuments picks a library and shows the picker, and Sort splits the
 * picked profiles into numbers to take, numbers outside the library and folders. The library
 * object is then checked again, and Insert feeds the taken numbers to set-based INSERT ... SELECT
 * statements. Report builds the closing message from the Picks tallies and the count of rows
 * added.
 */
#include "setup/QueryDocuments.h"

#include <algorithm>

#include "common/Log.h"
#include "common/MessageBoxes.h"
#include "common/SharedState.h"
#include "common/StatusLine.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryConnection.h"
#include "common/library/LibraryFacts.h"
#include "common/library/SessionGuard.h"
#include "common/sql/SqlRunner.h"
#include "setup/LibraryCommand.h"
#include "setup/QueueInsert.h"

namespace amb {

namespace {

// The tally of one pick: the document numbers to queue, each held once, and the counts of picks
// passed over.
struct Picks {
  std::vector<int> Taken;
  int NotInLibrary = 0;
  int Folders = 0;
};

void Sort(SharedState& state, const dm::DmProfileListPtr& list, const QString& library, Picks& picks) {
  SetStatusCaption(state, QStringLiteral("Processing documents"));
  MonitorHeartbeat(state);
  const int count = list ? list->Count() : 0;
  // The profile list is read one-based, from 1 to Count().
  for (int i = 1; i <= count; ++i) {
    dm::DmProfilePtr profile = list->Item(i);
    if (!profile) continue;
    const int number = profile->Number();
    // A number already taken is passed over and counted nowhere, so picking one document twice
    // queues it once and changes neither skip count.
    if (std::find(picks.Taken.begin(), picks.Taken.end(), number) == picks.Taken.end()) {
      const dm::DmLibraryPtr own = profile->Library();
      const dm::DmColumnsPtr columns = profile->Columns();
      const dm::DmColumnPtr application = columns ? columns->Item(QStringLiteral("APP_ID")) : nullptr;
      // A profile with no library, another library's name or number 0 counts as not in the
      // library. For example, picks of 12 in this library, 12 again and 40 in another leave Taken
      // {12} and NotInLibrary 1.
      if (!own || own->Name() != library || number == 0)
        ++picks.NotInLibrary;
      else if (application && application->ValueAsText() == QLatin1String("FOLDER"))
        ++picks.Folders;
      else
        picks.Taken.push_back(number);
    }
    // Each profile is closed once it has been read, whether it was taken or skipped.
    profile->Close();
  }
}

// Queues the taken documents not queued yet, in statements the engine accepts; gives how many it
// added, or nothing when a statement failed.
int Insert(SharedState& state, const std::vector<int>& numbers, bool& failed) {
  int added = 0;
  // Each number list makes one statement, and added sums their affected rows, with a negative
  // count read as 0.
  for (const QString& list : NumberLists(numbers)) {
    RunSQL(state, QueueInsertStatement(
                      state, NotQueuedCondition(state) + QStringLiteral(" AND DOCNUMBER IN (%1)").arg(list)));
    // failed stays true once any statement fails, while the later lists still run.
    failed = failed || SqlFailed(state);
    // The NOT IN condition leaves out documents already queued, so added can be lower than
    // numbers.size(): 5 numbers with 2 already waiting give 3.
    if (state.Session.SQLObject) added += std::max(0, state.Session.SQLObject->RowsAffected());
    ReleaseSqlResults(state);
  }
  return added;
}

// Each skip line is added only when its count is not zero, joined to the text before it by ";" and
// a CRLF.
QString Report(const QString& library, int added, const Picks& picks) {
  QString text = QStringLiteral("%1 document(s) added to NEEDS_FOLDERING queue").arg(FormatWhole(added));
  if (picks.NotInLibrary != 0)
    text += QStringLiteral(";\r\n%1 document(s) skipped - not in library %2")
                .arg(FormatWhole(picks.NotInLibrary), library);
  if (picks.Folders != 0) text += QStringLiteral(";\r\n%1 selected folder(s) skipped.").arg(picks.Folders);
  return text;
}

// Runs after the picker has closed: true, with the error logged and shown, when the session's
// library object or its name is gone.
bool LibraryLost(SharedState& state) {
  QString text;
  if (!state.Session.LibraryObject)
    text = QStringLiteral(
        "Error: Library object is no longer set after opening QuickRetrieve form - cannot continue!");
  else if (state.Session.LibraryObject->Name().isEmpty())
    text = QStringLiteral(
        "Error: Library object Name is no longer set after opening QuickRetrieve form - cannot continue!");
  if (text.isEmpty()) return false;
  LogWithDash(state, text);
  ShowMessage(state, text, BoxIcon::Exclamation);
  return true;
}

void AddQueryDocuments(SharedState& state) {
  SetStatusCaption(state, QStringLiteral("Selecting library to process"));
  if (!SelectLibrary(state) || QueueTableMissing(state)) return;
  const QString library = ConnectedLibraryName(state);
  dm::DmDocumentPickerPtr picker = state.Session.Dm ? state.Session.Dm->CreateDocumentPicker() : nullptr;
  if (!picker) {
    LogError(state, 0, QStringLiteral("MNAmbrellisAddQueryDocuments_Click"),
             QStringLiteral("The document picker could not be created"));
    return;
  }
  picker->SetTitle(QStringLiteral("Select documents to add to Ambrellis queue:"));
  SetStatusCaption(state, QStringLiteral("Selecting documents"));
  MonitorHeartbeat(state);
  Picks picks;
  // When the picker is cancelled, picks stay empty, nothing is inserted and the report says 0
  // document(s) added.
  if (picker->Show()) {
    SetStatusCaption(state, QString());
    ShowBusy(state, true);
    MonitorHeartbeat(state);
    const dm::DmProfileListPtr list = picker->Picked();
    // An empty pick ends the command here, before the second library check and before any report.
    if (!list || list->Count() == 0) {
      ShowMessage(state, QStringLiteral("No documents were selected"), BoxIcon::Information);
      return;
    }
    Sort(state, list, library, picks);
  }
  picker.reset();
  // The library object is checked again after the picker, before any statement runs.
  if (LibraryLost(state)) return;
  int added = 0;
  bool failed = false;
  if (!picks.Taken.empty()) {
    ShowStatus(
        state,
        QStringLiteral("Adding %1 documents to NEEDS_FOLDERING queue").arg(FormatWhole(picks.Taken.size())));
    WriteLog(state, DashLine());
    added = Insert(state, picks.Taken, failed);
  }
  // The status line repeats the report's first line; the skip counts appear only in the message
  // box.
  const QString head =
      QStringLiteral("%1 document(s) added to NEEDS_FOLDERING queue").arg(FormatWhole(added));
  ShowStatus(state, head);
  WriteLog(state, EqualsLine());
  QString report = Report(library, added, picks);
  if (failed)
    report += QStringLiteral(";\r\nError: not every document could be added - Check %1 for any errors.")
                  .arg(state.Program.CurrentLogFile);
  ShowMessage(state, report, failed ? BoxIcon::Exclamation : BoxIcon::Information);
}

}  // namespace

// Without a library object, or with an empty connected name, the error is only logged and shown.
// The message speaks of the name when the object is still alive and of the object otherwise.
void MNAmbrellisAddQueryDocuments_Click(SharedState& state) {
  LibraryCommand command(state, false);
  if (!IsSet(state.Session.LibraryObject) || ConnectedLibraryName(state).isEmpty()) {
    const QString text =
        state.Session.LibraryObject && state.Session.LibraryObject->IsAlive()
            ? QStringLiteral("Error: Library object Name is no longer set - cannot continue!")
            : QStringLiteral("Error: Library object is no longer set - cannot continue!");
    LogWithDash(state, text);
    ShowMessage(state, text, BoxIcon::Exclamation);
  } else {
    command.Run(QStringLiteral("MNAmbrellisAddQueryDocuments_Click"), [&] { AddQueryDocuments(state); });
  }
  // Close runs on both branches, after the error as well as after the command.
  command.Close(QString());
}

}  // namespace amb
