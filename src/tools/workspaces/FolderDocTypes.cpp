/*
 * Gives folders whose name is a document-type code the type of that code. The handler checks the
 * client name, connects the fixed library and asks for consent. RetypeFolders then reads the
 * candidate folder numbers once and calls RetypeFolder for each. RetypeFolder rereads the folder's
 * name, its current type and its matter's practice code, and looks the type up under that practice
 * code or else under 'DEFAULT'. At the end the busy pointer and status text are reset and the
 * library connected before is connected again.
 */
#include "tools/workspaces/FolderDocTypes.h"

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
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"
#include "tools/folders/FolderSqlRows.h"

namespace amb {

namespace {

// Compares the first 13 characters of the upper-cased client name with a fixed text, so a shorter
// name never matches.
bool IsDocTypeClient(const SharedState& state) {
  return state.Program.ClientName.toUpper().left(13) == QLatin1String("GARRODEN VOLK");
}

// Folders named as a document type other than their own, newest first.
std::vector<int> FoldersToRetype(SharedState& state) {
  // The IN subquery keeps names equal to some type code, and the UPPER comparison drops folders
  // already of that type; a folder with no type has a null TYPE_ID, so its comparison is not true
  // and it is left out.
  const QueryRows read = ReadRows(
      state,
      QStringLiteral(
          "SELECT P.DOCNUMBER FROM [OWNER].PROFILE P "
          "LEFT OUTER JOIN [OWNER].MATTER M ON M.SYSTEM_ID = P.MATTER "
          "LEFT OUTER JOIN [OWNER].PRACTICECODE PM ON PM.SYSTEM_ID = M.PC_LINK "
          "LEFT OUTER JOIN [OWNER].APPS A ON A.SYSTEM_ID = P.APPLICATION "
          "LEFT OUTER JOIN [OWNER].DOCUMENTTYPES D ON D.SYSTEM_ID = P.DOCUMENTTYPE "
          "LEFT OUTER JOIN [OWNER].PRACTICECODE PC ON PC.SYSTEM_ID = D.PC_LINK "
          "WHERE A.APPLICATION = 'FOLDER' AND UPPER(P.DOCNAME) <> UPPER(D.TYPE_ID) "
          "AND P.DOCNAME IN (SELECT DISTINCT TYPE_ID FROM [OWNER].DOCUMENTTYPES) ORDER BY P.DOCNUMBER DESC"),
      1);
  std::vector<int> folders;
  for (const QStringList& row : NumberedRows(read)) folders.push_back(ValAsInt(row[0]));
  return folders;
}

// Both values are escaped with FixSQLText; the type's SYSTEM_ID is read as an int, and 0 is taken
// as "no such type".
int TypeFor(SharedState& state, const QString& code, const QString& practiceCode) {
  return ValAsInt(
      RunForValue(state, QStringLiteral("SELECT D.SYSTEM_ID FROM [OWNER].DOCUMENTTYPES D "
                                        "LEFT OUTER JOIN [OWNER].PRACTICECODE PC ON PC.SYSTEM_ID = D.PC_LINK "
                                        "WHERE TYPE_ID = '%1' AND PRACTICECODE_ID = '%2'")
                             .arg(FixSQLText(code), FixSQLText(practiceCode))));
}

// Gives one folder the type its name stands for; the rows changed.
int RetypeFolder(SharedState& state, int folder) {
  const QueryRows read = ReadRows(
      state,
      QStringLiteral("SELECT P.DOCNAME, D.TYPE_ID, PC.PRACTICECODE_ID FROM [OWNER].PROFILE P "
                     "LEFT OUTER JOIN [OWNER].DOCUMENTTYPES D ON D.SYSTEM_ID = P.DOCUMENTTYPE "
                     "LEFT OUTER JOIN [OWNER].MATTER M ON M.SYSTEM_ID = P.MATTER "
                     "LEFT OUTER JOIN [OWNER].PRACTICECODE PC ON PC.SYSTEM_ID = M.PC_LINK "
                     "LEFT OUTER JOIN [OWNER].CLIENT C ON C.SYSTEM_ID = M.CLIENT_ID WHERE DOCNUMBER = %1")
          .arg(folder),
      3);
  // The folder read earlier no longer answers the query, so nothing changes.
  if (read.Rows.empty()) return 0;
  const QString name = read.Rows.front()[0].toUpper();
  const QString current = read.Rows.front()[1].toUpper();
  const QString practiceCode = read.Rows.front()[2].toUpper();
  // Both sides are upper-cased, so "Ltr" and "LTR" count as the same type; "_GENERAL" folders are
  // never retyped.
  if (name.isEmpty() || current.isEmpty() || name == current || name == QLatin1String("_GENERAL")) return 0;
  int type = TypeFor(state, name, practiceCode);
  // Example: name "LTR", practice code "LIT": the LTR type kept for LIT is tried, then the LTR
  // type kept for DEFAULT, else the folder is left alone.
  if (type == 0) type = TypeFor(state, name, QStringLiteral("DEFAULT"));
  if (type == 0) return 0;
  return RunChange(state, QStringLiteral("UPDATE [OWNER].PROFILE SET DOCUMENTTYPE = %1 WHERE DOCNUMBER = %2")
                              .arg(QString::number(type), QString::number(folder)));
}

void RetypeFolders(SharedState& state) {
  // The busy pointer set here is reset by the menu handler, not by this function.
  if (state.Ui) {
    state.Ui->SetBusyPointer(true);
    state.Ui->PumpEvents();
  }
  ShowStatus(state, QStringLiteral("Retrieving folders that might need their documenttypes changed"));
  WriteLog(state, DashLine());
  std::vector<int> folders;
  Skippable([&] { folders = FoldersToRetype(state); });
  if (folders.empty()) {
    ShowMessage(state, QStringLiteral("No folders need their documenttype changed"), BoxIcon::None);
    return;
  }
  const size_t n = folders.size();
  ShowStatus(state, QStringLiteral("Changing the documenttype for %1 folder(s)").arg(n));
  WriteLog(state, DashLine());
  int changed = 0;
  // The counter starts at 1 so that i % 100 marks each hundredth folder, e.g. 100 and 200 of 250,
  // and i - 1 indexes the list; the loop ends early once CommandMetFault reports a fault.
  for (size_t i = 1; i <= n && !CommandMetFault(state); ++i) {
    if (i % 100 == 0 && state.Ui) {
      state.Ui->SetStatusText(
          QStringLiteral("Processing folder %1 of %2").arg(QString::number(i), QString::number(n)));
      state.Ui->PumpEvents();
    }
    // Each folder gets its own Skippable call, and `changed` grows only by the rows RetypeFolder
    // reports.
    Skippable([&] { changed += RetypeFolder(state, folders[i - 1]); });
  }
  const QString summary = QStringLiteral("%1 profile(s) processed with %2 profile(s) changed")
                              .arg(QString::number(n), QString::number(changed));
  WriteLog(state, summary);
  WriteLog(state, DashLine());
  ShowMessage(state, summary, BoxIcon::Information);
}

}  // namespace

void MNSetFolderDocTypes_Click(SharedState& state) {
  if (!IsDocTypeClient(state)) return;
  // The library and status caption at entry are kept so they can be restored whatever happens
  // below.
  const QString entryLibrary = ConnectedLibraryName(state);
  const QString caption = state.Ui ? state.Ui->StatusText() : QString();
  bool connected = false;
  Skippable([&] { connected = ConnectLibrary(state, kDocTypeLibrary); });
  // The question is only asked when the connection call returned true.
  if (connected &&
      ShowMessage(state, QStringLiteral("Are you sure you want to continue setting folder doctypes?"),
                  BoxIcon::Question, BoxButtons::YesNo) == BoxAnswer::Yes)
    Skippable([&] { RetypeFolders(state); });
  // Runs on every path after the client check, including a refusal, undoing the busy pointer that
  // RetypeFolders set.
  if (state.Ui) {
    state.Ui->SetBusyPointer(false);
    state.Ui->SetStatusText(caption);
  }
  Skippable([&] {
    // An empty name means no library was connected on entry, so the fix library stays connected.
    if (!entryLibrary.isEmpty()) ConnectLibrary(state, entryLibrary);
  });
}

}  // namespace amb
