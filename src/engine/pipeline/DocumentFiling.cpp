#include "engine/pipeline/DocumentFiling.h"

#include <QElapsedTimer>
#include <QStringBuilder>

#include "common/Log.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "common/library/LibraryFacts.h"
#include "common/library/QueueItem.h"
#include "common/library/QueueTableNames.h"
#include "common/sql/ScalarRow.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"
#include "engine/pipeline/DocumentRun.h"
#include "engine/pipeline/FolderOperations.h"
#include "engine/pipeline/StageTimes.h"
#include "engine/runloop/QueueDisposal.h"
#include "filing/FilingSteps.h"

namespace amb {

namespace {

const QString kTree = QStringLiteral("TVRules");

const RuleRecord& RuleOf(const SharedState& state, const DocumentRun& doc) {
  return state.Rules.RulesArray[static_cast<size_t>(doc.Rule)];
}

// A form that the library does not hold once would leave the profile without a form.
void ApplyProfileForm(SharedState& state, const DocumentRun& doc, int item) {
  if (doc.ProfileForm.isEmpty() || doc.ProfileForm.contains(QLatin1String("*DEFAULT FORM*"))) return;
  const QString form =
      QStringLiteral("FROM [OWNER].FORMS WHERE FORM_NAME = '") + FixSQLText(doc.ProfileForm) + u'\'';
  if (RunForNumber(state, QStringLiteral("SELECT COUNT(*) ") + form) != 1) {
    LogWithDash(state, QStringLiteral("Warning: The form ") + doc.ProfileForm +
                           QStringLiteral(" is not found once in library ") + ConnectedLibraryName(state) +
                           QStringLiteral(" - document #") + QString::number(item) +
                           QStringLiteral(" keeps its form"));
    return;
  }
  RunAndRelease(state,
                QStringLiteral("UPDATE [OWNER].PROFILE SET FORM = (SELECT SYSTEM_ID %1) WHERE DOCNUMBER = %2")
                    .arg(form, QString::number(item)));
}

// The item's rows that wait for any workstation, as the profile triggers queue a changed profile.
QString FreeCondition(const SharedState& state, int item) {
  return u" WHERE " % QueueItemCondition(state, item, QueueItemKind::Document) % u" AND STATUS = " %
         QString::number(kQueueWaiting) % u" AND (LOCKED_BY = '' OR LOCKED_BY IS NULL)";
}
QString FreeRows(const SharedState& state, int item) {
  return u" FROM [OWNER].NEEDS_FOLDERING" % FreeCondition(state, item);
}

// Whether the item has a row waiting for any workstation, and when its profile was last saved
// (filing touches its other dates, never this one), read together in one statement; `withHeld`
// reads as well whether this workstation holds a row of the item.
struct QueueView {
  bool Free = false;
  QString Saved;
  bool Held = false;
};

QueueView ReadQueueView(SharedState& state, int item, bool withHeld = false) {
  QStringList reads{
      u"SELECT COUNT(*)" % FreeRows(state, item),
      u"SELECT LAST_PRF_EDIT_DATE FROM [OWNER].PROFILE WHERE DOCNUMBER = " % QString::number(item)};
  if (withHeld)
    reads << u"SELECT COUNT(*) FROM [OWNER].NEEDS_FOLDERING WHERE " %
                 QueueItemCondition(state, item, QueueItemKind::Document) % HeldHere(state);
  RunSQL(state, ScalarRowSql(state, reads));
  QueueView view;
  view.Free = SqlNumber(state, 1) != 0;
  view.Saved = SqlValue(state, 2);
  view.Held = withHeld && SqlNumber(state, 3) != 0;
  ReleaseSqlResults(state);
  return view;
}

// Filing changes the item's profile dates, and where the triggers queue changed profiles that puts
// the item just filed back into the queue, filing it again on every pass. Such a row is taken back:
// removed beside the row this workstation holds, or held again where the trigger replaced that row,
// so that the disposal still finds it and a document whose work fails later is not lost. A row
// queued by a save of the profile while the item was filed is real work and stays: the view read
// again after the filing is what tells another workstation's save in between from the filing's own
// requeue, and whether this workstation still holds a row of the item.
void TakeBackRequeuedRow(SharedState& state, int item, const QString& savedBefore) {
  const QueueView after = ReadQueueView(state, item, true);
  if (!after.Free) return;
  if (after.Saved != savedBefore) {
    LogWithDash(state, QStringLiteral("Document #") + QString::number(item) +
                           QStringLiteral(" was changed while it was filed - its new queue row stays"));
    return;
  }
  if (!after.Held) {
    LogWithDash(state,
                QStringLiteral("Document #") + QString::number(item) +
                    QStringLiteral(" was queued again by its own filing - that queue row is held again"));
    RunAndRelease(
        state,
        QStringLiteral("UPDATE [OWNER].NEEDS_FOLDERING SET STATUS = %1, LOCKED_BY = '").arg(kQueueLocked) +
            MachineLiteral(state) + u'\'' + FreeCondition(state, item));
    return;
  }
  LogWithDash(state, QStringLiteral("Document #") + QString::number(item) +
                         QStringLiteral(" was queued again by its own filing - that queue row is removed"));
  RunAndRelease(state, QStringLiteral("DELETE") + FreeRows(state, item));
}

// `requeueIsOurs`: a free row of the item that appears while it is filed comes from the filing.
bool FileOne(SharedState& state, DocumentRun& doc, int item, bool requeueIsOurs, FolderOperations& folders) {
  ShowStatus(state, u"Processing AddFolderItem for document #" % QString::number(item) % u" in library " %
                        doc.Document_Library % u" to folder #" % QString::number(doc.ParentFolderNumber) %
                        u" in library " % doc.LevelItemLibrary);
  WriteLog(state, DashLine());
  const QueueView before = requeueIsOurs ? ReadQueueView(state, item) : QueueView{};
  const bool freeBefore = before.Free;
  const QString savedBefore = before.Saved;
  const QElapsedTimer start = StartTiming();
  const int remembered = state.Pipeline.CurrentDocNumber;
  state.Pipeline.CurrentDocNumber = item;
  const StepDeferral deferral(state);
  const bool filed = folders.AddFolderItem(state, item, doc.ParentFolderNumber, QStringLiteral("P"), doc.Rule,
                                           doc.LevelItemLibrary, doc.Document_Library);
  state.Pipeline.CurrentDocNumber = remembered;
  AddStageSeconds(state.Run.FilingSeconds, start);
  ShowStageAverage(state, state.Run.FilingSeconds, QStringLiteral(" seconds/document"));
  // A filing that fails after the add queued the item as well: held again, the row counts the attempt.
  if (requeueIsOurs && !freeBefore) TakeBackRequeuedRow(state, item, savedBefore);
  // A filing left for a later pass said why, and is no error.
  if (!filed && state.Run.CurrentDocStatus == kDocumentAvailable && !deferral.Deferred()) {
    LogStageError(state, QStringLiteral("Error: Unable to add folder item #") + QString::number(item) +
                             QStringLiteral(" in library ") + doc.Document_Library +
                             QStringLiteral(" to folder #") + QString::number(doc.ParentFolderNumber) +
                             QStringLiteral(" in library ") + doc.Folder_Library);
  }
  if (state.Ui)
    state.Ui->SetText(QStringLiteral("LabelAddedDocs"), QString::number(state.Run.AddedDocsCount));
  return filed;
}

// The move runs once the document is in its new folder, so a failed filing never leaves it in
// none of the system's folders.
void MoveDocument(SharedState& state, DocumentRun& doc, bool filed, FolderOperations& folders) {
  if (doc.ErrorSeen || !filed || ValAsInt(RuleOf(state, doc)[RuleMoveInto]) != 1) {
    LogNoteWithDash(state, [&]() -> QString {
      return u"Document #" % QString::number(doc.Docnumber) % u" will NOT be removed from other Ambrellis";
    });
    return;
  }
  if (folders.MoveDoc(state, doc.ParentFolderNumber, doc.Docnumber, doc.Folder_Library, doc.Document_Library,
                      doc.Rule))
    doc.DocumentMoved = true;
  else
    doc.ErrorSeen = true;
}

int CheckedRulesOfConnectedLibrary(const SharedState& state) {
  if (!state.Ui) return 0;
  const QString library = ConnectedLibraryName(state);
  QString root;
  int count = 0;
  for (int i = 1; i <= state.Ui->TreeNodeCount(kTree); ++i) {
    if (state.Ui->TreeNodeIsRoot(kTree, i))
      root = state.Ui->TreeNodeText(kTree, i);
    else if (root == library && state.Ui->TreeNodeChecked(kTree, i))
      ++count;
  }
  return count;
}

// A claimed document's row: gone once the document is filed and no other rule waits for it; back
// to waiting for the other rules; a failure counts as an attempt and never loses the row.
void DisposeOfClaimedRow(SharedState& state, const DocumentRun& doc, int item, bool filed) {
  const int status = state.Run.CurrentDocStatus;
  const bool outcome = status == kDocumentTransferred || (status == kDocumentAvailable && filed);
  const int rule = CheckedRulesOfConnectedLibrary(state) <= 1 && outcome ? -1 : doc.Rule;
  PostToQueue(state, item, outcome, rule);
  if (state.Ui) state.Ui->SetText(QStringLiteral("LabelNF"), QString::number(state.Run.NFRowsCount));
}

// The claimed rows of this workstation wait again for any workstation; rows it took out of the
// queue for a while (status 9) are waiting again as well.
void ReleaseClaimedRows(SharedState& state) {
  LogWithDash(state, QStringLiteral("Cancel was pressed - cleaning up Needs_Foldering table"));
  const QString mine = QStringLiteral(" AND (LOCKED_BY = '") + MachineLiteral(state) +
                       QStringLiteral("' OR LOCKED_BY = '' OR LOCKED_BY IS NULL)");
  QString release = QStringLiteral("STATUS = %1, LOCKED_BY = ''").arg(kQueueWaiting);
  if (!state.Library.QueueMachineNameColumn.isEmpty()) release += QStringLiteral(", MACHINE_NAME = ''");
  if (!state.Library.QueueLockTimeColumn.isEmpty()) release += QStringLiteral(", LOCK_TIME = NULL");
  RunAndRelease(state, QStringLiteral("UPDATE [OWNER].NEEDS_FOLDERING SET ") + release +
                           QStringLiteral(" WHERE STATUS = %1").arg(kQueueClaimed) + mine);
  RunAndRelease(state, QStringLiteral("UPDATE [OWNER].NEEDS_FOLDERING SET STATUS = %1 WHERE STATUS = %2")
                               .arg(QString::number(kQueueWaiting), QString::number(kQueueSetAside)) +
                           mine);
}

}  // namespace

void FileDocuments(SharedState& state, DocumentRun& doc, const std::vector<int>& filing,
                   FolderOperations& folders) {
  if (doc.ParentFolderNumber == 0) return;
  const int count = static_cast<int>(filing.size());
  for (int p = count; p >= 1; --p) {
    const int item = filing[static_cast<size_t>(p - 1)];
    doc.DocumentMoved = false;
    if (state.Ui) {
      state.Ui->SetStatusText(u"Processing document #" % QString::number(p) % u" of " %
                              QString::number(count));
    }
    MonitorHeartbeat(state);
    ApplyProfileForm(state, doc, item);
    // A claimed document that other ticked rules wait for goes back to waiting anyway.
    const bool requeueIsOurs = p == 1 || CheckedRulesOfConnectedLibrary(state) <= 1;
    const bool filed = FileOne(state, doc, item, requeueIsOurs, folders);
    if (p == 1) {
      if (state.Run.CurrentDocStatus != kDocumentAvailable)
        state.Pipeline.ResultText =
            QStringLiteral("Skipped (") + QString::number(state.Run.CurrentDocStatus) + u')';
      MoveDocument(state, doc, filed, folders);
    } else {
      DisposeOfClaimedRow(state, doc, item, filed);
    }
    if (state.Run.CancelFlag) {
      ReleaseClaimedRows(state);
      break;
    }
  }
}

}  // namespace amb
