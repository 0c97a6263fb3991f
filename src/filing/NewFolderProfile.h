#pragma once
// The new folder object of a folder creation: its profile filled from the user's defaults, from a
// source profile (the document the folder is made for, or the parent folder) and with its own
// standard columns, then the profile and the folder saved in the connected library (internal to
// filing).
#include <QString>

#include "platform/dm/DmDocuments.h"

namespace amb {

struct SharedState;

struct NewFolderRequest {
  QString Name;  // cleaned
  int Parent = 0;
  bool Public = false;
  int SourceNumber = 0;  // 0: nothing is copied
  QString SourceLibrary;
  QString ParentLibrary;  // for the log
};

// The saved folder's number; 0 after a failure, which is logged. A profile that was saved but whose
// folder could not be saved is deleted again; one that could not be is left to the next creation of
// the name (see CreateFolder).
int SaveNewFolder(SharedState& state, const NewFolderRequest& request);

// Deletes the profile of folder `number` in `library` with its log lines. True when it is gone.
bool RemoveFolderProfile(SharedState& state, int number, const QString& library);

}  // namespace amb
