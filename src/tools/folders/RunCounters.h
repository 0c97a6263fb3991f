#pragma once
// The main window's counters as the folder commands use them: the six counters set alike, and the
// two counter captions a command relabels and puts back at its end.
#include <QString>

namespace amb {

struct SharedState;

// Every counter (total, read, queue, added documents, added folders, errors) set to `text`.
void SetRunCounters(SharedState& state, const QString& text);

struct CounterCaptions {
  QString AddedDocs;
  QString AddedFolders;
};
CounterCaptions NoteCounterCaptions(const SharedState& state);
// The two captions relabelled "Total items" and "Items done" for a folder command.
void ShowItemCaptions(SharedState& state);
void RestoreCounterCaptions(SharedState& state, const CounterCaptions& captions);

}  // namespace amb
