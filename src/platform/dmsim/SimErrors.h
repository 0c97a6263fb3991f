#pragma once
// Error numbers of the library simulator. The platform leaves its error numbers to the
// implementation; these are the simulator's choice:
//
//   1000 + n   the database engine failed with SQLite result code n (1001 a general error such as
//              "no such table", 1005 the library stayed locked by another workstation past the busy
//              timeout, 1007 the rows of a query pass what the simulator keeps, 1019 a constraint
//              failed)
//   2001       the statement uses a form the simulator does not run (it is never run altered)
//   2002       a subquery used as a value returned more than one row
//   2003       a value is longer than its column allows
//   2004       the text holds more than one statement
//   2005       the SQL object is not logged on, not bound to a known library, or lost
//   2006       the statement uses a construct of the other engine's dialect
//   2007       the object named by GRANT/REVOKE does not exist
//   2008       the library file cannot be opened
//   2009       the profile (or folder) to delete or save is no longer in the library
//
// Every error text starts with bracketed source tags: "[DMSIM][SQL Server]" or "[DMSIM][Oracle]",
// then "[SQLite]" for errors the database engine raised, then the message.
#include <QString>

#include "platform/dmsim/SessionConfig.h"

namespace amb::dmsim {

inline constexpr int kErrEngineBase = 1000;
inline constexpr int kErrUnsupported = 2001;
inline constexpr int kErrSubqueryRows = 2002;
inline constexpr int kErrValueTooLong = 2003;
inline constexpr int kErrMultipleStatements = 2004;
inline constexpr int kErrNotConnected = 2005;
inline constexpr int kErrForeignDialect = 2006;
inline constexpr int kErrObjectMissing = 2007;
inline constexpr int kErrLibraryFile = 2008;
inline constexpr int kErrNotFound = 2009;

inline QString EngineTag(Engine engine) {
  return engine == Engine::Oracle ? QStringLiteral("[DMSIM][Oracle] ")
                                  : QStringLiteral("[DMSIM][SQL Server] ");
}

}  // namespace amb::dmsim
