#include "engine/pipeline/ColumnTokens.h"

#include <QStringBuilder>
#include <utility>

#include "common/Log.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/VisibleText.h"
#include "common/library/LibraryConnection.h"
#include "common/sql/SqlNames.h"
#include "common/sql/SqlRunner.h"
#include "engine/pipeline/DocumentRun.h"
#include "engine/pipeline/LevelFolderNames.h"
#include "engine/pipeline/PercentToken.h"
#include "engine/pipeline/ProfileLookups.h"
#include "engine/pipeline/WorkspaceUsers.h"

namespace amb {

namespace {

// "50%" becomes "50 pct. ": no value brings a "%" into the level's text.
QString WithoutPercent(QString value) {
  for (int at = value.indexOf(u'%'); at >= 0; at = value.indexOf(u'%')) {
    QString before = value.left(at);
    while (before.endsWith(u' ')) before.chop(1);
    QString after = value.mid(at + 1);
    while (after.startsWith(u' ')) after.remove(0, 1);
    value = before + QStringLiteral(" pct. ") + after;
  }
  return value;
}

void RecordFirstLink(SharedState& state, const DocumentRun& doc, const QString& column,
                     const QString& value) {
  for (const auto& row : state.Pipeline.RetroactiveQualifiers)
    if (row.RuleNumber == doc.Rule && row.Column == column) return;
  state.Pipeline.RetroactiveQualifiers.push_back({doc.Rule, QStringLiteral("P"), column, value});
}

void RecordColumnValue(SharedState& state, const QString& table, const QString& column,
                       const QString& value) {
  for (auto& row : state.Pipeline.TemplateColumnValues)
    if (row.Table == table && row.Column == column) {
      row.Value = value;
      return;
    }
  state.Pipeline.TemplateColumnValues.push_back({table, column, value});
}

struct Chain {
  QString Item;
  QString Table = QStringLiteral("PROFILE");
  QString KeyColumn = QStringLiteral("DOCNUMBER");
  QString Lookup;
  QString Column;
  QString Value;
  QString LastColumn;
};

// The value as the column stores it (blanks around it kept); the cache holds it so.
QString ReadValue(SharedState& state, const Chain& c) {
  const QString library = ConnectedLibraryName(state);
  const LookupKey key{library, c.Column, c.Table, c.KeyColumn, c.Lookup};
  const QString cached = state.Pipeline.TemplateValueCache.Find(key);
  if (!Trim(cached).isEmpty()) {
    LogNoteWithDash(state, [&]() -> QString {
      return QStringLiteral("Using template value ") + c.KeyColumn + u' ' + c.Column + QStringLiteral(" (") +
             c.Lookup + QStringLiteral(") from table ") + c.Table + QStringLiteral(" in library ") + library +
             QStringLiteral(" as ") + InQuotes(Trim(cached));
    });
    return cached;
  }
  if (c.Column.isEmpty() || c.Table.isEmpty() || c.KeyColumn.isEmpty() || c.Lookup.isEmpty()) return {};
  LogNoteWithDash(state, [&]() -> QString {
    return QStringLiteral("Parsing ") + c.Column + QStringLiteral(" value from ") + c.Table +
           QStringLiteral(" in library ") + library;
  });
  const LinkValue link = ReadLinkValue(state, c.Column, c.Table, c.KeyColumn, c.Lookup);
  if (link.Value.isEmpty()) return {};
  state.Pipeline.TemplateValueCache.Add(key, link.Stored);
  LogNoteWithDash(state, [&]() -> QString {
    return QStringLiteral("Adding template value for the ") + c.KeyColumn + QStringLiteral(" of the ") +
           c.Column + QStringLiteral(" (") + c.Lookup + QStringLiteral(") from table ") + c.Table +
           QStringLiteral(" in library ") + library + QStringLiteral(" as ") + InQuotes(link.Value);
  });
  return link.Stored;
}

// The document's own columns that the tokens of `items` start from and that the data dictionary
// lists as the profile's foreign keys, in their order, each once.
QStringList DocumentColumnsOf(const SharedState& state, const QStringList& items) {
  const QString library = ConnectedLibraryName(state);
  QStringList columns;
  for (const QString& item : items) {
    const QList<QStringView> pieces = QStringView(item).split(u'%');
    for (qsizetype i = 1; i < pieces.size() - 1; i += 2) {
      const QStringView piece = pieces[i];
      const QString column = Trim(piece.left(piece.indexOf(u'.')).toString());
      const ForeignColumn* facts = state.Caches.ForeignColumns.Find(library, column);
      if (!IsPlainName(column) || columns.contains(column) || !facts ||
          facts->HoldingTable != QLatin1String("PROFILE") || facts->ForeignTable.isEmpty() ||
          Trim(facts->MultiValue).toUpper() == QLatin1String("Y"))
        continue;
      columns << column;
    }
  }
  return columns;
}

// The columns that the document's tokens start from are read in one statement when the first token
// needs one. The road writes nothing to the document's profile before its filing; a save by another
// workstation meanwhile queues the document again, to be filed by the values it saved. The tokens
// of the levels after the first one's are among those it looked for.
void ReadDocumentColumns(SharedState& state, DocumentRun& doc, int level) {
  if (std::exchange(doc.TemplateColumnsRead, true)) return;
  const QStringList columns = DocumentColumnsOf(state, doc.TemplateItems.mid(level - 1));
  const QString library = ConnectedLibraryName(state);
  const QString docnumber = QString::number(doc.Docnumber);
  const auto keyOf = [&](const QString& column) {
    return LookupKey{library, column, QStringLiteral("PROFILE"), QStringLiteral("DOCNUMBER"), docnumber};
  };
  if (columns.size() < 2) return;
  // Once a column is known for this document, an earlier token has read them.
  for (const QString& column : columns)
    if (!state.Pipeline.TemplateValueCache.Find(keyOf(column)).isEmpty()) return;
  RunSQL(state, u"SELECT " % columns.join(u',') % u" FROM [OWNER].PROFILE WHERE DOCNUMBER = " % docnumber);
  if (!SqlFailed(state) && SqlRowCount(state) > 0)
    for (int i = 0; i < columns.size(); ++i)
      state.Pipeline.TemplateValueCache.Add(keyOf(columns[i]), SqlValue(state, i + 1));
  ReleaseSqlResults(state);
}

// The foreign table of the link's column becomes the table of the next link; the multi-value flag
// follows the column.
void StepToForeignTable(SharedState& state, DocumentRun& doc, Chain& c) {
  doc.MultiValueFlag.clear();
  const ColumnFacts facts = FindForeignColumn(state, c.Table, c.Column);
  if (!facts.Learned || !facts.Facts.ForeignTable.isEmpty())
    doc.MultiValueFlag = Trim(facts.Facts.MultiValue).toUpper();
  if (!facts.Facts.ForeignTable.isEmpty()) c.Table = facts.Facts.ForeignTable;
}

void FollowChain(SharedState& state, DocumentRun& doc, Chain& c) {
  bool firstRecorded = false;
  while (!c.Item.isEmpty()) {
    const int dot = c.Item.indexOf(u'.');
    c.Column = dot < 0 ? c.Item : Trim(c.Item.left(dot));
    c.Item = dot < 0 ? QString() : Trim(c.Item.mid(dot + 1));
    const QString stored = ReadValue(state, c);
    // A value of control or format characters alone shows nothing: it is no value, as an empty one.
    c.Value = NothingVisible(stored) ? QString() : Trim(stored);
    c.LastColumn = c.Column;
    if (c.Value.isEmpty()) {
      LogNoteWithDash(state, [&]() -> QString {
        return QStringLiteral("Notice: Unable to retrieve the ") + c.Column + QStringLiteral(" value from ") +
               c.Table + QStringLiteral(" in library ") + ConnectedLibraryName(state);
      });
      // The folder stands for documents without this value: like documents lack it as well.
      if (!firstRecorded) RecordFirstLink(state, doc, c.Column, QString());
      return;
    }
    // Like documents are found by the value as stored, not as the folder's name writes it.
    if (!firstRecorded) RecordFirstLink(state, doc, c.Column, stored);
    c.Value = WithoutPercent(c.Value);
    CollectLinkedUsers(state, doc, {c.Item, c.Table, c.Column, c.Value, c.Lookup});
    firstRecorded = true;
    RecordColumnValue(state, c.Table, c.Column, c.Value);
    StepToForeignTable(state, doc, c);
    if (doc.MultiValueFlag == QLatin1String("Y")) {
      LogWithDash(state, c.Column + QStringLiteral(" is a multi-value column"));
      const QString list = MultiValueList(state, c.Column, doc.Docnumber);
      if (!list.isEmpty()) {
        // Keyword codes are values like any other: a "%" in one would start a token again.
        c.Value = WithoutPercent(list);
        return;
      }
    }
    c.KeyColumn = QStringLiteral("SYSTEM_ID");
    c.Lookup = c.Value;
  }
}

// "%LEFT<n>%" / "%RIGHT<n>%" after the token: applied to the value and consumed from the remainder.
void ApplyModifier(Chain& c, QString& remainder) {
  if (!ApplyLengthModifier(c.Value, remainder)) c.Value = Trim(c.Value);
}

int EmailPieceOf(const DocumentRun& doc, const QString& token) {
  for (int i = 0; i < doc.EmailTemplatePieces.size(); ++i)
    if (doc.EmailTemplatePieces[i].toUpper() == token.toUpper()) return i;
  return -1;
}

// An empty level becomes "Catchall" where the rule allows empty levels; false where the rule ends
// for the document. A level's text that shows nothing (tabs, line breaks, NULs, other control or
// format characters alone) is empty: the platform refuses some of them as a name, and a folder named
// by the others could not be told from an empty one.
bool EmptyLevelTaken(SharedState& state, QString& text, int level, bool emptyAllowed) {
  if (!NothingVisible(text)) return true;
  if (!emptyAllowed) {
    LogWithDash(state, QStringLiteral("Warning: The template is empty - cannot process this folder level"));
    return false;
  }
  LogNoteWithDash(
      state, [&]() -> QString { return QStringLiteral("Assigning Catchall value to item #%1").arg(level); });
  text = QStringLiteral("Catchall");
  return true;
}

}  // namespace

StageEnd ResolveColumnTokens(SharedState& state, DocumentRun& doc, int level) {
  QString& text = doc.TemplateItems[level - 1];
  const bool emptyAllowed =
      ValAsInt(state.Rules.RulesArray[static_cast<size_t>(doc.Rule)][RuleEmptyFolders]) == 1;
  while (text.contains(u'%')) {
    if (!ConnectLibrary(state, doc.Document_Library)) {
      WriteLog(state, QStringLiteral("Error: Unable to connect to library ") + doc.Document_Library);
      return StageEnd::EndDocument;
    }
    const int p = text.indexOf(u'%');
    if (p + 1 >= text.size()) break;
    const PercentToken taken = TakePercentToken(text, p);
    if (taken.ClosingAdded) LogWithDash(state, QStringLiteral("Adding ending percent (%) to Template item"));
    const QString token = Trim(taken.Token);
    if (token.isEmpty()) break;
    ReadDocumentColumns(state, doc, level);

    Chain chain;
    chain.Item = token;
    chain.Lookup = QString::number(doc.Docnumber);
    const int emailPiece = EmailPieceOf(doc, token);
    FollowChain(state, doc, chain);
    QString remainder = taken.After;
    ApplyModifier(chain, remainder);
    if (chain.Value.isEmpty() && !chain.LastColumn.isEmpty() && !emptyAllowed)
      LogNoteWithDash(state, [&]() -> QString {
        return QStringLiteral("Item ") + chain.LastColumn + QStringLiteral(" has an empty value");
      });
    text = Trim(QStringView(text).left(p) % chain.Value % remainder);
    if (!EmptyLevelTaken(state, text, level, emptyAllowed)) return StageEnd::LeaveRule;
    LogNoteWithDash(
        state, [&]() -> QString { return QStringLiteral("Template String parsed to ") + InQuotes(text); });
    FolderNamesAfterToken(state, doc, text, chain.Value, emailPiece);
  }
  // A level the template writes as a tab alone is as empty as a value of one.
  if (!NothingVisible(text)) return StageEnd::Next;
  if (!EmptyLevelTaken(state, text, level, emptyAllowed)) return StageEnd::LeaveRule;
  doc.LevelFolderNames = QStringList{text};
  return StageEnd::Next;
}

}  // namespace amb
