/*
 * Drives the main window's counter labels for the folder commands: one text is written to all six
 * counters, and the two added-items captions are read before a command relabels them and are
 * written back after it. Each function returns at once when there is no UI.
 */
#include "tools/folders/RunCounters.h"

#include "common/SharedState.h"
#include "common/UiPort.h"

namespace amb {

namespace {

const char* const kCounterLabels[] = {"LabelTotal",     "LabelRead",         "LabelNF",
                                      "LabelAddedDocs", "LabelAddedFolders", "LabelErrors"};
const QString kAddedDocsCaption = QStringLiteral("LabelAddedDocsCaption");
const QString kAddedFoldersCaption = QStringLiteral("LabelAddedFoldersCaption");

}  // namespace

void SetRunCounters(SharedState& state, const QString& text) {
  if (!state.Ui) return;
  for (const char* label : kCounterLabels) state.Ui->SetText(QLatin1String(label), text);
}

// Without a UI the captions come back empty. RestoreCounterCaptions then also returns early, so
// that empty pair is never written.
CounterCaptions NoteCounterCaptions(const SharedState& state) {
  if (!state.Ui) return {};
  return {state.Ui->Text(kAddedDocsCaption), state.Ui->Text(kAddedFoldersCaption)};
}

void ShowItemCaptions(SharedState& state) {
  if (!state.Ui) return;
  state.Ui->SetText(kAddedDocsCaption, QStringLiteral("Total items"));
  state.Ui->SetText(kAddedFoldersCaption, QStringLiteral("Items done"));
}

void RestoreCounterCaptions(SharedState& state, const CounterCaptions& captions) {
  if (!state.Ui) return;
  state.Ui->SetText(kAddedDocsCaption, captions.AddedDocs);
  state.Ui->SetText(kAddedFoldersCaption, captions.AddedFolders);
}

}  // namespace amb
