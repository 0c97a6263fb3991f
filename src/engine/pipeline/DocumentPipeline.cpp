/*
 * Files one document per ProcessDocument call. The call records the error counts, status text and
 * connected library at entry. WorkDocument then settles the two libraries, checks the profile,
 * adds a results row, matches rules and has RuleLoop run each matched rule through expansion and,
 * when FolderStages are given, filing. Exceptions from that work are logged as errors, and a
 * statement failure counted since entry turns a success into a failure. CommonExit then reconnects
 * the starting library, drops the profile and folder objects and writes the outcome into the
 * results row. ProcessFolderItem and MoveDoc pass straight to the next stages, or mark filing
 * deferred when there are none.
 */
#include "engine/pipeline/DocumentPipeline.h"

#include <QStringBuilder>
#include <utility>

#include "common/Log.h"
#include "common/SharedState.h"
#include "common/Skippable.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "common/library/LibraryConnection.h"
#include "common/library/QueueTableNames.h"
#include "common/library/SessionGuard.h"
#include "common/sql/SqlNames.h"
#include "common/sql/SqlRunner.h"
#include "engine/pipeline/DocumentRun.h"
#include "engine/pipeline/FolderStages.h"
#include "engine/pipeline/ProfileLookups.h"
#include "engine/pipeline/RuleExpansion.h"
#include "engine/pipeline/RuleMatcher.h"
#include "engine/pipeline/StageTimes.h"
#include "platform/dm/DmClient.h"
#include "platform/dm/DmDocuments.h"
#include "platform/dm/DmFactory.h"
#include "platform/dm/DmSession.h"

