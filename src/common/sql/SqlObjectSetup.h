#pragma once
// A fresh SQL object for the library being connected, and what the rest of the system needs to
// write SQL for that library's database: engine code, registry comparison, operators, the quoting
// of NEXT, the engine's name, and SQL Server's version and compatibility level.
#include <QString>

namespace amb {

struct SharedState;
struct LibraryCacheEntry;

// Creates and binds the SQL object and works out the engine dialect. False when the object cannot
// be created (with `failure` set) or the engine is still unknown after one more attempt (with
// `failure` empty).
bool SetUpSqlObject(SharedState& state, LibraryCacheEntry& entry, const QString& library, QString* failure);

// SQL Server's product version and the database's compatibility level (engines other than Oracle).
void DetectDatabaseVersions(SharedState& state, LibraryCacheEntry& entry, const QString& library);

// Year and major version from a version text "2012 - 11.0.2100.60 (X64)"; year 0 without " - ".
struct SqlServerRelease {
  int Year = 0;
  int Major = 0;
};
SqlServerRelease ParseSqlServerRelease(const QString& versionText);

}  // namespace amb
