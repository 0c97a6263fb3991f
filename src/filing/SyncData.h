#pragma once
// Keeping the profile values of a folder and of an item filed in it in step. Up to three passes
// copy column values: from the sync item (the document in process, or the item itself) into the
// child item's empty columns; from the sync item into the parent folder's empty columns (queued
// folder items, and installations of the HOLDAR client); and from the parent folder into the child
// item (for a queued folder item the folder's values win).
#include <QString>

namespace amb {

struct SharedState;

// `DocType` "F" a sub-folder, "P" a document filed by a rule, "FI" a queued folder item. True when
// every pass ran (or had nothing to do); False when an object cannot be opened, a save fails or the
// user may not change the item. The connected library is the same on return.
bool SyncData(SharedState& state, int Parent, int Docnumber, const QString& Folder_Library,
              const QString& Document_Library, const QString& DocType, int ThisRule);

}  // namespace amb
