#pragma once
// Filing an item into a folder: a document ("P") or a sub-folder ("F") linked under folder `Parent`
// after the rights and state checks, the folder kept in name order, metadata copied between folder
// and item, and the rule's security applied.
#include <QString>

namespace amb {

struct SharedState;

// True when the item is in the folder afterwards, also when it was there already; False on a
// refusal or a failure. The library connected on entry is connected again on return.
bool AddFolderItem(SharedState& state, int Docnumber, int Parent, const QString& DocType, int ThisRule,
                   const QString& Folder_Library, const QString& Document_Library);

}  // namespace amb
