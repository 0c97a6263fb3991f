/*
 * Picks the library in which the rule's folders are found or created, then sets the session's
 * search-library marks to match. The default folder library applies first, and the rule's own
 * master-folder library overrides it. "[AUTHOR]" or "[TYPIST]" resolves to that person's primary
 * library through SQL, falling back to the connected library. With neither setting named, the
 * document's library is used, and a blank result takes the library kept at the rule loop. Each
 * decision is logged before the marks are set.
 */
#include "engine/pipeline/FolderLibraryChoice.h"

#include <QStringBuilder>

#include "common/Log.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/rules/RuleRecord.h"
#include "common/sql/SqlRunner.h"
#include "engine/pipeline/DocumentRun.h"
#include "engine/pipeline/ProfileLookups.h"
#include "platform/dm/DmSession.h"

namespace amb {

namespace {

// Both an empty setting and the none choice count as "not set".
bool Names(const QString& setting) {
  return !setting.isEmpty() && setting != kNoneChoice;
}

// The primary library of the document's author or typist; empty when there is none.
QString PrimaryLibraryOf(SharedState& state, const char* person, int Docnumber) {
  // Three nested look-ups: the profile's AUTHOR or TYPIST column gives a person, that person's
  // PRIMARY_LIB gives a remote library id, and the id gives the library name. `person` is spliced
  // in as a column name; the only caller passes "AUTHOR" or "TYPIST".
  RunSQL(
      state,
      QStringLiteral(
          "SELECT LIBRARY_NAME FROM [OWNER].REMOTE_LIBRARIES "
          "WHERE SYSTEM_ID = (SELECT PRIMARY_LIB FROM [OWNER].PEOPLE WHERE SYSTEM_ID = (SELECT %1 FROM [OWNER].PROFILE WHERE DOCNUMBER = %2))")
          .arg(QLatin1String(person), QString::number(Docnumber)));
  // No SQL object, no rows or a failed query all give an empty name, so the caller keeps its
  // fallback.
  const bool found = state.Session.SQLObject && state.Session.SQLObject->RowCount() != 0 && !SqlFailed(state);
  const QString library = found ? Trim(SqlValue(state)) : QString();
  // Results are released whether or not a name was found.
  ReleaseSqlResults(state);
  return library;
}

// Every library in the session list gets its flag written, true or false, so marks left by an
// earlier document are cleared. Names compare case-insensitively; the folder library is trimmed
// first, the document library is not.
void MarkSearchLibraries(SharedState& state, const DocumentRun& doc) {
  const auto libs = state.Session.LibsObject;
  const int count = libs ? libs->Count() : 0;
  const QString folderLibrary = Trim(doc.Folder_Library).toUpper();
  const QString documentLibrary = doc.Document_Library.toUpper();
  for (int i = 1; i <= count; ++i) {
    const dm::DmLibraryPtr library = libs->Item(i);
    if (!library) continue;
    const QString name = library->Name().toUpper();
    const bool search = name == folderLibrary || name == documentLibrary;
    if (search)
      WriteLog(state, u"Setting " % library->Name() % u" as a Search Library for processing this document");
    library->SetIsSearchLibrary(search);
  }
  WriteLog(state, DashLine());
}

}  // namespace

void ChooseFolderLibrary(SharedState& state, DocumentRun& doc) {
  const QString& fallback = state.Rules.DefaultFolderLibrary;
  if (Names(fallback)) {
    doc.Folder_Library = fallback;
    LogNoteWithDash(state, [&]() -> QString {
      return u"Unless overridden, the folder library will be set as the default '" % fallback % u"' ";
    });
  }
  // The rule's own setting, read from the rule record's master-folder library column, outranks the
  // default.
  const QString ruleLibrary = state.Rules.RulesArray[static_cast<size_t>(doc.Rule)][RuleMasterfolderLibrary];
  // Example: default "ARCHIVE" with an empty rule setting enters this branch, matches neither
  // inner case, and keeps "ARCHIVE". Only when both settings are unset does the document library
  // take over.
  if (Names(ruleLibrary) || Names(fallback)) {
    if (ruleLibrary == QLatin1String("[AUTHOR]") || ruleLibrary == QLatin1String("[TYPIST]")) {
      const bool author = ruleLibrary == QLatin1String("[AUTHOR]");
      // The connected library stands in for when the person's primary library cannot be found.
      doc.Folder_Library = ConnectedLibraryName(state);
      LogNoteWithDash(state, [&]() -> QString {
        return u"The folder library will be the primary library of the document's " %
               (author ? QStringView(u"Author") : QStringView(u"Typist"));
      });
      const QString primary = PrimaryLibraryOf(state, author ? "AUTHOR" : "TYPIST", doc.Docnumber);
      if (!primary.isEmpty()) doc.Folder_Library = primary;
    } else if (Names(ruleLibrary)) {
      doc.Folder_Library = ruleLibrary;
      LogNoteWithDash(state, [&]() -> QString {
        return u"The folder library is explicitly set in the rule as " % ruleLibrary;
      });
    }
  } else {
    // The log line shows the rule's setting even when it is empty or the none choice.
    doc.Folder_Library = doc.Document_Library;
    LogNoteWithDash(state, [&]() -> QString {
      return u"The folder library is set as '" % ruleLibrary % u"' and will be the document library " %
             doc.Document_Library;
    });
  }
  // A blank result from any branch falls back to the library recorded at the rule loop; if that is
  // blank too, the folder library stays blank.
  if (doc.Folder_Library.isEmpty() && !doc.FolderLibraryAtRuleLoop.isEmpty()) {
    doc.Folder_Library = doc.FolderLibraryAtRuleLoop;
    LogNoteWithDash(state, [&]() -> QString {
      return u"Note: the folder library is blank and so will be set to " % doc.FolderLibraryAtRuleLoop;
    });
  }
  LogNoteWithDash(state, [&]() -> QString { return u"Folder Library: " % doc.Folder_Library; });
  // Marking comes last so it sees the final folder library.
  MarkSearchLibraries(state, doc);
}

}  // namespace amb