namespace amb {

namespace {

// The UI control that shows the rule in hand in both its text and its tool tip; ShowRule with an
// empty string clears both.
const QString kRuleLabel = QStringLiteral("LabelRuleNameText");

// The text starts with "dddd-dd-dd", in ASCII digits.
bool StartsWithIsoDay(QStringView text) {
  if (text.size() < 10) return false;
  for (int i = 0; i < 10; ++i) {
    const char16_t c = text[i].unicode();
    // Positions 4 and 7 must be dashes and the other eight of the first ten must be digits, so
    // "dddd-dd-dd" passes, while a one-digit month or a slash separator fails.
    if (i == 4 || i == 7 ? c != u'-' : c < u'0' || c > u'9') return false;
  }
  return true;
}

// A stored date and time as "YYYY-MM-DD"; empty when it is none.
QString DateText(const QString& stored) {
  const QString text = Trim(stored);
  // Text already in day form keeps its first ten characters, dropping any time part; anything else
  // is parsed as an ISO date-time and reformatted, and text that gives no valid moment yields an
  // empty string.
  if (StartsWithIsoDay(text)) return text.left(10);
  const QDateTime moment = WallClockFromIsoText(text);
  return moment.isValid() ? moment.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

void RefreshViews(SharedState& state) {
  // The command line is upper-cased first, so "/rv" in any case also turns the refresh off;
  // without a DM session there is nothing to refresh.
  if (state.Program.CommandLine.toUpper().contains(QLatin1String("/RV")) || !state.Session.Dm) return;
  if (const dm::DmClientCommandsPtr commands = state.Session.Dm->ClientCommands())
    commands->RunCommand(QString(), QString(), dm::kRefreshAllViews, 0, nullptr);
}

// The rule or document in hand while a scope lasts, for the causes of the errors met in it; the one
// before comes back after it.
template <typename Value>
class InHand {
 public:
  // std::exchange puts the new value in the slot and keeps the old one, which the destructor puts
  // back; nested scopes, a rule inside a document, therefore restore in reverse order. Copying is
  // deleted so the old value is put back exactly once.
  InHand(Value& slot, Value value) : slot_(slot), before_(std::exchange(slot, std::move(value))) {}
  ~InHand() { slot_ = std::move(before_); }
  InHand(const InHand&) = delete;
  InHand& operator=(const InHand&) = delete;

 private:
  Value& slot_;
  Value before_;
};

void ShowRule(SharedState& state, const QString& text) {
  if (!state.Ui) return;
  state.Ui->SetText(kRuleLabel, text);
  state.Ui->SetToolTip(kRuleLabel, text);
}

// What the common exit needs of the call.
struct Call {
  DocumentRun doc;
  // When the document's work began: its time is a span, also when it runs past midnight.
  QDateTime started;
  // Status bar text at entry, put back by CommonExit.
  QString savedStatus;
  QString startingLibrary;
  // Counts at entry: CommonExit's callers compare the current counts with these, so only this
  // document's errors and failed statements count against it.
  int errorsAtEntry = 0;
  int failedStatementsAtEntry = 0;
  // Stays -1 unless AddResultsRow ran; while it is negative CommonExit writes no cell, so a
  // document stopped before its checks passed never gets a row.
  int resultsRow = -1;
  int resultsColumn = 0;
};

// When only one of the two libraries is given, it is used for both. When neither is given, both
// take the connected library and a warning is logged. When both are given they are kept as they
// are, and a folder library that differs is logged.
void SettleLibraries(SharedState& state, DocumentRun& doc) {
  const QString folder = Trim(doc.Folder_Library);
  const QString document = Trim(doc.Document_Library);
  if (folder.isEmpty() && !document.isEmpty()) {
    doc.Folder_Library = document;
  } else if (document.isEmpty() && !folder.isEmpty()) {
    doc.Document_Library = folder;
  } else if (folder.isEmpty() && document.isEmpty()) {
    const QString connected = ConnectedLibraryName(state);
    LogWithDash(state,
                QStringLiteral("Warning: No folder or document library specified to process document #") +
                    QString::number(doc.Docnumber) + QStringLiteral(" will use library ") + connected);
    doc.Folder_Library = connected;
    doc.Document_Library = connected;
  }
  if (doc.Folder_Library != doc.Document_Library)
    LogWithDash(state, QStringLiteral("Folder Library is ") + doc.Folder_Library);
}

// A profile read that failed (a deadlock, a lost connection) says nothing about the document: it
// is not taken for deleted, and its row waits for another attempt.
bool Unread(SharedState& state, const DocumentRun& doc, bool* finished) {
  // The results of the failed read are released before logging. The false return with `finished`
  // false makes WorkDocument return false, so the document is reported as not done.
  ReleaseSqlResults(state);
  LogWithDash(state, QStringLiteral("Document #") + QString::number(doc.Docnumber) +
                         QStringLiteral(" could not be read in library ") + ConnectedLibraryName(state) +
                         QStringLiteral(" - it stays queued"));
  *finished = false;
  return false;
}

// The document checks; true when the document is to be worked, else `finished` holds the result.
// The profile is read once for the status and the storage checks: nothing is written between them.
bool DocumentReady(SharedState& state, DocumentRun& doc, bool* finished) {
  const QString n = QString::number(doc.Docnumber);
  *finished = true;
  // A read counts only when the statement ran, no SQL failure was recorded and a result object
  // exists; otherwise the status is set to 0 and the document goes to Unread.
  const bool read =
      RunSQL(state,
             QStringLiteral("SELECT P.STATUS, P.LAST_EDIT_DATE, P.STORAGETYPE, A.APPLICATION, A.SYSTEM_ID "
                            "FROM [OWNER].PROFILE P "
                            "LEFT OUTER JOIN [OWNER].APPS A ON A.SYSTEM_ID = P.APPLICATION "
                            "WHERE P.DOCNUMBER = ") +
                 n) &&
      !SqlFailed(state) && state.Session.SQLObject;
  if (!read) {
    state.Run.CurrentDocStatus = 0;
    return Unread(state, doc, finished);
  }
  const bool found = state.Session.SQLObject->RowCount() != 0;
  // Columns are read from 1 in select order: 1 status, 2 last edit date, 3 storage type, 4
  // application, 5 the APPS system id.
  state.Run.CurrentDocStatus = found ? ValAsInt(SqlValue(state, 1)) : 0;
  // A profile whose application is not in APPS has no storage type, date or application here.
  const bool application = found && !Trim(SqlValue(state, 5)).isEmpty();
  doc.DocumentDate = application ? DateText(SqlValue(state, 2)) : QString();
  doc.StorageType = application ? Trim(SqlValue(state, 3)) : QString();
  doc.Application = application ? SqlValue(state, 4).toUpper() : QString();
  ReleaseSqlResults(state);
  // `finished` is still true on this return and on those below it, so a vanished, unavailable,
  // excluded or deleted-storage document makes the call succeed rather than wait.
  if (!found) {
    WriteLog(state, QStringLiteral("Document #") + n + QStringLiteral(" no longer exists in library ") +
                        ConnectedLibraryName(state));
    return false;
  }
  if (state.Run.CurrentDocStatus != kDocumentAvailable) {
    WriteLog(state, QStringLiteral("Document #") + n + QStringLiteral(" status is ") +
                        QString::number(state.Run.CurrentDocStatus) + QStringLiteral(" - cannot continue"));
    return false;
  }
  const QString exclude = Trim(state.Rules.ProfileExcludeColumn);
  // The column name is placed into the SQL text by arg(), so only a plain name is queried; any
  // other text is warned about and the test is skipped.
  if (!exclude.isEmpty() && !IsPlainName(exclude)) {
    LogWithDash(state, QStringLiteral("Warning: The exclusion column ") + exclude +
                           QStringLiteral(" is not a column name - documents are not tested against it"));
  } else if (!exclude.isEmpty()) {
    const QString value = Trim(RunForValue(
        state, QStringLiteral("SELECT %1 FROM [OWNER].PROFILE WHERE DOCNUMBER = %2").arg(exclude, n)));
    // Only the trimmed value "Y", in exactly that case, or a value whose Val is 1 bypasses the
    // document.
    if (value == QLatin1String("Y") || Val(value) == 1) {
      WriteLog(state, QStringLiteral("Document #") + n + QStringLiteral(" bypass column ") + exclude +
                          QStringLiteral(" value is ") + value);
      return false;
    }
  }
  // Documents with storage type "D" are skipped unless DoDeletedDocs is non-zero.
  if (doc.StorageType == QLatin1String("D") && state.Rules.DoDeletedDocs == 0) {
    WriteLog(state, QStringLiteral("Document #") + n + QStringLiteral(" StorageType is Delete - skipping"));
    return false;
  }
  return true;
}

void AddResultsRow(SharedState& state, Call& call) {
  if (!state.Ui) return;
  // Once the list holds more than 100 rows it is cleared completely before the new row is added.
  if (state.Ui->ResultRowCount() > 100) state.Ui->ClearResults();
  const QString stamp = state.LocalNow().toString(QStringLiteral("yy/MM/dd-HH:mm:ss"));
  // With exactly one library the library column is left out, so the status cell is column 2
  // instead of 3; a missing LibsObject counts as several libraries.
  const bool oneLibrary = state.Session.LibsObject && state.Session.LibsObject->Count() == 1;
  const QString n = QString::number(call.doc.Docnumber);
  call.resultsRow = state.Ui->AddResultRow(
      oneLibrary ? QStringList{n, stamp, QStringLiteral("Working...")}
                 : QStringList{n, call.doc.Document_Library, stamp, QStringLiteral("Working...")});
  call.resultsColumn = oneLibrary ? 2 : 3;
}

// Runs the matched rules in matching order for one document. It stops at a rule that ends the
// document, a move that ends rule work, or a cancel.
class RuleLoop {
 public:
  RuleLoop(SharedState& state, DocumentRun& doc, FolderStages* next)
      : state_(state), doc_(doc), next_(next) {}

  // False when a rule ended the document.
  bool Run() {
    const int count = static_cast<int>(state_.Pipeline.MatchedRules.size());
    for (int place = 1; place <= count; ++place) {
      // Each rule starts from the folder library recorded before the loop, because the previous
      // rule's work gets doc_ by reference and can change Folder_Library.
      if (!doc_.FolderLibraryAtRuleLoop.isEmpty()) doc_.Folder_Library = doc_.FolderLibraryAtRuleLoop;
      // The document library is reconnected before every rule, and a failed connection ends the
      // document with false.
      if (!ConnectLibrary(state_, doc_.Document_Library)) {
        WriteLog(state_, QStringLiteral("Error: Unable to connect to library ") + doc_.Document_Library);
        return false;
      }
      doc_.Place = place;
      doc_.Rule = state_.Pipeline.MatchedRules[static_cast<size_t>(place - 1)];
      bool filingRan = false;
      if (!RunRule(&filingRan)) return false;
      // A move can stop the loop only after filing actually ran for this rule.
      if (filingRan && MoveStops()) break;
      RefreshViews(state_);
      // Cancel is checked only between rules, so the rule in hand always finishes, and the loop
      // still returns true.
      if (state_.Run.CancelFlag) {
        LogWithDash(state_,
                    QStringLiteral("Cancel was pressed - no further rules will be processed for document #") +
                        QString::number(doc_.Docnumber));
        break;
      }
    }
    return true;
  }

 private:
  const RuleRecord& Rule() const { return state_.Rules.RulesArray[static_cast<size_t>(doc_.Rule)]; }

  bool RunRule(bool* filingRan) {
    const QString name = Rule()[RuleName];
    // Rules whose upper-cased purpose contains the autobuilder marker are skipped and count as
    // done.
    if (Rule()[RulePurpose].toUpper().contains(kAutobuilderPurposeMarker)) {
      LogWithDash(state_, QStringLiteral("Not processing AUTOBUILDER rule \"") + name + u'"');
      return true;
    }
    const QString rule = QString::number(doc_.Rule) + QStringLiteral(" - ") + name;
    ShowRule(state_, rule);
    // From here until the return, errors are attributed to text such as "12 - Client" for rule 12
    // named Client.
    const InHand<QString> ruleInHand(state_.Run.RuleInHand, rule);
    if (Trim(Rule()[RuleTemplate]).isEmpty()) {
      LogWithDash(state_, QStringLiteral("Document #") + QString::number(doc_.Docnumber) +
                              QStringLiteral(" Rule ") + QString::number(doc_.Place) +
                              QStringLiteral(" has no template"));
      return true;
    }
    ReadRuleValues(state_, doc_);
    // EndDocument ends the whole document and LeaveRule moves on to the next rule; any other end
    // goes on to filing.
    const StageEnd end = ExpandRule(state_, doc_, next_);
    if (end == StageEnd::EndDocument) return false;
    if (end == StageEnd::LeaveRule) return true;
    if (!next_) return LeaveQueued();
    // A failed reconnect skips filing for this rule but lets later rules run, because filingRan
    // stays false.
    if (!ConnectLibrary(state_, doc_.Document_Library)) return true;
    // Filing is not built on values that a failed statement read; the document ends instead.
    if (StatementFailedInDocument(state_, doc_)) return false;
    next_->FileIntoFolder(state_, doc_);
    *filingRan = true;
    return true;
  }

  // Without folder creation and filing the expanded document is not filed: its row waits.
  bool LeaveQueued() {
    LogWithDash(state_, QStringLiteral("Warning: Folder creation and filing are not available - document #") +
                            QString::number(doc_.Docnumber) +
                            QStringLiteral(" was not filed and stays queued"));
    // Returning false ends the document unfiled; CommonExit also reads FilingDeferred when it
    // picks the result text.
    state_.Run.FilingDeferred = true;
    return false;
  }

  bool MoveStops() {
    // The loop stops only when the rule moves into its folder (RuleMoveInto is 1), the document
    // was actually moved and ContinueOnMove is 0; otherwise later rules still run.
    if (ValAsInt(Rule()[RuleMoveInto]) != 1 || !doc_.DocumentMoved || state_.Rules.ContinueOnMove != 0)
      return false;
    LogWithDash(state_, QStringLiteral("Document #") + QString::number(doc_.Docnumber) +
                            QStringLiteral(" was Moved into this folder - no more rules will be applied"));
    return true;
  }

  SharedState& state_;
  DocumentRun& doc_;
  FolderStages* next_;
};

// Steps after the entry guard up to the totals; the result of the document.
bool WorkDocument(SharedState& state, Call& call, FolderStages* next) {
  DocumentRun& doc = call.doc;
  SettleLibraries(state, doc);
  // The per-document tables are started before anything connects or reads.
  StartDocumentTables(state);
  state.Pipeline.CurrentDocNumber = doc.Docnumber;
  state.Pipeline.CurrentDocLibrary = doc.Document_Library;
  if (!ConnectLibrary(state, doc.Document_Library)) {
    WriteLog(state, QStringLiteral("Error: Unable to connect to library ") + doc.Document_Library);
    return false;
  }
  bool finished = true;
  // A false from DocumentReady ends the document with its `finished` flag: true for a document
  // that is done with but not worked, false for a profile that could not be read.
  if (!DocumentReady(state, doc, &finished)) return finished;
  AddResultsRow(state, call);

  const QString n = QString::number(doc.Docnumber);
  // GetRules returns a negative value on an error, 0 when nothing matched, and otherwise the
  // number of matched rules.
  const int matched = GetRules(state, doc.Docnumber, doc.Document_Library);
  if (matched < 0) {
    WriteLog(state, QStringLiteral("Document #") + n +
                        QStringLiteral(" caused an error while attempting to identify rules in library ") +
                        ConnectedLibraryName(state));
    doc.ErrorSeen = true;
    return false;
  }
  if (matched == 0) {
    WriteLog(state, QStringLiteral("Document #") + n + QStringLiteral(" profile did not match any rules"));
    // This text later replaces "Finished" in the results cell.
    state.Pipeline.ResultText = QStringLiteral("No rules");
    return true;
  }
  // The snapshot that RuleLoop restores before each rule.
  doc.FolderLibraryAtRuleLoop = doc.Folder_Library;
  LogNoteWithDash(state, [&]() -> QString {
    return u"There are " % QString::number(matched) % u" rule(s) that match Document #" % n;
  });
  if (!RuleLoop(state, doc, next).Run()) return false;

  ShowRule(state, QString());
  // The span is measured between two full date-times, so it stays right past midnight; for
  // example, 4500 ms gives 4.5 seconds, which is over 4 and is logged.
  const double elapsed = static_cast<double>(call.started.msecsTo(state.Moment())) / 1000.0;
  if (elapsed > 4)
    LogWithDash(state, QStringLiteral("Note: The total processing time for document #") + n +
                           QStringLiteral(" was ") + FormatWhole(elapsed) + QStringLiteral(" second(s)."));
  bool result = true;
  // For example, 3 errors at entry and 5 now logs 2 errors and fails the document.
  if (state.Run.ErrorsCount != call.errorsAtEntry) {
    WriteLog(state, QStringLiteral("There were %1 error(s) encountered while processing document #")
                            .arg(state.Run.ErrorsCount - call.errorsAtEntry) +
                        n);
    doc.ErrorSeen = true;
    result = false;
  }
  RefreshViews(state);
  return result;
}

// A failure nobody caught on the way: the document is not filed and its row waits.
void RunTimeError(SharedState& state, Call& call, const QString& description) {
  Skippable([&] {
    // The error is logged under the name ProcessDocument with the exception text, which is empty
    // for a non-standard exception.
    LogError(state, 0, QStringLiteral("ProcessDocument"), description);
    WriteLog(state, QStringLiteral("Error: Processing document to folder"));
  });
  // ErrorSeen together with a false result makes CommonExit show "Error".
  call.doc.ErrorSeen = true;
}

// A statement that failed while the document was worked leaves its work unfinished even where the
// step that met it went on: the document is not reported filed, and its row waits for another try.
bool NoStatementFailed(SharedState& state, Call& call) {
  // For example, 7 failed statements at entry and 9 now gives 2: the document is logged, counted
  // as a stage error and reported unfinished.
  const int failed = state.Run.FailedStatements - call.failedStatementsAtEntry;
  if (failed == 0) return true;
  LogWithDash(state,
              QStringLiteral("Error: %1 statement(s) failed while document #%2 was processed - it stays "
                             "queued")
                  .arg(QString::number(failed), QString::number(call.doc.Docnumber)));
  CountStageError(state);
  call.doc.ErrorSeen = true;
  return false;
}

// Each closing step is taken whatever the one before it did.
void CommonExit(SharedState& state, Call& call, bool result) {
  Skippable([&] { WriteLog(state, DashLine()); });
  // The library connected when the call began is connected again, whichever library the rules left
  // connected.
  Skippable([&] { ConnectLibrary(state, call.startingLibrary); });
  Skippable([&] {
    state.Session.FolderObject.reset();
    if (state.Session.ProfileObject) state.Session.ProfileObject->Close();
  });
  // The profile object is dropped after its close attempt, outside the guarded step.
  state.Session.ProfileObject.reset();
  // Result text: "Error" for a failure with ErrorSeen; ResultText (such as "No rules") for a
  // success that set it; "Finished" for any other success without deferred filing; otherwise "Not
  // Foldered".
  QString text = QStringLiteral("Not Foldered");
  if (call.doc.ErrorSeen && !result)
    text = QStringLiteral("Error");
  else if (result && !state.Pipeline.ResultText.isEmpty())
    text = state.Pipeline.ResultText;
  // A document left for a later pass without a word of why is not filed, though nothing failed.
  else if (result && !state.Run.FilingDeferred)
    text = QStringLiteral("Finished");
  Skippable([&] {
    if (!state.Ui || call.resultsRow < 0) return;
    state.Ui->SetResultCell(call.resultsRow, call.resultsColumn, text);
    // When the CheckLogMethod box reads 0, a successful document's row is removed, and only failed
    // rows stay in the list.
    if (state.Ui->CheckValue(QStringLiteral("CheckLogMethod")) == 0 && result)
      state.Ui->RemoveResultRow(call.resultsRow);
  });
  Skippable([&] { ShowRule(state, QString()); });
  Skippable([&] {
    if (state.Ui) state.Ui->SetStatusText(call.savedStatus);
  });
  Skippable([&] {
    WriteLog(state, QStringLiteral("Finished processing document #") + QString::number(call.doc.Docnumber));
    WriteLog(state, EqualsLine());
  });
}

}  // namespace

bool DocumentPipeline::ProcessDocument(SharedState& state, int Docnumber, int Parent,
                                       const QString& Document_Library, const QVariant& Folder_Library) {
  // These two early returns happen before any state is recorded, so no exit steps or log lines
  // follow them.
  if (!LibraryCommandMayStart(state, QStringLiteral("ProcessDocument"))) return false;
  if (Docnumber == 0) return false;
  Call call;
  call.doc.Docnumber = Docnumber;
  call.doc.Parent = Parent;
  call.doc.Document_Library = Document_Library;
  call.doc.Folder_Library = Folder_Library.toString();
  // Entry snapshots that WorkDocument, NoStatementFailed and CommonExit compare against or
  // restore.
  call.started = state.Moment();
  call.savedStatus = state.Ui ? state.Ui->StatusText() : QString();
  call.startingLibrary = ConnectedLibraryName(state);
  call.errorsAtEntry = state.Run.ErrorsCount;
  call.failedStatementsAtEntry = state.Run.FailedStatements;
  call.doc.FailedStatementsAtStart = state.Run.FailedStatements;
  // The document number stays in hand for the whole call, CommonExit included.
  const InHand<int> documentInHand(state.Run.DocumentInHand, Docnumber);
  bool result = false;
  try {
    result = WorkDocument(state, call, next_);
  } catch (const std::exception& e) {
    // The exception text is converted from the local 8-bit encoding.
    RunTimeError(state, call, QString::fromLocal8Bit(e.what()));
  } catch (...) {
    RunTimeError(state, call, QString());
  }
  // Only a success is checked for failed statements; a failure stays a failure.
  if (result) result = NoStatementFailed(state, call);
  CommonExit(state, call, result);
  return result;
}

bool DocumentPipeline::ProcessFolderItem(SharedState& state, int SID, const QString& SID_Library) {
  // Without next stages the folder item is not worked: a warning is logged, filing is marked
  // deferred and false is returned.
  if (next_) return next_->ProcessFolderItem(state, SID, SID_Library);
  LogWithDash(state, QStringLiteral("Warning: Filing is not available - folder item #") +
                         QString::number(SID) + QStringLiteral(" in library ") + SID_Library +
                         QStringLiteral(" stays queued"));
  state.Run.FilingDeferred = true;
  return false;
}

bool DocumentPipeline::MoveDoc(SharedState& state, int Parent, int Docnumber, const QString& Folder_Library,
                               const QString& Document_Library, int RuleNumber) {
  // The move is handed to the next stages when they exist; otherwise it is logged as not done and
  // filing is deferred.
  if (next_) return next_->MoveDoc(state, Parent, Docnumber, Folder_Library, Document_Library, RuleNumber);
  LogWithDash(state, QStringLiteral("Warning: Filing is not available - document #") +
                         QString::number(Docnumber) + QStringLiteral(" was not moved"));
  state.Run.FilingDeferred = true;
  return false;
}

}  // namespace amb
