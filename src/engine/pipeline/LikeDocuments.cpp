#include "engine/pipeline/LikeDocuments.h"

#include <QStringBuilder>
#include <utility>

#include "common/Log.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "common/library/LibraryConnection.h"
#include "common/library/LibraryFacts.h"
#include "common/library/QueueItem.h"
#include "common/library/QueueTableNames.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlNames.h"
#include "common/sql/SqlRunner.h"
#include "engine/pipeline/DocumentRun.h"
#include "engine/pipeline/LevelFolderChain.h"

namespace amb {

namespace {

// Whether a profile column holds numbers, as the data dictionary types it. A value goes into the
// statement as the column's type: a text column compared with a bare number would be converted
// row by row by the engine, and fail at the first text that is no number. Read once a batch for
// each library and column; a failed read is not kept.
bool NumberColumn(SharedState& state, const QString& column) {
  const std::pair key{ConnectedLibraryName(state), column};
  auto& known = state.Caches.NumberColumns;
  if (const auto it = known.constFind(key); it != known.constEnd()) return it.value();
  RunSQL(state,
         QStringLiteral("SELECT CMSTYPE FROM [OWNER].DOCSCOLUMN WHERE TBNAME = 'PROFILE' AND COLNAME = '%1'")
             .arg(FixSQLText(column)));
  const bool failed = SqlFailed(state);
  const bool number = SqlNumber(state) == 4;
  ReleaseSqlResults(state);
  if (!failed) known.insert(key, number);
  return number;
}

// "-?[0-9]+", whole, or before a line break that ends the text.
bool WholeNumber(QStringView value) {
  qsizetype end = value.size();
  if (end > 0 && value[end - 1] == u'\n') --end;
  qsizetype i = end > 0 && value[0] == u'-' ? 1 : 0;
  if (i >= end) return false;
  for (; i < end; ++i)
    if (value[i] < u'0' || value[i] > u'9') return false;
  return true;
}

// The condition on one column: its value as the column stores it (blanks around it belong to it),
// or, where the document has none, no value either (left out, every document would count as alike
// in that column).
QString QualifierCondition(SharedState& state, const QString& column, const QString& stored) {
  const QString value = Trim(stored);
  const bool number = NumberColumn(state, column);
  const QString p = QStringLiteral("P.") + column;
  if (value.isEmpty())
    return number ? p + QStringLiteral(" IS NULL")
                  : u'(' + p + QStringLiteral(" IS NULL OR ") + p + QStringLiteral(" = '')");
  if (number && WholeNumber(value)) return p + QStringLiteral(" = ") + value;
  return p + QStringLiteral(" = '") + DoubleApostrophes(stored) + u'\'';
}

// " AND <condition>" for each of the rule's qualifiers; `count` says how many.
QString QualifierText(SharedState& state, const DocumentRun& doc, int* count) {
  QString text = QStringLiteral("STATUS IN (0, 3)");
  *count = 0;
  for (const auto& q : state.Pipeline.RetroactiveQualifiers) {
    if (q.RuleNumber != doc.Rule || q.Column.isEmpty() || !IsPlainName(q.Column)) continue;
    const QString condition = QualifierCondition(state, q.Column, q.Value);
    LogNoteWithDash(state, [&] {
      return QStringLiteral("Adding qualifier ") + condition +
             QStringLiteral(" for adding existing documents into the queue");
    });
    text += QStringLiteral(" AND ") + condition;
    ++*count;
  }
  return text;
}

// The documents already in the folder, as its links in the connected library name them.
QString InFolder(int folder, const QString& folderLibrary) {
  return QStringLiteral(
             "(SELECT FI.DOCNUMBER FROM [OWNER].FOLDER_ITEM FI LEFT OUTER JOIN [OWNER].REMOTE_LIBRARIES PL ON PL.SYSTEM_ID = FI.PARENT_LIBRARY WHERE FI.PARENT = %1 AND PL.LIBRARY_NAME = '%2')")
      .arg(QString::number(folder), FixSQLText(folderLibrary));
}

// Asked once per document: whether the folder holds an item at all, which an index seek answers
// however many items it holds (counting them grew with the folder). A folder this road has just
// made holds nothing yet: should another workstation file into it meanwhile, the like documents are
// queued once more, which adds none that is queued or in the folder already.
bool FolderIsEmpty(SharedState& state, const DocumentRun& doc, const QString& folderLibrary) {
  using KnownFolder = SharedState::PipelineState::KnownFolder;
  if (std::exchange(state.Pipeline.MadeFolder, {}) == KnownFolder{folderLibrary, doc.ParentFolderNumber})
    return true;
  ConnectLibrary(state, folderLibrary);
  const double items = RunForNumber(
      state, u"SELECT COUNT(*) FROM [OWNER].REMOTE_LIBRARIES PL WHERE PL.LIBRARY_NAME = '" %
                 FixSQLText(folderLibrary) %
                 u"' AND EXISTS (SELECT 1 FROM [OWNER].FOLDER_ITEM FI WHERE FI.PARENT = " %
                 QString::number(doc.ParentFolderNumber) % u" AND FI.PARENT_LIBRARY = PL.SYSTEM_ID)");
  ConnectLibrary(state, doc.Document_Library);
  return items == 0;
}

// The queue rows whose document has the values: each row's profile is read by its number, so that
// only the queued documents are read and not the library's whole profile table.
QString QueuedAlike(const QString& qualifiers) {
  return QStringLiteral(
             "AND EXISTS (SELECT 1 FROM [OWNER].PROFILE P WHERE P.DOCNUMBER = NEEDS_FOLDERING.SID AND %1)")
      .arg(qualifiers);
}

void ClaimWaitingRows(SharedState& state, const QString& qualifiers, const QString& inFolder) {
  RunAndRelease(
      state, QStringLiteral("UPDATE [OWNER].NEEDS_FOLDERING SET STATUS = %1, LOCKED_BY = '%2' "
                            "WHERE STATUS = %3 AND (LOCKED_BY = '' OR LOCKED_BY IS NULL) "
                            "AND (TABLE_NAME <> 'FOLDER_ITEM' OR TABLE_NAME IS NULL) %4 AND SID NOT IN %5")
                 .arg(QString::number(kQueueClaimed), MachineLiteral(state), QString::number(kQueueWaiting),
                      QueuedAlike(qualifiers), inFolder));
}

void ReadClaimedRows(SharedState& state, const QString& qualifiers, const QString& inFolder,
                     std::vector<int>& filing) {
  const bool descending = state.Ui && state.Ui->CheckValue(QStringLiteral("CheckProcessOrder")) == 1;
  RunSQL(state, QStringLiteral("SELECT DISTINCT SID, STATUS FROM [OWNER].NEEDS_FOLDERING "
                               "WHERE STATUS = %1 AND LOCKED_BY = '%2' "
                               "AND (TABLE_NAME <> 'FOLDER_ITEM' OR TABLE_NAME IS NULL) %3 AND SID NOT IN %4 "
                               "ORDER BY SID %5")
                    .arg(QString::number(kQueueClaimed), MachineLiteral(state), QueuedAlike(qualifiers),
                         inFolder, descending ? QStringLiteral("DESC") : QStringLiteral("ASC")));
  if (!SqlFailed(state) && state.Session.SQLObject && state.Session.SQLObject->RowCount() > 0) {
    do {
      const int sid = ClampToInt(SqlNumber(state, 1));
      if (sid != 0 && std::find(filing.begin(), filing.end(), sid) == filing.end()) filing.push_back(sid);
    } while (SqlNextRow(state) != 0);
  }
  ReleaseSqlResults(state);
}

}  // namespace

std::vector<int> QueueLikeDocuments(SharedState& state, DocumentRun& doc) {
  std::vector<int> filing{doc.Docnumber};
  int qualifierCount = 0;
  const QString qualifiers = QualifierText(state, doc, &qualifierCount);
  if (doc.ParentFolderNumber == 0) return filing;
  // The folder's own library names its links, also when the rule's e-mail folder lives elsewhere.
  const QString folderLibrary = LevelItemLibraryFor(state, doc, doc.LevelFolderName);
  const QString library = ConnectedLibraryName(state);
  if (!FolderIsEmpty(state, doc, folderLibrary)) {
    ShowStatus(state, u"NOT Adding existing documents into the queue in library " % library %
                          u" that match the same criteria because the folder already had contents");
    WriteLog(state, DashLine());
    return filing;
  }
  // Without a qualifier every document of the library would count as alike.
  if (qualifierCount == 0) {
    LogWithDash(state,
                QStringLiteral("NOT Adding existing documents into the queue in library ") + library +
                    QStringLiteral(" because the rule names no profile value that like documents share"));
    return filing;
  }
  ShowStatus(state, QStringLiteral("Adding existing documents into the queue in library ") + library +
                        QStringLiteral(" that match the same criteria"));
  WriteLog(state, DashLine());
  const QString inFolder = InFolder(doc.ParentFolderNumber, folderLibrary);
  // Typed as documents, so the work check and the batch lock of a looping run take them.
  const bool typed = !state.Library.QueueTableNameColumn.isEmpty();
  RunAndRelease(
      state,
      QStringLiteral("INSERT INTO [OWNER].NEEDS_FOLDERING (SID, DOCSTATUS, STATUS, LOCKED_BY, RETRY_COUNT%1) "
                     "SELECT P.DOCNUMBER, P.STATUS, 0, '%2', 0%3 "
                     "FROM [OWNER].PROFILE P "
                     "LEFT OUTER JOIN [OWNER].APPS A ON A.SYSTEM_ID = P.APPLICATION "
                     "WHERE (%4) AND A.APPLICATION <> 'FOLDER' "
                     "AND NOT EXISTS (SELECT 1 FROM [OWNER].NEEDS_FOLDERING NF WHERE NF.SID = P.DOCNUMBER) "
                     "AND P.DOCNUMBER NOT IN %5")
          .arg(typed ? QStringLiteral(", TABLE_NAME") : QString(), MachineLiteral(state),
               typed ? QStringLiteral(", 'PROFILE'") : QString(), qualifiers, inFolder));
  if (ValAsInt(state.Rules.RulesArray[static_cast<size_t>(doc.Rule)][RuleRetroactive]) == 1) {
    ClaimWaitingRows(state, qualifiers, inFolder);
    ReadClaimedRows(state, qualifiers, inFolder, filing);
  }
  ShowStatus(state, QStringLiteral("Processing %1 document(s) in the queue in library ").arg(filing.size()) +
                        library +
                        QStringLiteral(" that match the same rule and need to go into the same folder"));
  WriteLog(state, DashLine());
  return filing;
}

}  // namespace amb
