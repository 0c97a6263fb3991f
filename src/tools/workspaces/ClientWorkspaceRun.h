#pragma once
// What the client workspace builder carries from one step of a library's work to the next.
#include <QString>
#include <QStringList>
#include <vector>

namespace amb {

struct SharedState;

// A user that may log on to the library, with the registry row the step found beside the user.
struct BuilderUser {
  int PeopleId = 0;    // PEOPLE.SYSTEM_ID
  QString UserId;      // PEOPLE.USER_ID
  int RegistryId = 0;  // the control record, or the workspace node of the configured name
  bool Marked = false;
};

struct BuilderRun {
  QString Workspace;      // as entered
  QString FolderLibrary;  // trimmed
  QStringList Libraries;
  int Position = 0;  // 1-based place of the library in hand
  QString Library;   // the library in hand, as the DM session names it
  // The users whose workspace of the configured name exists, one entry per workspace node.
  std::vector<BuilderUser> Users;
  // Libraries left out, control records and workspaces the run could not make whole, and libraries
  // in which statements failed.
  int Failures = 0;
  // Every user of the library in hand that should have the workspace is in Users: no control
  // record or workspace failed to be made, no statement failed, before the list was read.
  bool EveryUserListed = false;
};

// The users' condition shared by the user queries: may log on, and belong to the library in hand
// or to none. `alias` is the PEOPLE table's alias followed by a point, or empty.
QString LibraryUsersCondition(const BuilderRun& run, const QString& alias);

}  // namespace amb
