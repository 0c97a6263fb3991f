/*
 * Repoints the workspace items of the connected library item by item, for installations whose
 * client identifier asks for it. ReadItems finds folder items that point into the folder library
 * and whose name holds the search part, each with its name key. RepointByNameKey matches those
 * keys against the folders' keys, and Repoint writes the link and the names of one matched item.
 * Progress goes to the tool window labels, and the cancel flag is checked after every item.
 */
#include "tools/workspaces/ClientRepointing.h"

#include <QHash>

#include "common/Log.h"
#include "common/SharedState.h"
#include "common/Skippable.h"
#include "common/StatusLine.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "common/library/LibraryFacts.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRewrites.h"
#include "common/sql/SqlRunner.h"
#include "tools/folders/FolderSqlRows.h"
#include "tools/workspaces/RegistryDataSql.h"
#include "tools/workspaces/ToolWindow.h"

namespace amb {

namespace {

struct KeyedItem {
  int Node = 0;
  QString Key;
};

// The folder items of the connected library that point into the folder library and hold the
// search part, each with its key. LIKE finds the part whichever way the library compares DATA. A
// search text of blanks cuts no key: the cut up to an empty part is empty.
std::vector<KeyedItem> ReadItems(SharedState& state, const SearchText& search, const QString& folderLibrary) {
  SearchText left = search;
  // Only the key expression is built with RightMost cleared; the LIKE pattern below takes the
  // search part as given.
  left.RightMost = false;
  const QString data = GroupableData(state, QStringLiteral("DATA"));
  // With an empty part every key reads as '', and the pass skips empty keys, so no item is
  // repointed.
  const QueryRows read = ReadRows(
      state,
      QStringLiteral(
          "SELECT ENTITYID, %1 FROM [OWNER].REGISTRY "
          "WHERE NAME = 'NAME' AND DATA%2 "
          "AND ENTITYID IN (SELECT ENTITYID FROM [OWNER].REGISTRY WHERE NAME = 'LIBRARY' AND DATA%3) "
          "AND ENTITYID IN (SELECT ENTITYID FROM [OWNER].REGISTRY WHERE NAME = 'TYPE' AND DATA%4) "
          "ORDER BY ENTITYID")
          .arg(left.Part.isEmpty() ? QStringLiteral("''") : NameKeyExpression(state, left, data),
               ContainsPattern(state, search.Part), DataIs(state, folderLibrary),
               DataIs(state, QStringLiteral("FOLDER"))),
      2);
  std::vector<KeyedItem> items;
  for (const QStringList& row : NumberedRows(read)) items.push_back({ValAsInt(row[0]), row[1]});
  return items;
}

int Repoint(SharedState& state, const KeyedItem& item, const FolderKey& folder) {
  // Only the LINKID update's count is returned, so an item counts once although its three name
  // rows change too.
  const int changed = RunChange(
      state, QStringLiteral("UPDATE [OWNER].REGISTRY SET DATA = '%1' WHERE NAME = 'LINKID' AND ENTITYID = %2")
                 .arg(folder.Number, QString::number(item.Node)));
  RunChange(state, QStringLiteral("UPDATE [OWNER].REGISTRY SET DATA = '%1' "
                                  "WHERE NAME IN ('NAME', 'DESCRIPTION', 'LINKNAME') AND ENTITYID = %2")
                       .arg(FixSQLText(folder.Name), QString::number(item.Node)));
  return changed;
}

}  // namespace

bool UsesClientRepointing(const SharedState& state, const SearchText& search) {
  // The trailing blank in each prefix keeps an identifier such as "MORVELX" from matching.
  const QString client = state.Program.ClientName.toUpper();
  return !search.Text.isEmpty() &&
         (client.startsWith(QLatin1String("MORVEL ")) || client.startsWith(QLatin1String("OSTRAVIK ")));
}

bool RepointByNameKey(SharedState& state, const std::vector<FolderKey>& folders, const SearchText& search,
                      const QString& folderLibrary, int position, int count, int& repointed) {
  WriteLog(state, QStringLiteral("Executing workspace cleanup for ") + state.Program.ClientName);
  WriteLog(state, DashLine());
  const std::vector<KeyedItem> items = ReadItems(state, search, folderLibrary);
  // When nothing is found, the pass succeeds without a status line or any count.
  if (items.empty()) return true;
  ShowStatus(state, QStringLiteral("Cleaning up %1 workspace(s) in library %2 (%3 of %4)")
                        .arg(QString::number(items.size()), ConnectedLibraryName(state),
                             QString::number(position), QString::number(count)));
  WriteLog(state, DashLine());
  // Keys compare exactly, letter case included; each key names one folder.
  QHash<QString, const FolderKey*> byKey;
  // If two folders share a key, insert keeps the later one. The pointers stay valid because
  // `folders` is not changed during the pass.
  for (const FolderKey& folder : folders) byKey.insert(folder.Key, &folder);
  for (size_t j = 0; j < items.size(); ++j) {
    const FolderKey* folder = items[j].Key.isEmpty() ? nullptr : byKey.value(items[j].Key, nullptr);
    if (folder) {
      // A failing item is skipped without ending the pass, and `repointed` grows only when Repoint
      // returns.
      Skippable([&] { repointed += Repoint(state, items[j], *folder); });
      SetLabel(state, "LabelNF", FormatWhole(repointed));
    }
    SetLabel(state, "LabelRead", FormatWhole(static_cast<double>(j + 1)));
    // Events are pumped after items 500, 1000 and so on, which keeps the window responsive on long
    // passes.
    if ((j + 1) % 500 == 0 && state.Ui) state.Ui->PumpEvents();
    // The check comes after each item, so a cancel never leaves an item half written.
    if (state.Run.CancelFlag) return false;
  }
  return true;
}

}  // namespace amb
