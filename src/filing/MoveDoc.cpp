/*
 * Takes a document out of the other folders it is marked in, each marked by a FOLDER_ITEM row with
 * HAS_PROPS 'X'. For one client form, it first makes the document take the folder's document type
 * and matter. OtherMarkedParents lists the other parents, and RemoveFromParents unlinks each one
 * the rule allows under that parent's chain lock, joining the neighbours around the removed link.
 * A failed Connect throws ConnectFailed up to MoveDoc, which logs it and always reconnects the
 * library that was connected on entry.
 */
#include "filing/MoveDoc.h"

#include <exception>
#include <vector>

#include "common/Log.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryConnection.h"
#include "common/library/LibraryFacts.h"
#include "common/library/QueueItem.h"
#include "common/library/SessionGuard.h"
#include "common/sql/FolderChainLock.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"
#include "filing/FolderChain.h"
#include "filing/FolderSort.h"
#include "security/ClientViews.h"

namespace amb {

namespace {

// Carries the library name that could not be connected from deep inside the move up to MoveDoc's
// catch, which logs it.
struct ConnectFailed {
  QString Library;
};

void Connect(SharedState& state, const QString& library) {
  if (!ConnectLibrary(state, library)) throw ConnectFailed{library};
}

// Type id, practice code, client id and matter id of a profile; empty where there is none.
struct MatterValues {
  // Indexed 0 to 3 in the order of the SELECT in ReadMatterValues.
  QString Values[4];
};

MatterValues ReadMatterValues(SharedState& state, int docnumber) {
  MatterValues values;
  RunSQL(state,
         QStringLiteral("SELECT DT.TYPE_ID, PC.PRACTICECODE_ID, C.CLIENT_ID, M.MATTER_ID "
                        "FROM [OWNER].PROFILE PR "
                        "LEFT OUTER JOIN [OWNER].DOCUMENTTYPES DT ON DT.SYSTEM_ID = PR.DOCUMENTTYPE "
                        "LEFT OUTER JOIN [OWNER].PRACTICECODE PC ON PC.SYSTEM_ID = DT.PC_LINK "
                        "LEFT OUTER JOIN [OWNER].MATTER M ON M.SYSTEM_ID = PR.MATTER "
                        "LEFT OUTER JOIN [OWNER].CLIENT C ON C.SYSTEM_ID = M.CLIENT_ID WHERE DOCNUMBER = ") +
             QString::number(docnumber));
  // Result columns are numbered from 1, hence i + 1.
  for (int i = 0; i < 4; ++i) values.Values[i] = SqlValue(state, i + 1);
  ReleaseSqlResults(state);
  return values;
}

// A value that is not there takes part in no comparison: such a pair is neither equal nor different.
bool Equal(const QString& a, const QString& b) {
  // For example, Equal("A", "") and Differ("A", "") are both false.
  return !a.isEmpty() && !b.isEmpty() && a == b;
}
bool Differ(const QString& a, const QString& b) {
  return !a.isEmpty() && !b.isEmpty() && a != b;
}

// The one key a look-up finds; empty when it finds none or several, so that a column is never set to
// nothing and the update never fails on an ambiguous combination.
QString OneKey(SharedState& state, const QString& fromWhere) {
  RunSQL(state, QStringLiteral("SELECT ") + fromWhere);
  // Exactly one row is required; zero or several give an empty key, and the caller then leaves the
  // column out of the update.
  const bool one = !SqlFailed(state) && state.Session.SQLObject && state.Session.SQLObject->RowCount() == 1;
  const QString key = one ? Trim(SqlValue(state, 1)) : QString();
  ReleaseSqlResults(state);
  return key;
}

// The client's step: the document takes over the folder's document type and matter. True when its
// matter was changed.
bool TakeFolderMatter(SharedState& state, int Parent, int Docnumber, const QString& Folder_Library,
                      const QString& Document_Library) {
  Connect(state, Folder_Library);
  const MatterValues folder = ReadMatterValues(state, Parent);
  Connect(state, Document_Library);
  const MatterValues item = ReadMatterValues(state, Docnumber);
  const auto& f = folder.Values;
  const auto& d = item.Values;
  bool matterChanged = false;
  // A missing value makes Equal false, so any missing value enters this block. For example, folder
  // type "LETTER" against document type "" enters it but sets no type, because Differ is false
  // too. The NEEDS_FOLDERING rows are still deleted.
  if (!(Equal(f[0], d[0]) && Equal(f[1], d[1]) && Equal(f[2], d[2]) && Equal(f[3], d[3]))) {
    QStringList sets;
    const QString type = f[0].toUpper();
    // The comparison is on the upper-cased type, so "Folder" or "unassigned" on the folder never
    // changes the document's type.
    if (!f[0].isEmpty() && type != QLatin1String("FOLDER") && type != QLatin1String("UNASSIGNED") &&
        (Differ(f[0], d[0]) || Differ(f[1], d[1]))) {
      const QString key =
          OneKey(state, QStringLiteral("DT.SYSTEM_ID FROM [OWNER].DOCUMENTTYPES DT "
                                       "LEFT OUTER JOIN [OWNER].PRACTICECODE PC ON PC.SYSTEM_ID = DT.PC_LINK "
                                       "WHERE PC.PRACTICECODE_ID = ") +
                            QuotedSqlText(f[1]) + QStringLiteral(" AND DT.TYPE_ID = ") + QuotedSqlText(f[0]));
      if (!key.isEmpty()) sets << QStringLiteral("DOCUMENTTYPE = ") + key;
    }
    // matterChanged turns true as soon as client or matter differ, whether or not OneKey below
    // finds a single key. It later decides whether the matching parents are left out of
    // OtherMarkedParents.
    if (Differ(f[2], d[2]) || Differ(f[3], d[3])) {
      matterChanged = true;
      const QString key = OneKey(
          state, QStringLiteral("M.SYSTEM_ID FROM [OWNER].MATTER M "
                                "LEFT OUTER JOIN [OWNER].CLIENT C ON C.SYSTEM_ID = M.CLIENT_ID "
                                "WHERE C.CLIENT_ID = ") +
                     QuotedSqlText(f[2]) + QStringLiteral(" AND M.MATTER_ID = ") + QuotedSqlText(f[3]));
      if (!key.isEmpty()) sets << QStringLiteral("MATTER = ") + key;
    }
    if (!sets.isEmpty())
      RunAndRelease(state, QStringLiteral("UPDATE [OWNER].PROFILE SET ") + sets.join(QStringLiteral(", ")) +
                               QStringLiteral(" WHERE DOCNUMBER = ") + QString::number(Docnumber));
    // Only the document's own rows that no other workstation holds.
    RunAndRelease(
        state, QStringLiteral("DELETE FROM [OWNER].NEEDS_FOLDERING WHERE SID = ") +
                   QString::number(Docnumber) +
                   QStringLiteral(" AND (TABLE_NAME = 'PROFILE' OR TABLE_NAME IS NULL) AND (LOCKED_BY = '") +
                   MachineLiteral(state) + QStringLiteral("' OR LOCKED_BY = '' OR LOCKED_BY IS NULL)"));
  }
  // Ends connected to the folder library, which MoveOutOfOtherFolders then checks by name to
  // choose the client form of the query.
  Connect(state, Folder_Library);
  return matterChanged;
}

struct OtherParent {
  int Parent = 0;
  QString Library;  // upper case
};

std::vector<OtherParent> OtherMarkedParents(SharedState& state, int Parent, int Docnumber,
                                            const QString& Folder_Library, const QString& Document_Library,
                                            bool clientForm, bool matterChanged) {
  const QString doc = QString::number(Docnumber);
  QString query;
  if (clientForm) {
    ShowStatus(state, QStringLiteral("Document #") + doc +
                          QStringLiteral(" will be removed from any other Ambrellis in which it exists"));
    // The client form keeps only parents in the folder's library. The other form below keeps only
    // rows whose item library is the document's library.
    query = QStringLiteral(
                "SELECT FI.PARENT, PL.LIBRARY_NAME FROM [OWNER].FOLDER_ITEM FI "
                "LEFT OUTER JOIN [OWNER].REMOTE_LIBRARIES PL ON PL.SYSTEM_ID = FI.PARENT_LIBRARY "
                "LEFT OUTER JOIN [OWNER].REMOTE_LIBRARIES PR ON PR.SYSTEM_ID = FI.LIBRARY "
                "LEFT OUTER JOIN [OWNER].PROFILE P ON P.DOCNUMBER = FI.PARENT "
                "WHERE FI.PARENT <> %1 "
                "AND FI.DOCNUMBER = %2 AND (FI.HAS_PROPS = 'X') AND PL.LIBRARY_NAME = %3 ")
                .arg(QString::number(Parent), doc, QuotedSqlText(Folder_Library));
    // Without a matter change, parents whose name matches this pattern stay out of the list.
    if (!matterChanged) query += QStringLiteral("AND P.DOCNAME NOT LIKE '_General'");
  } else {
    ShowStatus(state,
               QStringLiteral("Document #") + doc +
                   QStringLiteral(
                       " will be removed from any other Ambrellis in which it exists where HAS_PROPS = 'X'"));
    query = QStringLiteral(
                "SELECT FI.PARENT, PL.LIBRARY_NAME FROM [OWNER].FOLDER_ITEM FI "
                "LEFT OUTER JOIN [OWNER].REMOTE_LIBRARIES PL ON PL.SYSTEM_ID = FI.PARENT_LIBRARY "
                "LEFT OUTER JOIN [OWNER].REMOTE_LIBRARIES PR ON PR.SYSTEM_ID = FI.LIBRARY "
                "WHERE FI.PARENT <> %1 AND FI.DOCNUMBER = %2 AND (FI.HAS_PROPS = 'X') "
                "AND PR.LIBRARY_NAME = %3")
                .arg(QString::number(Parent), doc, QuotedSqlText(Document_Library));
  }
  WriteLog(state, DashLine());
  std::vector<OtherParent> parents;
  RunSQL(state, query);
  if (!SqlFailed(state) && state.Session.SQLObject && state.Session.SQLObject->RowCount() > 0) {
    do {
      const int parent = ClampToInt(Val(SqlValue(state, 1)));
      // In a do-while, continue jumps to the condition, so a row with parent 0 is skipped and the
      // next row is still read.
      if (parent == 0) continue;
      // Stored upper-cased, to match the SameLibrary checks and the UpperCased library-id match
      // used in RemoveLink.
      parents.push_back({parent, SqlValue(state, 2).toUpper()});
      WriteLog(state,
               QStringLiteral("Adding parent #%1 in library %2 to list of folders to remove document #%3")
                   .arg(QString::number(parent), parents.back().Library, doc));
    } while (SqlNextRow(state) != 0);
  }
  ReleaseSqlResults(state);
  return parents;
}

// One link of the document under `parent` of `parentLibrary` deleted in the connected library, its
// neighbours joined up. A link that is gone already changes nothing. False when a statement failed;
// a link whose neighbours could not be joined up stays, so that the chain is not cut there.
bool RemoveLink(SharedState& state, int Docnumber, const QString& Document_Library, int parent,
                const QString& parentLibrary) {
  // Both names are upper-cased before the look-up, so the match does not depend on how the caller
  // spelled the library.
  const auto libraryId = [](const QString& name) {
    return RemoteLibraryIdSql(name.toUpper(), LibraryNameMatch::UpperCased);
  };
  const QString where =
      QStringLiteral(" WHERE DOCNUMBER = %1 AND LIBRARY = %2 AND PARENT = %3 AND PARENT_LIBRARY = %4")
          .arg(QString::number(Docnumber), libraryId(Document_Library), QString::number(parent),
               libraryId(parentLibrary));
  RunSQL(state,
         QStringLiteral("SELECT SYSTEM_ID, %1, ISFIRST FROM [OWNER].FOLDER_ITEM").arg(NextColumn(state)) +
             where);
  const bool readFailed = SqlFailed(state);
  const bool found = !readFailed && state.Session.SQLObject && state.Session.SQLObject->RowCount() > 0;
  const QString link = Trim(SqlValue(state, 1));
  const QString next = Trim(SqlValue(state, 2));
  const bool first = Trim(SqlValue(state, 3)).toUpper() == QLatin1String("Y");
  ReleaseSqlResults(state);
  // A link that is already gone returns true; only a failed read returns false.
  if (!found || link.isEmpty()) return !readFailed;
  // An empty next column means the link was last in the chain; "0" then stands for no successor.
  const QString successor = next.isEmpty() ? QStringLiteral("0") : QString::number(ClampToInt(Val(next)));
  bool failed = false;
  // For a chain A → B → C, removing B points A at C. Removing a first link A instead marks B
  // first. Removing a link that is both first and last changes no neighbour.
  if (!first)
    RunChange(state,
              QStringLiteral("UPDATE [OWNER].FOLDER_ITEM SET %1 = %2 WHERE %1 = %3")
                  .arg(NextColumn(state), successor, QString::number(ClampToInt(Val(link)))),
              &failed);
  else if (successor != QLatin1String("0"))
    RunChange(state,
              QStringLiteral("UPDATE [OWNER].FOLDER_ITEM SET ISFIRST = 'Y' WHERE SYSTEM_ID = ") + successor,
              &failed);
  // The row is deleted only after its neighbours were joined, so a failed update never leaves the
  // chain cut at this point.
  if (!failed) RunChange(state, QStringLiteral("DELETE FROM [OWNER].FOLDER_ITEM") + where, &failed);
  return !failed;
}

bool RuleFlag(const SharedState& state, int rule, int field) {
  // Rule 0, negative rules and rules past the end of RulesArray all read as a cleared flag.
  if (rule <= 0 || rule >= static_cast<int>(state.Rules.RulesArray.size())) return false;
  return Val(state.Rules.RulesArray[static_cast<size_t>(rule)][field]) != 0;
}

// The entry's link goes while this workstation holds the parent's chain: no other workstation adds,
// sorts or unlinks there between the read of the link's neighbours and the writes made on them. A
// chain held elsewhere for too long keeps the link, whole, and the document waits for a later pass.
// For a parent in another library the link in the parent's library goes first and the mirror row
// in the document's library after it: the list of a later call is read from the mirror rows, so a
// failure in between leaves the move for that call to finish. False when a statement failed.
bool RemoveHeldLink(SharedState& state, int Docnumber, const QString& Document_Library,
                    const OtherParent& entry, int i, int n) {
  const QString doc = QString::number(Docnumber);
  const bool sameLibrary = SameLibrary(Document_Library, entry.Library);
  // A parent library that cannot be connected is passed over and is not counted as a failed
  // statement.
  if (!ConnectLibrary(state, sameLibrary ? Document_Library : entry.Library)) return true;
  FolderChainLock lock(state, entry.Parent, ConnectedLibraryName(state));
  if (!MayWorkUnderLock(lock.Take(), [&] {
        LogWithDash(state, lock.StillHeldWarning(
                               QStringLiteral("document #%1 is removed from it on a later pass").arg(doc)));
      })) {
    // A deferred parent is not a failure: the move returns true and the document comes back on a
    // later pass.
    state.Run.FilingDeferred = true;
    return true;
  }
  const auto removeHere = [&](const QString& itemMark) {
    LogWithDash(state,
                QStringLiteral("Removing document #%1 from parent folder #%2 in library %3 (Item %4%5 of %6)")
                    .arg(doc, QString::number(entry.Parent), ConnectedLibraryName(state), itemMark,
                         QString::number(i), QString::number(n)));
    return RemoveLink(state, Docnumber, Document_Library, entry.Parent, entry.Library);
  };
  // The parent lives in the document's library, so the one link there is all there is to remove.
  if (sameLibrary) return removeHere(QStringLiteral("#"));
  // The first call, in the parent's library, logs without "#" ("Item 2 of 5"). The mirror row in
  // the document's library goes only when that call succeeded and the document's library could be
  // connected.
  if (!removeHere(QString()) || !ConnectLibrary(state, Document_Library)) return false;
  const bool removed = removeHere(QStringLiteral("#"));
  // The chain lock is given back before SortFolders runs on the parent.
  lock.Release();
  SortFolders(state, entry.Parent, ConnectedLibraryName(state), 0);
  return removed;
}

// False when a link could not be removed for a failed statement.
bool RemoveFromParents(SharedState& state, int Docnumber, const QString& Document_Library, int RuleNumber,
                       const std::vector<OtherParent>& parents) {
  bool removed = true;
  const QString doc = QString::number(Docnumber);
  const int n = static_cast<int>(parents.size());
  WriteLog(state, DashLine());
  LogWithDash(state,
              QStringLiteral("Removing document #%1 from %2 other folder(s)").arg(doc, QString::number(n)));
  for (int i = 1; i <= n; ++i) {
    const OtherParent& entry = parents[static_cast<size_t>(i - 1)];
    const bool sameLibrary = SameLibrary(Document_Library, entry.Library);
    // With RuleNumber 0 or less, every listed parent is unlinked. Otherwise the rule's
    // remote-items flag decides for a parent in another library, and its local-items flag decides
    // for one in the document's library. A cleared flag keeps the link and only logs it.
    if (RuleNumber > 0 && ((!sameLibrary && !RuleFlag(state, RuleNumber, RuleAddRemoteItems)) ||
                           (sameLibrary && !RuleFlag(state, RuleNumber, RuleAddLocalItems))))
      LogWithDash(state, QStringLiteral("Not removing document #%1 from parent #%2 in folder library %3")
                             .arg(doc, QString::number(entry.Parent), entry.Library));
    else if (!RemoveHeldLink(state, Docnumber, Document_Library, entry, i, n))
      removed = false;
    // Runs after every entry, whether it was skipped, deferred or unlinked.
    RefreshClientViews(state);
  }
  return removed;
}

bool MoveOutOfOtherFolders(SharedState& state, int Parent, int Docnumber, const QString& Folder_Library,
                           const QString& Document_Library, int RuleNumber) {
  bool matterChanged = false;
  const bool client = IsGarrodenClient(state);
  // Library names are compared upper-cased here and at 691, so the spelling of case does not
  // matter.
  if (client && Folder_Library.toUpper() == QLatin1String("AMBRELLIS"))
    matterChanged = TakeFolderMatter(state, Parent, Docnumber, Folder_Library, Document_Library);
  else
    Connect(state, Document_Library);
  const bool clientForm = client && ConnectedLibraryName(state).toUpper() == QLatin1String("AMBRELLIS");
  const std::vector<OtherParent> parents = OtherMarkedParents(state, Parent, Docnumber, Folder_Library,
                                                              Document_Library, clientForm, matterChanged);
  // With no other parent there is nothing to unlink, and the views are not refreshed.
  if (parents.empty()) return true;
  const bool removed = RemoveFromParents(state, Docnumber, Document_Library, RuleNumber, parents);
  RefreshClientViews(state);
  if (!removed)
    LogWithDash(state, QStringLiteral("Error: Unable to remove document #%1 from every other folder - it is "
                                      "tried again")
                           .arg(Docnumber));
  return removed;
}

}  // namespace

bool MoveDoc(SharedState& state, int Parent, int Docnumber, const QString& Folder_Library,
             const QString& Document_Library, int RuleNumber) {
  // Zero for either number ends the call with false before anything is connected or logged.
  if (!LibraryCommandMayStart(state, QStringLiteral("MoveDoc"))) return false;
  if (Parent == 0 || Docnumber == 0) return false;
  // Remembered before any work, so the same library can be reconnected even after an exception.
  const QString entryLibrary = ConnectedLibraryName(state);
  bool result = false;
  try {
    result = MoveOutOfOtherFolders(state, Parent, Docnumber, Folder_Library, Document_Library, RuleNumber);
  } catch (const ConnectFailed& failed) {
    LogWithDash(state, QStringLiteral("Error: Unable to connect to library ") + failed.Library);
  } catch (const std::exception& e) {
    LogError(state, 0, QStringLiteral("MoveDoc"), QString::fromLocal8Bit(e.what()));
  }
  WriteLog(state, DashLine());
  // An empty name on entry means nothing is reconnected, and the call ends on whichever library
  // the move connected last.
  if (!entryLibrary.isEmpty()) ConnectLibrary(state, entryLibrary);
  return result;
}

}  // namespace amb
