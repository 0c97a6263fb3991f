/*
 * Settles a level's folder names once its token has a value, and finishes the level before its
 * folder chain runs. FolderNamesAfterToken splits a multi-value field at ";" and puts the value in
 * place of its e-mail piece. FinishLevel squeezes double spaces, connects to the folder library,
 * and falls back to the template text as the one name.
 */
#include "engine/pipeline/LevelFolderNames.h"

#include "common/Log.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/VisibleText.h"
#include "common/library/LibraryConnection.h"
#include "engine/pipeline/DocumentRun.h"

namespace amb {

void FolderNamesAfterToken(SharedState& state, DocumentRun& doc, const QString& levelText,
                           const QString& value, int emailPiece) {
  doc.LevelFolderNames.clear();
  // Example: flag "Y" with "A; ;B" gives "A" and "B", dropping pieces that show nothing. Any other
  // flag keeps the text whole, semicolons included.
  if (doc.MultiValueFlag == QLatin1String("Y") && levelText.contains(u';')) {
    for (const QString& piece : levelText.split(u';')) {
      const QString name = Trim(piece);
      if (!NothingVisible(name)) doc.LevelFolderNames << name;
    }
    if (doc.LevelFolderNames.size() > 1)
      LogWithDash(
          state,
          InQuotes(levelText) +
              QStringLiteral(" is a multi-value field and needs to be broken up into %1 separate folder(s).")
                  .arg(doc.LevelFolderNames.size()));
  } else {
    doc.LevelFolderNames << levelText;
  }
  // An index outside the pieces, such as -1, means the token is not part of the e-mail template.
  if (emailPiece < 0 || emailPiece >= doc.EmailTemplatePieces.size()) return;
  LogNoteWithDash(state, [&]() -> QString {
    return QStringLiteral("Email Address Item ") + InQuotes(doc.EmailTemplatePieces[emailPiece]) +
           QStringLiteral(" parsed to ") + InQuotes(value);
  });
  doc.EmailTemplatePieces[emailPiece] = value;
}

bool FinishLevel(SharedState& state, DocumentRun& doc, int level) {
  QString& text = doc.TemplateItems[level - 1];
  // Reset so a chain that produces no folder reports failure rather than carrying over the
  // previous level's number.
  doc.LevelFolderNumber = 0;
  if (text.contains(QLatin1String("  "))) {
    LogNoteWithDash(state, [&]() -> QString {
      return QStringLiteral("Parsing duplicate spaces from Template string ") + InQuotes(text);
    });
    while (text.contains(QLatin1String("  "))) text.replace(QLatin1String("  "), QLatin1String(" "));
    LogNoteWithDash(
        state, [&]() -> QString { return QStringLiteral("Template string parsed to ") + InQuotes(text); });
  }
  if (!ConnectLibrary(state, doc.Folder_Library)) {
    WriteLog(state, QStringLiteral("Error: Unable to connect to folder library ") + doc.Folder_Library);
    return false;
  }
  // Names set earlier by OpenLevel or FolderNamesAfterToken are kept; only an empty list takes the
  // whole text.
  if (doc.LevelFolderNames.isEmpty()) doc.LevelFolderNames << text;
  return true;
}

}  // namespace amb
