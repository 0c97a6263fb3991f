#include "tools/workspaces/PropertylessItems.h"

#include <QSet>
#include <vector>

#include "common/Log.h"
#include "common/SharedState.h"
#include "common/StatusLine.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryConnection.h"
#include "common/library/LibraryFacts.h"
#include "common/library/LibraryFaults.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"
#include "security/workspaces/SortWorkspace.h"
#include "security/workspaces/WorkspaceRegistry.h"
#include "tools/folders/FolderSqlRows.h"
#include "tools/workspaces/ClientWorkspaceRun.h"
#include "tools/workspaces/RegistryDataSql.h"
#include "tools/workspaces/ToolWindow.h"

namespace amb {

namespace {

enum class FolderSearch { NotRun, Found, NoneOrSeveral, Failed };

struct PropertylessItem {
  int Workspace = 0;
  QString Text;
  int Item = 0;
  int Folder = 0;
  FolderSearch Search = FolderSearch::NotRun;
};

std::vector<PropertylessItem> ReadItems(SharedState& state, const BuilderRun& run) {
  const QString data = GroupableData(state, QStringLiteral("DATA"));
  const bool oracle = data == QLatin1String("DATA");
  // Oracle keeps an empty text as NULL, and NOT LIKE '' would exclude every row there.
  const QString filled = oracle ? QStringLiteral("%1 IS NOT NULL").arg(data)
                                : QStringLiteral("(%1 NOT LIKE '' AND %1 IS NOT NULL)").arg(data);
  QString statement =
      QStringLiteral(
          "SELECT ENTITYID, DATA, SYSTEM_ID FROM [OWNER].REGISTRY "
          "WHERE %1 AND NAME LIKE 'WM%' "
          "AND ENTITYID IN (SELECT SYSTEM_ID FROM [OWNER].REGISTRY WHERE DATATYPE = 'SubTree' AND DATA%2) "
          "AND SYSTEM_ID NOT IN (SELECT ENTITYID FROM [OWNER].REGISTRY) ")
          .arg(filled, DataIs(state, run.Workspace));
  // Oracle cannot order by a long text column.
  if (!oracle) statement += QStringLiteral("ORDER BY ") + data;
  std::vector<PropertylessItem> items;
  for (const QStringList& row : NumberedRows(ReadRows(state, statement, 3)))
    items.push_back({ValAsInt(row[0]), row[1], ValAsInt(row[2])});
  return items;
}

// The folder's name is the item's text; where the text holds a matter code in brackets, the name
// need only begin with the text up to the code's "]".
QString NamePattern(const SharedState& state, const QString& text) {
  const int engine = state.Library.DatabaseEngine;
  const qsizetype close = text.indexOf(u']');
  if (close < 0) return FixSQLText(EscapeLikeLiteral(text, engine));
  return FixSQLText(EscapeLikeLiteral(text.left(close + 1), engine)) + u'%';
}

void FindFolder(SharedState& state, PropertylessItem& item) {
  const QString pattern = NamePattern(state, item.Text);
  if (pattern.isEmpty()) {
    item.Search = FolderSearch::NoneOrSeveral;
    return;
  }
  const QueryRows read = ReadRows(
      state,
      QStringLiteral("SELECT DOCNUMBER FROM [OWNER].PROFILE "
                     "WHERE APPLICATION = (SELECT SYSTEM_ID FROM [OWNER].APPS WHERE APPLICATION = 'FOLDER') "
                     "AND DOCNAME LIKE '%1'%2")
          .arg(pattern, LikeEscapeClause(state.Library.DatabaseEngine)),
      1);
  const QString library = ConnectedLibraryName(state);
  if (read.Failed) {
    // A search that did not run says nothing about the folder: the item is kept for a later run.
    item.Search = FolderSearch::Failed;
    ShowStatus(state, QStringLiteral("Error: Unable to search for item %1 in library %2 - the item is kept")
                          .arg(item.Text, library));
  } else if (read.Rows.size() == 1) {
    item.Search = FolderSearch::Found;
    item.Folder = ValAsInt(read.Rows.front()[0]);
  } else {
    item.Search = FolderSearch::NoneOrSeveral;
    ShowStatus(
        state,
        read.Rows.empty()
            ? QStringLiteral("Error: Cannot locate item %1 in library %2").arg(item.Text, library)
            : QStringLiteral("Error: More than one item in library %1 named %2").arg(library, item.Text));
  }
  LogDashLine(state);
}

// The seven rows go in one statement: an item left with some of them would never be listed again.
void WriteItemProperties(SharedState& state, const BuilderRun& run, const PropertylessItem& item) {
  const QString string = QStringLiteral("String");
  if (!InsertPropertiesWhole(
          state, item.Item,
          {{string, QStringLiteral("NAME"), item.Text},
           {string, QStringLiteral("DESCRIPTION"), Trim(item.Text) + u'-' + run.FolderLibrary},
           {string, QStringLiteral("ORDERNUMBER"), QStringLiteral("0")},
           {string, QStringLiteral("TYPE"), QStringLiteral("FOLDER")},
           {string, QStringLiteral("LINKID"), QString::number(item.Folder)},
           {string, QStringLiteral("LINKNAME"), item.Text},
           {string, QStringLiteral("LIBRARY"), run.FolderLibrary}})) {
    LogWithDash(state, QStringLiteral("Error: Unable to write the properties of workspace item %1 - the item "
                                      "is kept for a later run")
                           .arg(item.Text));
  }
}

void RemoveItem(SharedState& state, const PropertylessItem& item) {
  ShowStatus(state,
             QStringLiteral("Note: Unable to identify the workspace item %1 - removing from Registry table")
                 .arg(item.Text));
  LogDashLine(state);
  RunChange(state, QStringLiteral("DELETE FROM [OWNER].REGISTRY WHERE SYSTEM_ID = %1").arg(item.Item));
}

void RebuildItems(SharedState& state, const BuilderRun& run) {
  ShowStatus(state, QStringLiteral("Cleaning up missing workspace entries in library ") + run.Library);
  LogDashLine(state);
  std::vector<PropertylessItem> items = ReadItems(state, run);
  ShowStatus(state, QStringLiteral("%1 workspace entries need cleaning up").arg(items.size()));
  LogDashLine(state);
  if (items.empty()) return;
  SetLabel(state, "LabelTotal", FormatWhole(static_cast<double>(items.size())));
  SetLabel(state, "LabelRead", QStringLiteral("0"));
  // Every search while the folder library is connected, then every write in the library in hand.
  const QString processed = ConnectedLibraryName(state);
  if (!ConnectLibrary(state, run.FolderLibrary)) return;
  for (size_t i = 0; i < items.size() && !CommandMetFault(state); ++i) {
    FindFolder(state, items[i]);
    SetLabel(state, "LabelRead", FormatWhole(static_cast<double>(i + 1)));
  }
  if (!ConnectLibrary(state, processed)) return;
  SetLabel(state, "LabelRead", QStringLiteral("0"));
  for (size_t i = 0; i < items.size() && !CommandMetFault(state); ++i) {
    if (items[i].Search == FolderSearch::Found)
      WriteItemProperties(state, run, items[i]);
    else if (items[i].Search == FolderSearch::NoneOrSeveral)
      RemoveItem(state, items[i]);
    SetLabel(state, "LabelRead", FormatWhole(static_cast<double>(i + 1)));
  }
}

// Every listed workspace is put in order once, as SortWorkspace orders it (writing only the numbers
// out of place): the items rebuilt here come in numbered 0, and a sort an earlier run left half done
// (stopped, or a statement refused) is finished by no other step.
void SortListedWorkspaces(SharedState& state, const BuilderRun& run) {
  if (!SameLibrary(ConnectedLibraryName(state), run.Library)) return;
  QSet<int> sorted;
  for (const BuilderUser& user : run.Users)
    if (!sorted.contains(user.RegistryId)) {
      sorted.insert(user.RegistryId);
      SortWorkspace(state, user.RegistryId);
    }
}

}  // namespace

void RepairPropertylessItems(SharedState& state, const BuilderRun& run) {
  RebuildItems(state, run);
  SortListedWorkspaces(state, run);
}

}  // namespace amb
