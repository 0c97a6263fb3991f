/*
 * Applies the two profile updates a level's folder gets after its folder chain, both by SQL in the
 * level's item library. For the client picked by the name check, a folder the chain created copies
 * the document type and language that belong to the document's matter. At the rule's e-mail level,
 * the pieces built from the e-mail template are joined into one address and written to the
 * folder's PD_ADDRESSEE. Each update checks its data first and logs a warning instead of failing,
 * and nothing is reported back to the caller.
 */
#include "engine/pipeline/FolderProfileUpdates.h"

#include "common/Log.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryConnection.h"
#include "common/library/LibraryFacts.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"
#include "engine/pipeline/DocumentRun.h"

namespace amb {

namespace {

// SameLibrary decides whether the library is already the connected one, so an equal library is not
// connected again.
bool ConnectIfOther(SharedState& state, const QString& library) {
  return SameLibrary(ConnectedLibraryName(state), library) || ConnectLibrary(state, library);
}

// A sub-query that must find exactly one row before its value is written: one that finds none
// would blank the column, one that finds several would fail the whole update.
bool FindsOneRow(SharedState& state, const QString& fromWhere) {
  // Example: a TYPE_ID held by two DOCUMENTTYPES rows counts 2, so the DOCUMENTTYPE assignment is
  // left out rather than failing the whole UPDATE.
  return RunForNumber(state, QStringLiteral("SELECT COUNT(*) ") + fromWhere) == 1;
}

void CopyMatterValues(SharedState& state, const DocumentRun& doc) {
  ShowStatus(state, QStringLiteral("Processing special Profile Language and DocumentType update for ") +
                        state.Program.ClientName);
  WriteLog(state, DashLine());
  QString matter, client, type;
  // Matter, client and type are read in the document's library; they stay empty if that library
  // cannot be connected.
  if (ConnectLibrary(state, doc.Document_Library)) {
    RunSQL(state, QStringLiteral(
                      "SELECT M.MATTER_ID, C.CLIENT_ID, D.TYPE_ID "
                      "FROM [OWNER].MATTER M, [OWNER].CLIENT C, [OWNER].DOCUMENTTYPES D, [OWNER].PROFILE P "
                      "WHERE P.MATTER = M.SYSTEM_ID AND M.CLIENT_ID = C.SYSTEM_ID "
                      "AND P.DOCUMENTTYPE = D.SYSTEM_ID AND P.DOCNUMBER = ") +
                      QString::number(doc.Docnumber));
    // Values are taken in the order of the SELECT: matter, client, type.
    matter = SqlValue(state, 1);
    client = SqlValue(state, 2);
    type = SqlValue(state, 3);
    ReleaseSqlResults(state);
  }
  // The rest runs in the level's item library, where the folder lives. An empty type is still
  // tried; an empty matter or client stops here.
  if (matter.isEmpty() || client.isEmpty() || !ConnectLibrary(state, doc.LevelItemLibrary)) return;
  // The item library's rows are found by the text identifiers read above. Its own SYSTEM_ID and
  // LANGUAGE values are what gets written.
  const QString typeSource =
      QStringLiteral("FROM [OWNER].DOCUMENTTYPES WHERE TYPE_ID = ") + QuotedSqlText(type);
  const QString languageSource =
      QStringLiteral(
          "FROM [OWNER].MATTER "
          "WHERE MATTER_ID = %1 AND CLIENT_ID = (SELECT SYSTEM_ID FROM [OWNER].CLIENT WHERE CLIENT_ID = %2)")
          .arg(QuotedSqlText(matter), QuotedSqlText(client));
  QStringList sets;
  if (FindsOneRow(state, typeSource))
    sets << QStringLiteral("DOCUMENTTYPE = (SELECT SYSTEM_ID %1)").arg(typeSource);
  if (FindsOneRow(state, languageSource))
    sets << QStringLiteral("FMD_LANG = (SELECT LANGUAGE %1)").arg(languageSource);
  // One warning covers either or both missing values; it does not say which one was missing.
  if (sets.size() < 2)
    LogWithDash(state,
                QStringLiteral("Warning: The document type %1 or the matter %2 of client %3 is not found "
                               "once in library %4 - the folder keeps its value")
                    .arg(type, matter, client, ConnectedLibraryName(state)));
  // With nothing found there is no UPDATE; a single found value is still written on its own.
  if (sets.isEmpty()) return;
  // The update targets the level's folder, not the document.
  RunAndRelease(state, QStringLiteral("UPDATE [OWNER].PROFILE SET ") + sets.join(QStringLiteral(", ")) +
                           QStringLiteral(" WHERE DOCNUMBER = ") + QString::number(doc.LevelFolderNumber));
}

void SetEmailAddress(SharedState& state, const DocumentRun& doc) {
  QString address;
  // Pieces are appended in order and only the outer spaces are trimmed at each step. Example:
  // "first", ".", "last" give "first.last".
  for (const QString& piece : doc.EmailTemplatePieces) address = Trim(address + piece);
  if (address.isEmpty() || !ConnectIfOther(state, doc.LevelItemLibrary)) return;
  const QString folder = QString::number(doc.LevelFolderNumber);
  // A folder that already has an address keeps it.
  if (!Trim(RunForValue(state, QStringLiteral("SELECT PD_ADDRESSEE FROM [OWNER].PROFILE WHERE DOCNUMBER = ") +
                                   folder))
           .isEmpty())
    return;
  // The folder itself has no address at this point, so any count above zero means another profile
  // in the library already carries the address.
  if (RunForNumber(state, QStringLiteral("SELECT COUNT(*) FROM [OWNER].PROFILE WHERE PD_ADDRESSEE = ") +
                              QuotedSqlText(address)) != 0) {
    LogWithDash(state,
                QStringLiteral("Cannot set the eMail address for this folder to ") + InQuotes(address) +
                    QStringLiteral(" - the address is currently assigned to another item in library ") +
                    ConnectedLibraryName(state));
    return;
  }
  LogWithDash(state, QStringLiteral("Setting eMail address for this folder to ") + InQuotes(address));
  RunAndRelease(state, QStringLiteral("UPDATE [OWNER].PROFILE SET PD_ADDRESSEE = ") + QuotedSqlText(address) +
                           QStringLiteral(" WHERE DOCNUMBER = ") + folder);
}

}  // namespace

void UpdateFolderProfile(SharedState& state, DocumentRun& doc, int level) {
  // Only folders the chain created, with FolderFound false, take the matter's values; found
  // folders keep theirs.
  if (state.Program.ClientName.left(6).toUpper() == QLatin1String("HOLDAR") && !doc.FolderFound)
    CopyMatterValues(state, doc);
  // The address is set only at the rule's e-mail level and only when the e-mail template was cut
  // into pieces.
  if (level == doc.EmailLevel && !doc.EmailTemplatePieces.isEmpty()) SetEmailAddress(state, doc);
}

}  // namespace amb
