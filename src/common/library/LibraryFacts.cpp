/*
 * Answers questions about the connected library and the session's libraries from the session
 * objects held in SharedState, and changes none of that state. Names read from the library object
 * come out empty when no library object is set. Library names are compared only through
 * SameLibrary. The REMOTE_LIBRARIES id query is built as text, with the name passed through
 * FixSQLText, and each thread remembers the parenthesised form for the last library and match it
 * was asked for.
 */
#include "common/library/LibraryFacts.h"

#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"
#include "platform/dm/DmDocuments.h"
#include "platform/dm/DmSqlObject.h"

namespace amb {

QString ConnectedLibraryName(const SharedState& state) {
  return state.Session.LibraryObject ? state.Session.LibraryObject->Name() : QString();
}

QString ConnectedUserId(const SharedState& state) {
  return state.Session.LibraryObject ? state.Session.LibraryObject->UserId() : QString();
}

bool SameLibrary(const QString& first, const QString& second) {
  // Both sides are trimmed before the case-blind compare, so " Docs " and "DOCS" name the same
  // library.
  return Trim(first).compare(Trim(second), Qt::CaseInsensitive) == 0;
}

bool IsOracle(const SharedState& state) {
  return dm::IsOracleVendor(state.Library.DatabaseEngine);
}

dm::ColumnUnits ColumnUnitsOf(const SharedState& state) {
  return dm::EngineColumnUnits(state.Library.DatabaseEngine);
}

QString RemoteLibraryIdQuery(const QString& library, LibraryNameMatch match) {
  const QString column = match == LibraryNameMatch::UpperCased ? QStringLiteral("UPPER(LIBRARY_NAME)")
                                                               : QStringLiteral("LIBRARY_NAME");
  // The match only decides the column side of the condition; the name goes into the literal
  // exactly as the caller gave it.
  return QStringLiteral("SELECT SYSTEM_ID FROM [OWNER].REMOTE_LIBRARIES WHERE %1 = '%2'")
      .arg(column, FixSQLText(library));
}

QString RemoteLibraryIdSql(const QString& library, LibraryNameMatch match) {
  // A filing asks for the same library's subquery in many statements: the last one is kept.
  thread_local struct {
    QString library;
    LibraryNameMatch match;
    QString sql;
  } last;
  // The text is rebuilt when it was never filled (a null sql) or when the library or match differs
  // from the last call on this thread. A repeat call with the same pair returns the stored text.
  if (last.sql.isNull() || last.match != match || last.library != library)
    last = {library, match, u'(' + RemoteLibraryIdQuery(library, match) + u')'};
  return last.sql;
}

dm::DmLibraryPtr FindSessionLibrary(const SharedState& state, const QString& name) {
  const dm::DmLibrariesPtr& libraries = state.Session.LibsObject;
  if (!libraries) return nullptr;
  // The collection counts from 1, so the loop runs from 1 to Count(). A null item is skipped, and
  // the first name that matches is returned.
  for (int i = 1; i <= libraries->Count(); ++i) {
    const dm::DmLibraryPtr library = libraries->Item(i);
    if (library && SameLibrary(library->Name(), name)) return library;
  }
  return nullptr;
}

QString PrimaryLibraryOfUser(SharedState& state, const QString& userId) {
  // The inner query turns the user's id into a PRIMARY_LIB id through PEOPLE, and the outer one
  // turns that id into a name in REMOTE_LIBRARIES. The name is trimmed of surrounding blanks.
  return Trim(RunForValue(
      state, QStringLiteral("SELECT LIBRARY_NAME FROM [OWNER].REMOTE_LIBRARIES "
                            "WHERE SYSTEM_ID = (SELECT PRIMARY_LIB FROM [OWNER].PEOPLE WHERE USER_ID = '%1')")
                 .arg(FixSQLText(userId))));
}

QString FolderLibraryName(const dm::DmFolderPtr& folder) {
  const dm::DmLibraryPtr library = folder ? folder->Library() : nullptr;
  return library ? library->Name() : QString();
}

}  // namespace amb
