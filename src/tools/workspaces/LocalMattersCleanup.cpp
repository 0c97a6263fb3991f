/*
 * Finds items of the local-matters workspace whose LIBRARY property names another library than
 * this one, and removes them after consent. Registry rows form a chain: item property, item,
 * workspace, control record, and finally the person row. Each read climbs that chain through
 * nested "select entityid" queries built by Above. The list is filled top-down: ReadUsers makes
 * one row per person, ReadControlRecords adds the control record, and ReadWorkspaces and ReadItems
 * fill rows or copy them when a person has more workspaces or items. CleanUp then removes the
 * items or logs them, and VardoWorkspaces restores the status text, the busy pointer and the
 * library.
 */
#include "tools/workspaces/LocalMattersCleanup.h"

#include <exception>
#include <vector>

#include "common/Log.h"
#include "common/MessageBoxes.h"
#include "common/SharedState.h"
#include "common/Skippable.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "common/library/LibraryConnection.h"
#include "common/library/LibraryFacts.h"
#include "common/library/LibraryFaults.h"
#include "security/workspaces/SortWorkspace.h"
#include "tools/folders/FolderSqlRows.h"
#include "tools/workspaces/WorkspaceItemRemoval.h"

namespace amb {

namespace {

// One foreign item of a user's workspace, filled in level by level.
struct ListRow {
  QString UserId;
  // The person's SYSTEM_ID, matched against the control record's ENTITYID.
  QString Person;
  QString ControlData{};
  QString ControlRecord{};
  QString Workspace{};
  QString WorkspaceNode{};
  QString Item{};
  // The registry SYSTEM_ID of the item, which RemoveListed removes by.
  QString ItemNode{};
};

// The item property rows that name another library than this one; each level up is one more
// "select entityid" around it.
const QString kForeignItems = QStringLiteral(
    "select entityid from registry "
    "where name like 'LIBRARY' and data not like (select library_name from remote_libraries where system_id = 0)");

// Example: Above(1) is "select entityid from registry where system_id in (<foreign property
// query>)", the workspaces holding foreign items; Above(3) gives the person numbers.
QString Above(int levels) {
  QString inner = kForeignItems;
  for (int i = 0; i < levels; ++i)
    inner = QStringLiteral("select entityid from registry where system_id in (%1)").arg(inner);
  return inner;
}

// Compares by Val, not as text; ReadWorkspaces separately keeps an empty control record from
// matching.
bool SameNumber(const QString& a, const QString& b) {
  return Val(a) == Val(b);
}

// DATA, ENTITYID and SYSTEM_ID of the registry rows `levels` above the foreign items' properties.
QueryRows ReadLevel(SharedState& state, int levels, const QString& order = {}) {
  return ReadRows(state,
                  QStringLiteral("select data, entityid, system_id from registry where system_id in (%1)")
                          .arg(Above(levels)) +
                      order,
                  3);
}

std::vector<ListRow> ReadUsers(SharedState& state) {
  ShowStatusWithDash(state, QStringLiteral("Generating list of users with incorrect workspace items"));
  const QueryRows read = ReadRows(
      state,
      QStringLiteral("select user_id, system_id from people where system_id in (%1) order by system_id")
          .arg(Above(3)),
      2);
  std::vector<ListRow> list;
  // People with an empty user id get no row; the other fields start empty.
  for (const QStringList& row : read.Rows)
    if (!row[0].isEmpty()) list.push_back({row[0], row[1]});
  return list;
}

void ReadControlRecords(SharedState& state, std::vector<ListRow>& list) {
  ShowStatusWithDash(state, QStringLiteral("Generating list of workspaces with incorrect items"));
  // Each control record lands on the first row of its person, so a second record of the same
  // person overwrites the first on that same row.
  const QueryRows read = ReadLevel(state, 2, QStringLiteral(" order by entityid"));
  for (const QStringList& row : read.Rows) {
    if (row[0].isEmpty()) continue;
    for (ListRow& entry : list)
      if (SameNumber(entry.Person, row[1])) {
        entry.ControlData = row[0];
        entry.ControlRecord = row[2];
        break;
      }
  }
}

// Every workspace with foreign items gets a row of its own: the user's row when it has none yet,
// otherwise a copy of it.
void ReadWorkspaces(SharedState& state, std::vector<ListRow>& list) {
  ShowStatusWithDash(state, QStringLiteral("Generating list of workspaces (step 2)"));
  const QueryRows read = ReadLevel(state, 1, QStringLiteral(" order by entityid"));
  for (const QStringList& row : read.Rows) {
    if (row[0].isEmpty() || Val(row[1]) == 0) continue;
    ListRow* owner = nullptr;
    // Keeps the last matching row but stops at one still without a workspace, so a free row is
    // filled before any row is copied.
    for (ListRow& entry : list)
      if (SameNumber(entry.ControlRecord, row[1]) && !entry.ControlRecord.isEmpty()) {
        owner = &entry;
        if (entry.WorkspaceNode.isEmpty()) break;
      }
    if (!owner) continue;
    if (!owner->WorkspaceNode.isEmpty()) {
      // The copy is taken before push_back, which may move the vector and leave `owner` dangling;
      // hence `owner` is taken again from back().
      const ListRow copy = *owner;
      list.push_back(copy);
      owner = &list.back();
    }
    owner->Workspace = row[0];
    owner->WorkspaceNode = row[2];
  }
}

int ReadItems(SharedState& state, std::vector<ListRow>& list) {
  ShowStatusWithDash(state, QStringLiteral("Generating list of workspace items"));
  const QueryRows read = ReadLevel(state, 0);
  int count = 0;
  for (const QStringList& row : read.Rows) {
    if (row[0].isEmpty() || Val(row[1]) == 0) continue;
    for (size_t i = 0; i < list.size(); ++i) {
      // Only rows of the local-matters workspace take items, and each item goes to the first row
      // of its workspace.
      if (!SameNumber(list[i].WorkspaceNode, row[1]) || list[i].Workspace != kLocalMattersWorkspace) continue;
      ListRow* target = &list[i];
      // Example: a workspace with two foreign items becomes two rows that differ only in Item and
      // ItemNode.
      if (!target->Item.isEmpty() || !target->ItemNode.isEmpty()) {
        const ListRow copy = list[i];
        list.push_back(copy);
        target = &list.back();
      }
      target->Item = row[0];
      target->ItemNode = row[2];
      // This count is the number given in the question and the summary.
      ++count;
      break;
    }
  }
  return count;
}

struct Outcome {
  int Removed = 0;
  int Errors = 0;
};

// Takes each listed item out of the library it was found in, by its own node: another item of the
// same name, such as the local one the user keeps beside it, stays.
Outcome RemoveListed(SharedState& state, const std::vector<ListRow>& list, const QString& library) {
  // Stops at the first fault the command reports; a failed removal counts as an error and its
  // workspace is not sorted.
  Outcome outcome;
  for (const ListRow& entry : list) {
    if (CommandMetFault(state)) break;
    if (entry.Workspace != kLocalMattersWorkspace) continue;
    WorkspaceItemRemoval request;
    request.User_ID = entry.UserId;
    request.Workspace_Name = entry.Workspace;
    request.Workspace_Item = entry.Item;
    request.ItemNode = ValAsInt(entry.ItemNode);
    request.Item_Library = library;
    bool removed = false;
    Skippable([&] { removed = RemoveFromWorkspace(state, request); });
    if (!removed) {
      ++outcome.Errors;
      continue;
    }
    ++outcome.Removed;
    // Sorted after each removal, once per removed item, in its own Skippable call.
    Skippable([&] { SortWorkspace(state, ValAsInt(entry.WorkspaceNode)); });
  }
  return outcome;
}

void LogList(SharedState& state, const std::vector<ListRow>& list, const QString& library) {
  if (state.Ui) {
    state.Ui->SetStatusText(QStringLiteral("Writing the list to the log file..."));
    state.Ui->PumpEvents();
  }
  // The question promised the list in the log file, so it is written whatever the logging option.
  WriteLogAlways(state,
                 QStringLiteral("Cleanup List for library %1 (Note that only items in %2 will be removed)")
                     .arg(library, kLocalMattersWorkspace));
  // Only local-matters rows are listed, matching what a removal pass would take.
  WriteLogAlways(state, EqualsLine());
  for (const ListRow& entry : list)
    if (entry.Workspace == kLocalMattersWorkspace)
      WriteLogAlways(
          state,
          QStringLiteral("User: %1 Workspace: %2 Item: %3").arg(entry.UserId, entry.Workspace, entry.Item));
  if (state.Ui) {
    state.Ui->SetStatusText(QStringLiteral("Finished writing the list to the log file."));
    state.Ui->PumpEvents();
  }
  // Reached only when the administrator did not answer Yes, so the pass ends here without removing
  // anything.
  ShowMessage(state, QStringLiteral("Task canceled."), BoxIcon::Information);
}

void CleanUp(SharedState& state) {
  if (state.Ui)
    state.Ui->SetStatusText(QStringLiteral("Selecting library to process ") + kLocalMattersWorkspace);
  // Nothing is read when no library is selected.
  if (!SelectLibrary(state)) return;
  const QString library = ConnectedLibraryName(state);
  std::vector<ListRow> list = ReadUsers(state);
  if (list.empty()) {
    ShowMessage(
        state,
        QStringLiteral("No users appear to have %1 workspace entries that need to be removed from library %2")
            .arg(kLocalMattersWorkspace, library),
        BoxIcon::Information);
    return;
  }
  ReadControlRecords(state, list);
  ReadWorkspaces(state, list);
  const int items = ReadItems(state, list);
  // Users can be found while none of their foreign items sits in the local-matters workspace.
  if (items == 0) {
    ShowMessage(state,
                QStringLiteral("There are no workspace items for %1 that need to be removed.")
                    .arg(kLocalMattersWorkspace),
                BoxIcon::Information);
    return;
  }
  if (state.Ui)
    state.Ui->SetStatusText(
        QStringLiteral("Ready to clear %1 workspace entries from %2").arg(QString::number(items), library));
  const BoxAnswer answer = ShowMessage(
      state,
      QStringLiteral(
          "I am about to clear up %1 %2 workspace entries from library %3 - should I continue?\r\n\r\nNote "
          "that if you choose not to continue, the list of items will be written to the logfile.")
          .arg(QString::number(items), kLocalMattersWorkspace, library),
      BoxIcon::Question, BoxButtons::YesNo);
  // Any answer but Yes writes the list to the log instead.
  if (answer != BoxAnswer::Yes) {
    LogList(state, list, library);
    return;
  }
  const Outcome outcome = RemoveListed(state, list, library);
  // Removed plus errors can fall short of `items` when a fault stops the loop.
  const QString summary =
      QStringLiteral("Finished cleaning up %1 of %2 workspace entries with %3 error(s).")
          .arg(QString::number(outcome.Removed), QString::number(items), QString::number(outcome.Errors));
  WriteLog(state, summary);
  WriteLog(state, DashLine());
  ShowMessage(
      state,
      summary + QStringLiteral("\r\n\r\nYou should continue to run this function until there are zero "
                               "items left to remove."),
      BoxIcon::Information);
}

}  // namespace

void VardoWorkspaces(SharedState& state) {
  const QString entryStatus = state.Ui ? state.Ui->StatusText() : QString();
  const QString entryLibrary = ConnectedLibraryName(state);
  if (state.Ui) {
    state.Ui->SetBusyPointer(true);
    state.Ui->PumpEvents();
  }
  // A std::exception out of CleanUp is logged under this function's name, so the restore steps
  // below still run.
  try {
    CleanUp(state);
  } catch (const std::exception& e) {
    LogError(state, 0, QStringLiteral("VardoWorkspaces"), QString::fromUtf8(e.what()));
  }
  Skippable([&] { WriteLog(state, DashLine()); });
  // An empty name means no library was connected on entry, and the library chosen during the
  // clean-up stays connected.
  Skippable([&] {
    if (!entryLibrary.isEmpty()) ConnectLibrary(state, entryLibrary);
  });
  if (state.Ui) {
    state.Ui->SetStatusText(entryStatus);
    state.Ui->SetBusyPointer(false);
  }
}

}  // namespace amb
