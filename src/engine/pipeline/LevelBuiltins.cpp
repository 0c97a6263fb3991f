/*
 * Prepares one template level before its folders are looked for. An optional "{library}" prefix
 * can switch doc.Folder_Library. An item with no "%" becomes the level's single folder name.
 * Built-in tokens such as dates and library names are replaced in the item, and at level 1 in the
 * e-mail template too. A "%#number.column%" token takes a column from another document's profile.
 * At level 1 the e-mail template is then cut into pieces, and the worked item is written back into
 * doc.TemplateItems for the later steps.
 */
#include "engine/pipeline/LevelBuiltins.h"

#include <QLocale>
#include <functional>
#include <optional>

#include "common/Log.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/VisibleText.h"
#include "common/library/LibraryConnection.h"
#include "common/library/LibraryFacts.h"
#include "common/sql/SqlNames.h"
#include "common/sql/SqlRunner.h"
#include "engine/pipeline/DocumentRun.h"
#include "platform/dm/DmSession.h"

namespace amb {

namespace {

// The library a "{name}" prefix names; empty when it names none.
QString LevelLibrary(SharedState& state, const DocumentRun& doc, const QString& name) {
  // Aliases match exactly and case-sensitively against the name that TakeLibraryPrefix has already
  // trimmed.
  static const QStringList documentTokens = {QStringLiteral("%DOCUMENT_LIBRARY%"),
                                             QStringLiteral("%DOC_LIBRARY%"),
                                             QStringLiteral("%DOC_LIB%"),
                                             QStringLiteral("%DOCLIB%"),
                                             QStringLiteral("%DOCLIBRARY%"),
                                             QStringLiteral("%DOCUMENTLIBRARY%"),
                                             QStringLiteral("%DL%")};
  static const QStringList folderTokens = {QStringLiteral("%FOLDER_LIBRARY%"), QStringLiteral("%FOLDER_LIB%"),
                                           QStringLiteral("%FOLDERLIB%"), QStringLiteral("%FOLDERLIBRARY%"),
                                           QStringLiteral("%FL%")};
  if (documentTokens.contains(name)) return doc.Document_Library;
  if (folderTokens.contains(name)) return doc.Folder_Library;
  // A template names a library as the session spells it.
  const dm::DmLibraryPtr library = FindSessionLibrary(state, name);
  return library && library->Name() == name ? name : QString();
}

void TakeLibraryPrefix(SharedState& state, DocumentRun& doc, QString& item) {
  // Example: "{%DL%} Clients" leaves item "Clients" and sets the folder library to the document
  // library. An unclosed "{" loses only the brace. An empty or unknown name loses the prefix and
  // leaves the folder library as it was.
  if (!item.startsWith(u'{')) return;
  item = Trim(item.mid(1));
  const int close = item.indexOf(u'}');
  if (close < 0) return;
  const QString name = Trim(item.left(close));
  item = Trim(item.mid(close + 1));
  if (name.isEmpty()) return;
  const QString library = LevelLibrary(state, doc, name);
  if (library.isEmpty()) return;
  doc.Folder_Library = library;
  LogWithDash(state,
              QStringLiteral("Folder library for this level set by template to ") + doc.Folder_Library);
}

QString DocumentLibraryDescription(SharedState& state, const DocumentRun& doc) {
  // The connected library's description is the starting value; the document library's own
  // description replaces it when the session holds that library.
  QString description = state.Session.LibraryObject ? state.Session.LibraryObject->Description() : QString();
  if (const dm::DmLibraryPtr library = FindSessionLibrary(state, doc.Document_Library))
    description = library->Description();
  return description;
}

// "%#<number>.<column>%": the column of another document's profile.
std::pair<QString, QString> OtherDocumentToken(SharedState& state, const QString& item) {
  // Only the first "%#" in the item is handled. Example: "Ref %#1234.ABSTRACT%" runs SELECT
  // ABSTRACT ... WHERE DOCNUMBER = 1234 and returns the token "%#1234.ABSTRACT%" with the trimmed
  // value.
  const int start = item.indexOf(QLatin1String("%#"));
  if (start < 0) return {};
  const QString after = item.mid(start + 2);
  const int close = after.indexOf(u'%');
  const QString text = close < 0 ? after : after.left(close);
  QString value;
  const int dot = text.indexOf(u'.');
  if (dot >= 0) {
    const QString number = FormatWhole(Val(text.left(dot)));
    const QString column = Trim(text.mid(dot + 1));
    // A number that formats as "0" or a column that fails IsPlainName runs no query. The value
    // stays empty, so the token is removed from the item.
    if (number != QLatin1String("0") && !column.isEmpty() && IsWholeNumber(number) && IsPlainName(column))
      value = Trim(RunForValue(
          state, QStringLiteral("SELECT %1 FROM [OWNER].PROFILE WHERE DOCNUMBER = %2").arg(column, number)));
  }
  // A value that shows nothing is no value, as a column token's.
  if (NothingVisible(value)) value.clear();
  return {QStringLiteral("%#") + text + u'%', value};
}

void ReplaceBuiltins(SharedState& state, DocumentRun& doc, QString& item, int level) {
  // Most items hold none of the tokens: a value is worked out only for a token that is there.
  std::optional<QDate> day;
  // The date is read once at most, on the first date token, so every date token in one call shows
  // the same day.
  const auto today = [&] {
    if (!day) day = state.Now().date();
    return *day;
  };
  const std::pair<QString, std::function<QString()>> builtins[] = {
      {QStringLiteral("%LIBRARY%"), [&] { return doc.Document_Library; }},
      {QStringLiteral("%DATE%"), [&] { return today().toString(QStringLiteral("yyyy-MM-dd")); }},
      {QStringLiteral("%YEAR%"), [&] { return today().toString(QStringLiteral("yyyy")); }},
      {QStringLiteral("%MONTH%"), [&] { return today().toString(QStringLiteral("MM")); }},
      {QStringLiteral("%DAY%"), [&] { return today().toString(QStringLiteral("dd")); }},
      {QStringLiteral("%MONTHNAME%"),
       [&] { return QLocale::system().monthName(today().month(), QLocale::LongFormat); }},
      {QStringLiteral("%LIBRARY_DESC%"), [&] { return DocumentLibraryDescription(state, doc); }},
      {QStringLiteral("%DOCUMENT_LIBRARY%"), [&] { return doc.Document_Library; }},
      {QStringLiteral("%FOLDER_LIBRARY%"), [&] { return doc.Folder_Library; }},
  };
  // Each token starts with a "%": a text is searched for them only where one of them starts.
  const auto holdsToken = [&](QStringView text) {
    for (qsizetype at = text.indexOf(u'%'); at >= 0; at = text.indexOf(u'%', at + 1))
      for (const auto& builtin : builtins)
        if (text.sliced(at).startsWith(builtin.first)) return true;
    return false;
  };
  // The replacement loop runs only when the item, or at level 1 the e-mail template, holds a
  // built-in token.
  if (holdsToken(item) || (level == 1 && holdsToken(doc.EmailTemplate)))
    for (const auto& [token, valueOf] : builtins) {
      // Only the first occurrence of each token is replaced, in the item and in the template
      // alike.
      const int at = item.indexOf(token);
      const int inMail = level == 1 ? doc.EmailTemplate.indexOf(token) : -1;
      if (at < 0 && inMail < 0) continue;
      // A value that shows nothing is no value, as a column token's.
      const QString shown = valueOf();
      const QString value = NothingVisible(shown) ? QString() : Trim(shown);
      if (at >= 0) item.replace(at, token.size(), value);
      if (inMail >= 0) doc.EmailTemplate.replace(inMail, token.size(), value);
    }
  // "%#" tokens are handled after the built-ins, so a built-in value can supply the number or the
  // column.
  if (item.contains(QLatin1String("%#"))) {
    const auto [token, value] = OtherDocumentToken(state, item);
    const int at = item.indexOf(token);
    if (at >= 0) item.replace(at, token.size(), value);
  }
}

// Each "%" is a separator: token names and literal text become alternate pieces. Example:
// "%FIRST%.%LAST%@x" gives "FIRST", ".", "LAST", "@x". Built-ins are already replaced by this
// point.
void CutEmailTemplate(DocumentRun& doc) {
  QString remaining = doc.EmailTemplate;
  for (remaining = Trim(remaining); !remaining.isEmpty(); remaining = Trim(remaining)) {
    const int at = remaining.indexOf(u'%');
    if (at < 0) {
      doc.EmailTemplatePieces << remaining;
      break;
    }
    if (at > 0) doc.EmailTemplatePieces << Trim(remaining.left(at));
    remaining = remaining.mid(at + 1);
  }
}

}  // namespace

// The level begins in the document's library, so the token queries read that library.
bool OpenLevel(SharedState& state, DocumentRun& doc, int level) {
  if (!ConnectLibrary(state, doc.Document_Library)) {
    WriteLog(state, QStringLiteral("Error: Unable to connect to library ") + doc.Document_Library);
    return false;
  }
  QString item = doc.TemplateItems[level - 1];
  LogNoteWithDash(state, [&]() -> QString {
    return QStringLiteral("Template item #%1: ").arg(level) + u'"' + item + u'"';
  });
  TakeLibraryPrefix(state, doc, item);
  doc.LevelFolderNames.clear();
  // The "%" test is made before the built-ins are replaced. An item with no tokens is its own
  // folder name as written after the prefix, while an item with tokens leaves the list empty for
  // the later steps to fill.
  if (!item.contains(u'%')) doc.LevelFolderNames << item;
  ReplaceBuiltins(state, doc, item, level);
  if (level == 1 && !doc.EmailTemplate.isEmpty()) CutEmailTemplate(doc);
  // The worked text is written back so the later steps and FinishLevel see the replaced tokens.
  doc.TemplateItems[level - 1] = item;
  return true;
}

// Example: "%APPS.CLIENT%" becomes "APPSCLIENT", and "%MATTER%" becomes "MATTER".
QString CleanTemplateToken(const QString& text) {
  if (text.isEmpty()) return {};
  QString copy = text;
  copy.remove(u'%');
  if (copy.startsWith(QLatin1String("APPS."))) return QStringLiteral("APPS") + copy.mid(5);
  return copy;
}

}  // namespace amb
