/*
 * Gives a filed item the person and group trustees of the folder it was filed into.
 * InheritSecurity remembers the connected library, runs Inherit inside a catch, and reconnects
 * that library on every path. Inherit connects to the folder's library and reads the folder's
 * rows. GiveFolderTrustees then connects to the document's library, reads the item's profile and
 * its current rows, builds the grants, rewrites the rows through RewriteTrustees, and switches
 * document security on last. Every step shares the state's one connected library and one SQL
 * result object, so each read releases its results before the next statement runs.
 */
#include "security/InheritSecurity.h"

#include <QStringBuilder>
#include <QStringList>
#include <exception>
#include <optional>

#include "common/Log.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryConnection.h"
#include "common/library/LibraryFacts.h"
#include "common/library/SessionGuard.h"
#include "common/sql/SqlRunner.h"
#include "security/ItemTrustees.h"

namespace amb {

namespace {

// Rights that the author and the typist each get on the item, whatever the folder gives them.
constexpr qint64 kOwnerRights = 191;

// One of the folder's trustees as the folder's library names it.
struct FolderTrustee {
  // Trimmed; empty when the row's PERSONORGROUP matches no person, as with the everyone row.
  QString UserId;
  QString GroupId;
  // Text as read; a row whose rights are empty is dropped when it is read, and Grants rounds the
  // rest with Val.
  QString Rights;
};

// ItemKey is PROFILE.SYSTEM_ID, the value SECURITY.THING holds, not the document number; 0 counts
// as not found.
struct InheritedItem {
  int ItemKey = 0;
  QString AuthorId;
  QString TypistId;
};

// The folder's rows; nothing when it has none.
// The folder's trustees with rights; nothing when the read failed. `rowsRead` gets the rows it gave.
std::optional<std::vector<FolderTrustee>> ReadFolderTrustees(SharedState& state, int parent, int* rowsRead) {
  // The folder is found through its PROFILE row by document number, so `parent` is a DOCNUMBER,
  // not a SYSTEM_ID.
  RunSQL(state,
         QStringLiteral("SELECT P.USER_ID, G.GROUP_ID, S.ACCESSRIGHTS FROM [OWNER].SECURITY S "
                        "LEFT OUTER JOIN [OWNER].PEOPLE P ON P.SYSTEM_ID = S.PERSONORGROUP "
                        "LEFT OUTER JOIN [OWNER].GROUPS G ON G.SYSTEM_ID = S.PERSONORGROUP "
                        "LEFT OUTER JOIN [OWNER].PROFILE R ON R.SYSTEM_ID = S.THING WHERE R.DOCNUMBER = ") %
             QString::number(parent));
  // Results are released on failure too, so the next statement starts with no open result.
  if (SqlFailed(state) || !state.Session.SQLObject) {
    ReleaseSqlResults(state);
    return std::nullopt;
  }
  // Counts every row, rights or not, so the caller can tell a folder with no rows from one whose
  // rows hold no rights.
  const int count = state.Session.SQLObject->RowCount();
  *rowsRead = count;
  if (count <= 0) {
    ReleaseSqlResults(state);
    return std::vector<FolderTrustee>{};
  }
  std::vector<FolderTrustee> list;
  // Each pass reads the current row, then advances; a failed advance ends the read early with the
  // rows taken so far.
  for (int row = 0; row < count; ++row) {
    FolderTrustee trustee{Trim(SqlValue(state, 1)), Trim(SqlValue(state, 2)), Trim(SqlValue(state, 3))};
    if (!trustee.Rights.isEmpty()) list.push_back(trustee);
    if (!SqlNextRow(state)) break;
  }
  ReleaseSqlResults(state);
  return list;
}

// The inner joins to PEOPLE drop the profile when its author or typist has no PEOPLE row, which
// MissingItemFacts then sorts out.
std::optional<InheritedItem> ReadItem(SharedState& state, int docnumber) {
  RunSQL(state, QStringLiteral("SELECT R.SYSTEM_ID, A.USER_ID, T.USER_ID, R.DEFAULT_RIGHTS "
                               "FROM [OWNER].PROFILE R, [OWNER].PEOPLE A, [OWNER].PEOPLE T "
                               "WHERE R.AUTHOR = A.SYSTEM_ID AND R.TYPIST = T.SYSTEM_ID AND R.DOCNUMBER = ") %
                    QString::number(docnumber));
  const bool found = !SqlFailed(state) && state.Session.SQLObject && state.Session.SQLObject->RowCount() > 0;
  InheritedItem item;
  if (found) item = {ClampToInt(SqlNumber(state, 1)), Trim(SqlValue(state, 2)), Trim(SqlValue(state, 3))};
  ReleaseSqlResults(state);
  // A zero key is treated as no item, since no SECURITY row could name it.
  if (!found || item.ItemKey == 0) return std::nullopt;
  return item;
}

// Why the item's facts could not be read: its profile, or the PEOPLE row of its author or typist.
QString MissingItemFacts(SharedState& state, int docnumber) {
  // Outer joins keep the profile row, so an empty A or T SYSTEM_ID shows which person is missing.
  RunSQL(state,
         QStringLiteral("SELECT P.AUTHOR, P.TYPIST, A.SYSTEM_ID, T.SYSTEM_ID FROM [OWNER].PROFILE P "
                        "LEFT OUTER JOIN [OWNER].PEOPLE A ON A.SYSTEM_ID = P.AUTHOR "
                        "LEFT OUTER JOIN [OWNER].PEOPLE T ON T.SYSTEM_ID = P.TYPIST WHERE P.DOCNUMBER = %1")
             .arg(docnumber));
  QStringList missing;
  if (!SqlFailed(state) && state.Session.SQLObject && state.Session.SQLObject->RowCount() > 0) {
    // Example: AUTHOR 12 with no PEOPLE row and TYPIST unset give "author (#12) and typist (none
    // set)".
    const auto person = [&](const char* role, int column) {
      const QString id = Trim(SqlValue(state, column));
      return QLatin1String(role) +
             (id.isEmpty() ? QStringLiteral(" (none set)") : QStringLiteral(" (#%1)").arg(id));
    };
    if (Trim(SqlValue(state, 3)).isEmpty()) missing << person("author", 1);
    if (Trim(SqlValue(state, 4)).isEmpty()) missing << person("typist", 2);
  }
  ReleaseSqlResults(state);
  // With no missing person named, the message reports the profile itself as not found.
  if (missing.isEmpty())
    return QStringLiteral("Error: Unable to locate profile for document #%1 - cannot set security")
        .arg(docnumber);
  return QStringLiteral("Error: Unable to locate the %1 of document #%2 in PEOPLE - cannot set security")
      .arg(missing.join(QStringLiteral(" and ")), QString::number(docnumber));
}

// Author and typist at 191, then each person and group of the folder with the folder's rights;
// the everyone row and the author's and typist's own folder rows are not copied.
std::vector<TrusteeGrant> Grants(SharedState& state, const InheritedItem& item,
                                 const std::vector<FolderTrustee>& folder) {
  std::vector<TrusteeGrant> grants;
  // The author comes first, so a typist equal to the author is not granted twice.
  if (!item.AuthorId.isEmpty()) {
    LogNoteWithDash(
        state, [&]() -> QString { return QStringLiteral("Adding security for author ") + item.AuthorId; });
    grants.push_back({TrusteeKind::Person, item.AuthorId, kOwnerRights});
  }
  if (!item.TypistId.isEmpty() && item.TypistId != item.AuthorId) {
    LogNoteWithDash(
        state, [&]() -> QString { return QStringLiteral("Adding security for typist ") + item.TypistId; });
    grants.push_back({TrusteeKind::Person, item.TypistId, kOwnerRights});
  }
  LogNoteWithDash(state, [&]() -> QString {
    return QStringLiteral("Adding %1 folder trustees to profiled document").arg(folder.size());
  });
  // The everyone row has neither id, so it is never copied; no Everyone grant means RowsToRemove
  // drops any everyone row the item has.
  for (const auto& trustee : folder) {
    // Rights are rounded half to even: "2.5" gives 2, "3.5" gives 4.
    const qint64 rights = static_cast<qint64>(RoundHalfEven(Val(trustee.Rights)));
    if (!trustee.UserId.isEmpty()) {
      // Folder rows of the author or typist are skipped, so their 191 is not replaced by the
      // folder's rights.
      if (trustee.UserId != item.AuthorId && trustee.UserId != item.TypistId)
        grants.push_back({TrusteeKind::Person, trustee.UserId, rights});
    } else if (!trustee.GroupId.isEmpty()) {
      grants.push_back({TrusteeKind::Group, trustee.GroupId, rights});
      // Keeps the folder's rights for DOCS_USERS where later steps can read them; -1 remains when
      // the folder has none.
      if (trustee.GroupId == QLatin1String("DOCS_USERS"))
        state.Run.DocsUsersRights = static_cast<int>(rights);
    }
  }
  // A trustee listed twice by the folder keeps the rights of its last row.
  return OneGrantPerTrustee(grants);
}

bool ConnectOrLog(SharedState& state, const QString& library) {
  if (ConnectLibrary(state, library)) return true;
  LogWithDash(state, QStringLiteral("Error: Unable to connect to library ") + library);
  return false;
}

// Gives the item, in its own library, the trustees read from its folder.
bool GiveFolderTrustees(SharedState& state, int docnumber, const std::vector<FolderTrustee>& folder,
                        const QString& folderLibrary, const QString& documentLibrary, KnownTrustees* known) {
  // Every statement from here on runs in the document's library.
  if (!ConnectOrLog(state, documentLibrary)) return false;
  const auto item = ReadItem(state, docnumber);
  if (!item) {
    WriteLog(state, MissingItemFacts(state, docnumber));
    return false;
  }
  const auto held = ReadHeldTrustees(state, item->ItemKey);
  // A failed read leaves the rows untouched and the security switched off, reported by
  // SecurityUnfinished.
  if (!held) return SecurityUnfinished(state, docnumber);
  const std::vector<TrusteeGrant> grants = Grants(state, *item, folder);
  LogNoteWithDash(state, [&]() -> QString {
    return QStringLiteral("Removing existing trustees for item #%1 using InheritSecurity function")
        .arg(docnumber);
  });
  // Held rows that no grant covers are removed after all the grants are written.
  const TrusteeRewrite rewrite =
      RewriteTrustees(state, item->ItemKey, docnumber, grants, *held, RowsToRemove(*held, grants));
  // A rewrite stopped partway leaves document security as it was, not switched on.
  if (!rewrite.Complete) return SecurityUnfinished(state, docnumber);
  LogNoteWithDash(state, [&]() -> QString {
    return QStringLiteral(
               "Enabling document security for document #%1 in library %2 using InheritSecurity "
               "function")
        .arg(QString::number(docnumber), ConnectedLibraryName(state));
  });
  // Switching security on comes last, so the item is secured only once its rows are right.
  if (!EnableDocumentSecurity(state, item->ItemKey)) return SecurityUnfinished(state, docnumber);
  LogNoteWithDash(state, [&]() -> QString {
    return QStringLiteral("Finished adding %1 folder trustees to profiled document").arg(folder.size());
  });
  // Across libraries a trustee's id is looked up again by name, and the library may spell it
  // otherwise than the folder's: only rows of one library are known as written.
  if (known && folderLibrary == documentLibrary)
    *known = {true, documentLibrary, item->ItemKey, rewrite.Held};
  return true;
}

// Steps from the folder's library on; the caller reconnects the entry library.
bool Inherit(SharedState& state, int docnumber, int parent, const QString& folderLibrary,
             const QString& documentLibrary, KnownTrustees* known) {
  // The folder's rows are read in its own library; the caller reconnects the entry library
  // afterwards.
  if (!ConnectOrLog(state, folderLibrary)) return false;
  int rowsRead = 0;
  const auto folder = ReadFolderTrustees(state, parent, &rowsRead);
  if (!folder) {
    WriteLog(state,
             QStringLiteral("Error: The trustees of folder #%1 could not be read - not setting security "
                            "for document #%2")
                 .arg(QString::number(parent), QString::number(docnumber)));
    return false;
  }
  // A folder without trustee rows is open to everyone: there is nothing to inherit, and no retry
  // would find more.
  if (rowsRead <= 0) {
    WriteLog(state,
             QStringLiteral("No trustees found for parent folder - not setting security for document #%1")
                 .arg(docnumber));
    return true;
  }
  // Rows exist, but none of them carries rights, so the item is left as it is.
  if (folder->empty()) {
    WriteLog(state, QStringLiteral(
                        "No trustees found for parent folder #%1 - not changing security for document #%2")
                        .arg(QString::number(parent), QString::number(docnumber)));
    return true;
  }
  LogNoteWithDash(state, [&]() -> QString {
    return QStringLiteral("Inheriting security for item #%1 from folder #%2")
        .arg(QString::number(docnumber), QString::number(parent));
  });
  // The folder rows carry ids as text, so they still apply when the document lives in another
  // library.
  return GiveFolderTrustees(state, docnumber, *folder, folderLibrary, documentLibrary, known);
}

}  // namespace

bool InheritSecurity(SharedState& state, int docnumber, int parent, const QString& folderLibrary,
                     const QString& documentLibrary, KnownTrustees* known) {
  // Cleared first, so that any early return or failure leaves `known` marked not valid.
  if (known) *known = {};
  // When the command may not start, nothing is changed and the connected library is left as it is.
  if (!LibraryCommandMayStart(state, QStringLiteral("InheritSecurity"))) return false;
  // -1 stands until Grants meets a DOCS_USERS folder row.
  state.Run.DocsUsersRights = -1;
  if (docnumber == 0 || parent == 0) {
    WriteLog(state,
             QStringLiteral("Error: No document number or parent folder id specified - cannot set security "
                            "inheritance"));
    return false;
  }
  // Read before any connection changes, so it can be restored at the end.
  const QString entryLibrary = state.Session.LibraryObject->Name();
  ShowStatus(state, u"Setting security for document #" % QString::number(docnumber) %
                        u" to match security from folder #" % QString::number(parent));
  WriteLog(state, DashLine());
  bool result = false;
  // An exception can leave any library connected, or rows partly written; the reconnect below runs
  // either way.
  try {
    result = Inherit(state, docnumber, parent, folderLibrary, documentLibrary, known);
  } catch (const std::exception& e) {
    LogError(state, 0, QStringLiteral("InheritSecurity"), QString::fromUtf8(e.what()));
    // Rows written before the throw are not known as written, so they are not passed on.
    if (known) *known = {};
    result = false;
  }
  WriteLog(state, DashLine());
  // Restores the entry library whether the steps succeeded, failed or threw.
  ConnectLibrary(state, entryLibrary);
  return result;
}

}  // namespace amb
