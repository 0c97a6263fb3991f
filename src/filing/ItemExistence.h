#pragma once
// A diagnostic: does a profile exist in a library as a folder or as a document? It looks twice,
// a second apart, and when the profile is still missing writes warnings that help to tell whether
// the library connection points at the right database. It works only while "Display Errors" is
// ticked.
#include <QString>
#include <functional>

namespace amb {

struct SharedState;

// Waits the given milliseconds.
using PauseStep = std::function<void(int)>;

// `DocType` exactly "F" looks for a folder, anything else for a document. True when the profile was
// found, and at once when "Display Errors" is not ticked. `pause` (empty: the thread sleeps) waits
// between the two looks.
bool VDoc(SharedState& state, const QString& Folder_Library, int Docnumber, const QString& DocType,
          const PauseStep& pause = {});

}  // namespace amb
