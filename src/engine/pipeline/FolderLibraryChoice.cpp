#include "engine/pipeline/FolderLibraryChoice.h"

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

bool Names(const QString& setting) {
  return !setting.isEmpty() && setting != kNoneChoice;
}

// The primary library of the document's author or typist; empty when there is none.
QString PrimaryLibraryOf(SharedState& state, const char* person, int Docnumber) {
  RunSQL(
      state,
      QStringLiteral(
          "SELECT LIBRARY_NAME FROM [OWNER].REMOTE_LIBRARIES "
          "WHERE SYSTEM_ID = (SELECT PRIMARY_LIB FROM [OWNER].PEOPLE WHERE SYSTEM_ID = (SELECT %1 FROM [OWNER].PROFILE WHERE DOCNUMBER = %2))")
          .arg(QLatin1String(person))
          .arg(Docnumber));
  const bool found = state.Session.SQLObject && state.Session.SQLObject->RowCount() != 0 && !SqlFailed(state);
  const QString library = found ? Trim(SqlValue(state)) : QString();
  ReleaseSqlResults(state);
  return library;
}

void MarkSearchLibraries(SharedState& state, const DocumentRun& doc) {
  const auto libs = state.Session.LibsObject;
  const int count = libs ? libs->Count() : 0;
  for (int i = 1; i <= count; ++i) {
    const dm::DmLibraryPtr library = libs->Item(i);
    if (!library) continue;
    const QString name = library->Name().toUpper();
    const bool search = name == Trim(doc.Folder_Library).toUpper() || name == doc.Document_Library.toUpper();
    if (search)
      WriteLog(state, QStringLiteral("Setting ") + library->Name() +
                          QStringLiteral(" as a Search Library for processing this document"));
    library->SetIsSearchLibrary(search);
  }
  WriteLog(state, DashLine());
}

}  // namespace

void ChooseFolderLibrary(SharedState& state, DocumentRun& doc) {
  const QString& fallback = state.Rules.DefaultFolderLibrary;
  if (Names(fallback)) {
    doc.Folder_Library = fallback;
    LogWithDash(state, QStringLiteral("Unless overridden, the folder library will be set as the default '") +
                           fallback + QStringLiteral("' "));
  }
  const QString ruleLibrary = state.Rules.RulesArray[static_cast<size_t>(doc.Rule)][RuleMasterfolderLibrary];
  if (Names(ruleLibrary) || Names(fallback)) {
    if (ruleLibrary == QLatin1String("[AUTHOR]") || ruleLibrary == QLatin1String("[TYPIST]")) {
      const bool author = ruleLibrary == QLatin1String("[AUTHOR]");
      doc.Folder_Library = ConnectedLibraryName(state);
      LogWithDash(state, QStringLiteral("The folder library will be the primary library of the document's ") +
                             (author ? QStringLiteral("Author") : QStringLiteral("Typist")));
      const QString primary = PrimaryLibraryOf(state, author ? "AUTHOR" : "TYPIST", doc.Docnumber);
      if (!primary.isEmpty()) doc.Folder_Library = primary;
    } else if (Names(ruleLibrary)) {
      doc.Folder_Library = ruleLibrary;
      LogWithDash(state,
                  QStringLiteral("The folder library is explicitly set in the rule as ") + ruleLibrary);
    }
  } else {
    doc.Folder_Library = doc.Document_Library;
    LogWithDash(state, QStringLiteral("The folder library is set as '") + ruleLibrary +
                           QStringLiteral("' and will be the document library ") + doc.Document_Library);
  }
  if (doc.Folder_Library.isEmpty() && !doc.FolderLibraryAtRuleLoop.isEmpty()) {
    doc.Folder_Library = doc.FolderLibraryAtRuleLoop;
    LogWithDash(state, QStringLiteral("Note: the folder library is blank and so will be set to ") +
                           doc.FolderLibraryAtRuleLoop);
  }
  LogWithDash(state, QStringLiteral("Folder Library: ") + doc.Folder_Library);
  MarkSearchLibraries(state, doc);
}

}  // namespace amb
