/*
 * Saves the main window's connected library, status caption, three counter captions and the rules'
 * reload switch when a workspace tool starts, and puts them back at its end. RememberToolWindow
 * and RestoreToolWindow are meant to be called as a pair around the tool's work.
 */
#include "tools/workspaces/ToolWindow.h"

#include "common/Log.h"
#include "common/SharedState.h"
#include "common/Skippable.h"
#include "common/StatusLine.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "common/library/LibraryConnection.h"
#include "common/library/LibraryFacts.h"
#include "security/ClientViews.h"

namespace amb {

namespace {

// Empty text when there is no UI, so a run without a window remembers empty captions.
QString Caption(const SharedState& state, const char* label) {
  return state.Ui ? state.Ui->Text(QLatin1String(label)) : QString();
}

}  // namespace

QStringList SessionLibraries(const SharedState& state) {
  QStringList names;
  if (!state.Session.LibsObject) return names;
  // The session's library collection is numbered from 1 to Count, not from 0.
  for (int i = 1; i <= state.Session.LibsObject->Count(); ++i)
    names << state.Session.LibsObject->Item(i)->Name();
  return names;
}

ToolWindow RememberToolWindow(SharedState& state) {
  ToolWindow entry;
  entry.Library = ConnectedLibraryName(state);
  entry.Status = state.Ui ? state.Ui->StatusText() : QString();
  entry.Total = Caption(state, "LabelTotal");
  entry.Read = Caption(state, "LabelRead");
  entry.NotFiled = Caption(state, "LabelNF");
  entry.KeepLoadedRules = state.Rules.KeepLoadedRules;
  return entry;
}

void RestoreToolWindow(SharedState& state, const ToolWindow& entry) {
  Skippable([&] { WriteLog(state, DashLine()); });
  Skippable([&] {
    // An empty remembered name leaves whatever library is connected now.
    if (!entry.Library.isEmpty()) ConnectLibrary(state, entry.Library);
  });
  Skippable([&] {
    SetLabel(state, "LabelTotal", entry.Total);
    SetLabel(state, "LabelRead", entry.Read);
    SetLabel(state, "LabelNF", entry.NotFiled);
    if (state.Ui) state.Ui->SetStatusText(entry.Status);
    if (state.Ui) state.Ui->SetBusyPointer(false);
  });
  // A plain field write, so it needs no Skippable wrapper.
  state.Rules.KeepLoadedRules = entry.KeepLoadedRules;
  Skippable([&] { RefreshClientViews(state); });
}

}  // namespace amb
