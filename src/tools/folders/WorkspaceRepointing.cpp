#include "tools/folders/WorkspaceRepointing.h"

#include "common/Log.h"
#include "common/SharedState.h"
#include "common/Skippable.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "common/library/LibraryConnection.h"
#include "common/sql/RegistryDataLiterals.h"
#include "common/sql/SqlLiterals.h"
#include "filing/FilingSteps.h"
#include "tools/folders/DuplicateMergeRun.h"
#include "tools/folders/FolderSqlRows.h"

namespace amb {

namespace {

void SetLabel(SharedState& state, const char* label, const QString& text) {
  if (state.Ui) state.Ui->SetText(QLatin1String(label), text);
}

// The item nodes that link folder `number` of `library`: folder items only, never quick searches.
QString FolderItemsLinking(const SharedState& state, const QString& number, const QString& library) {
  return QStringLiteral(
             "SELECT ENTITYID FROM [OWNER].REGISTRY WHERE NAME = 'LINKID' AND DATA%1 AND ENTITYID IN "
             "(SELECT ENTITYID FROM [OWNER].REGISTRY WHERE NAME = 'LIBRARY' AND DATA%2) AND ENTITYID IN "
             "(SELECT ENTITYID FROM [OWNER].REGISTRY WHERE NAME = 'TYPE' AND DATA%3)")
      .arg(DataIs(state, number), DataIs(state, library), DataIs(state, QStringLiteral("FOLDER")));
}

int RepointRegistryItems(SharedState& state, const WorkspaceReplacement& e) {
  const int changed =
      RunChange(state, QStringLiteral("UPDATE [OWNER].REGISTRY SET DATA = '%1' WHERE NAME = 'LINKID' "
                                      "AND ENTITYID IN (%2)")
                           .arg(e.Survivor, FolderItemsLinking(state, e.Removed, e.RemovedLibrary)));
  if (!e.SurvivorName.isEmpty() && changed > 0)
    RunChange(state,
              QStringLiteral("UPDATE [OWNER].REGISTRY SET DATA = '%1' WHERE NAME IN ('NAME', 'DESCRIPTION', "
                             "'LINKNAME') AND ENTITYID IN (%2)")
                  .arg(FixSQLText(e.SurvivorName), FolderItemsLinking(state, e.Survivor, e.RemovedLibrary)));
  return changed;
}

bool Usable(const WorkspaceReplacement& e) {
  return Val(e.Survivor) != 0 && Val(e.Removed) != 0 && !e.RemovedLibrary.isEmpty();
}

void RepointInLibrary(SharedState& state, const DuplicateMergeRun& run, const MergeServices& services) {
  const QString library = ConnectedLibraryName(state);
  const size_t count = run.Replacements.size();
  SetLabel(state, "LabelTotal", FormatWhole(static_cast<double>(count)));
  SetLabel(state, "LabelRead", QStringLiteral("0"));
  ShowStatus(state, QStringLiteral("Replacing %1 workspace item(s) in library %2").arg(count).arg(library));
  WriteLog(state, DashLine());
  int registryChanges = 0;
  for (size_t i = 0; i < count; ++i) {
    const WorkspaceReplacement& e = run.Replacements[i];
    Skippable([&] {
      if (!Usable(e)) return;
      if (state.Library.WorkspaceProfileForm)
        RepointWorkspaceProfileLinks(state, e);
      else
        registryChanges += RepointRegistryItems(state, e);
    });
    SetLabel(state, "LabelRead", FormatWhole(static_cast<double>(i + 1)));
    if ((i + 1) % 200 == 0) MonitorHeartbeat(state);
  }
  if (registryChanges != 0 && !state.Library.WorkspaceProfileForm && services.RemoveDupWorkspaces)
    Skippable([&] { services.RemoveDupWorkspaces(state, library); });
}

}  // namespace

int RepointWorkspaceProfileLinks(SharedState& state, const WorkspaceReplacement& replacement) {
  if (!state.Library.WorkspaceProfileForm || !Usable(replacement)) return 0;
  return RunChange(state,
                   QStringLiteral("UPDATE [OWNER].FOLDER_ITEM SET DOCNUMBER = %1 WHERE DOCNUMBER = %2 AND "
                                  "LIBRARY = %3 AND PARENT_LIBRARY = %4 AND PARENT IN (SELECT DOCNUMBER FROM "
                                  "[OWNER].PROFILE WHERE ITEM_TYPE = 'W')")
                       .arg(FormatWhole(Val(replacement.Survivor)), FormatWhole(Val(replacement.Removed)),
                            RemoteLibraryIdSql(replacement.RemovedLibrary),
                            RemoteLibraryIdSql(ConnectedLibraryName(state))));
}

void RepointWorkspaceItems(SharedState& state, const DuplicateMergeRun& run, const MergeServices& services) {
  const QString entryLibrary = ConnectedLibraryName(state);
  if (run.Replacements.empty() || !state.Session.LibsObject) return;
  const int libraries = state.Session.LibsObject->Count();
  for (int i = 1; i <= libraries; ++i) {
    Skippable([&] {
      if (ConnectLibrary(state, state.Session.LibsObject->Item(i)->Name()))
        RepointInLibrary(state, run, services);
    });
  }
  SetLabel(state, "LabelTotal", QString());
  SetLabel(state, "LabelRead", QString());
  SetLabel(state, "LabelNF", QString());
  Skippable([&] { ConnectLibrary(state, entryLibrary); });
}

}  // namespace amb
