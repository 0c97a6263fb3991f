#include "platform/dmsim/LibraryCheck.h"

#include <map>
#include <set>
#include <vector>

#include "platform/dmsim/LibraryDatabase.h"
#include "platform/dmsim/SimSession.h"

namespace amb::dmsim {

namespace {

class Checker {
 public:
  Checker(SimSession& session, const QString& library) : session_(session), library_(library) {}

  QStringList Run() {
    QString error;
    db_ = session_.Database(library_, &error);
    if (!db_) return {QStringLiteral("library %1 cannot be opened: %2").arg(library_, error)};
    ReadLibraryIds();
    CheckChains();
    CheckLinks();
    CheckRegistryWorkspaces();
    CheckSecurity();
    CheckQueue();
    return breaches_;
  }

 private:
  QString T(const char* table) const {
    return QStringLiteral("\"%1\".%2").arg(db_->Owner(), QLatin1String(table));
  }

  std::vector<std::vector<QVariant>> Rows(const QString& sql) {
    const RawResult r = db_->Run(sql);
    if (!r.Ok) breaches_ << QStringLiteral("cannot read the library: %1 (%2)").arg(r.Message, sql);
    return r.Rows;
  }

  // REMOTE_LIBRARIES ids by name; 0 and NULL stand for this library.
  void ReadLibraryIds() {
    for (const auto& row :
         Rows(QStringLiteral("SELECT SYSTEM_ID, LIBRARY_NAME FROM %1").arg(T("REMOTE_LIBRARIES"))))
      libraryNames_[row[0].toInt()] = row[1].toString().trimmed();
  }
  bool IsThisLibrary(const QVariant& id) const {
    if (id.isNull() || id.toInt() == 0) return true;
    return libraryNames_.count(id.toInt()) &&
           libraryNames_.at(id.toInt()).compare(library_, Qt::CaseInsensitive) == 0;
  }
  // The session's library of that name; null when the session does not hold it.
  std::shared_ptr<LibraryDatabase> DatabaseNamed(const QString& name) {
    if (name.compare(library_, Qt::CaseInsensitive) == 0) return db_;
    return session_.Library(name) ? session_.Database(name) : nullptr;
  }

  // Whether a profile of this number exists in the library with that REMOTE_LIBRARIES id; true when
  // the library is not one the session holds.
  bool ProfileExists(const QVariant& libraryId, int docnumber) {
    std::shared_ptr<LibraryDatabase> db = db_;
    if (!IsThisLibrary(libraryId)) {
      const auto name = libraryNames_.find(libraryId.toInt());
      db = name == libraryNames_.end() ? nullptr : DatabaseNamed(name->second);
      if (!db) return true;
    }
    const RawResult r =
        db->Run(QStringLiteral("SELECT COUNT(*) FROM \"%1\".PROFILE WHERE DOCNUMBER = ?1").arg(db->Owner()),
                {docnumber});
    return !r.Ok || (!r.Rows.empty() && r.Rows[0][0].toInt() > 0);
  }

  // A folder's own items (parent library this one) form one chain: one first item, NEXT links that
  // stay in the folder, every item reached once, and an end.
  void CheckChains() {
    struct Item {
      int Next = 0;
      bool First = false;
    };
    std::map<int, std::map<int, Item>> folders;
    for (const auto& row : Rows(QStringLiteral("SELECT PARENT, SYSTEM_ID, \"NEXT\", ISFIRST FROM %1 WHERE "
                                               "PARENT_LIBRARY = 0 OR PARENT_LIBRARY IS NULL")
                                    .arg(T("FOLDER_ITEM"))))
      folders[row[0].toInt()][row[1].toInt()] = {row[2].toInt(),
                                                 row[3].toString().trimmed().toUpper() == QLatin1String("Y")};
    for (const auto& [folder, items] : folders) {
      std::vector<int> firsts;
      for (const auto& [id, item] : items)
        if (item.First) firsts.push_back(id);
      if (firsts.size() != 1) {
        breaches_ << QStringLiteral("folder %1: %2 first items among %3")
                         .arg(folder)
                         .arg(firsts.size())
                         .arg(items.size());
        continue;
      }
      std::set<int> seen;
      int at = firsts.front();
      while (at != 0) {
        const auto item = items.find(at);
        if (item == items.end()) {
          breaches_
              << QStringLiteral("folder %1: its chain leaves the folder at item %2").arg(folder).arg(at);
          break;
        }
        if (!seen.insert(at).second) {
          breaches_ << QStringLiteral("folder %1: its chain comes back to item %2").arg(folder).arg(at);
          break;
        }
        at = item->second.Next;
      }
      if (seen.size() != items.size() && at == 0)
        breaches_ << QStringLiteral("folder %1: its chain reaches %2 of its %3 items")
                         .arg(folder)
                         .arg(seen.size())
                         .arg(items.size());
    }
  }

  // Every link's folder and item exist (in this library, or in the session's library it names).
  void CheckLinks() {
    for (const auto& row :
         Rows(QStringLiteral("SELECT SYSTEM_ID, PARENT, PARENT_LIBRARY, DOCNUMBER, LIBRARY FROM %1")
                  .arg(T("FOLDER_ITEM")))) {
      const int id = row[0].toInt();
      if (!ProfileExists(row[2], row[1].toInt()))
        breaches_ << QStringLiteral("link %1 points at missing folder %2").arg(id).arg(row[1].toInt());
      if (!ProfileExists(row[4], row[3].toInt()))
        breaches_ << QStringLiteral("link %1 points at missing item %2").arg(id).arg(row[3].toInt());
    }
  }

  // A workspace item of the registry ("WM..." node under a "WS-..." workspace) names its folder by
  // its LINKID and LIBRARY properties; both must be there and the folder must exist.
  void CheckRegistryWorkspaces() {
    const auto items =
        Rows(QStringLiteral(
                 "SELECT I.SYSTEM_ID, (SELECT MAX(L.DATA) FROM %1 L WHERE L.ENTITYID = I.SYSTEM_ID AND "
                 "UPPER(L.NAME) = "
                 "'LINKID'), (SELECT MAX(B.DATA) FROM %1 B WHERE B.ENTITYID = I.SYSTEM_ID AND UPPER(B.NAME) "
                 "= 'LIBRARY'), "
                 "(SELECT MAX(Y.DATA) FROM %1 Y WHERE Y.ENTITYID = I.SYSTEM_ID AND UPPER(Y.NAME) = 'TYPE') "
                 "FROM %1 I, %1 W "
                 "WHERE I.ENTITYID = W.SYSTEM_ID AND UPPER(I.NAME) LIKE 'WM%' AND UPPER(W.NAME) LIKE 'WS-%'")
                 .arg(T("REGISTRY")));
    for (const auto& row : items) {
      const int id = row[0].toInt();
      if (row[1].isNull() || row[2].isNull()) {
        breaches_ << QStringLiteral("workspace item %1 has no link to its folder").arg(id);
        continue;
      }
      // Quick searches point into QUICKSEARCH, not at a folder.
      const bool search =
          row[3].toString().trimmed().compare(QLatin1String("qsearch"), Qt::CaseInsensitive) == 0;
      const int link = row[1].toString().trimmed().toInt();
      const std::shared_ptr<LibraryDatabase> db = DatabaseNamed(row[2].toString().trimmed());
      if (!db) continue;  // a library the session does not hold: nothing to follow
      const RawResult found =
          search ? db->Run(QStringLiteral("SELECT COUNT(*) FROM \"%1\".QUICKSEARCH WHERE SYSTEM_ID = ?1")
                               .arg(db->Owner()),
                           {link})
                 : db->Run(QStringLiteral("SELECT COUNT(*) FROM \"%1\".PROFILE WHERE DOCNUMBER = ?1")
                               .arg(db->Owner()),
                           {link});
      if (found.Ok && !found.Rows.empty() && found.Rows[0][0].toInt() == 0)
        breaches_ << QStringLiteral("workspace item %1 points at missing %2 %3")
                         .arg(id)
                         .arg(search ? QStringLiteral("quick search") : QStringLiteral("folder"))
                         .arg(link);
    }
  }

  // Security on (DEFAULT_RIGHTS not 0) keeps a trustee row for the item's owner (its typist).
  void CheckSecurity() {
    for (const auto& row : Rows(QStringLiteral("SELECT P.DOCNUMBER, O.USER_ID FROM %1 P, %2 O WHERE "
                                               "O.SYSTEM_ID = P.TYPIST AND P.DEFAULT_RIGHTS <> 0 "
                                               "AND NOT EXISTS (SELECT 1 FROM %3 S WHERE S.THING = "
                                               "P.SYSTEM_ID AND S.PERSONORGROUP = P.TYPIST)")
                                    .arg(T("PROFILE"), T("PEOPLE"), T("SECURITY"))))
      breaches_ << QStringLiteral("item %1 has security on without a trustee row for its owner %2")
                       .arg(row[0].toInt())
                       .arg(row[1].toString().trimmed());
  }

  // A held queue row (status -1, 8 or 9) names the workstation's user holding it.
  void CheckQueue() {
    if (!db_->ObjectExists(QStringLiteral("NEEDS_FOLDERING"))) return;
    for (const auto& row :
         Rows(QStringLiteral("SELECT SID, TABLE_NAME, STATUS FROM %1 WHERE STATUS IN (-1, 8, 9) "
                             "AND (LOCKED_BY IS NULL OR TRIM(LOCKED_BY) = '')")
                  .arg(T("NEEDS_FOLDERING"))))
      breaches_ << QStringLiteral("queue row %1 (%2) is held (status %3) by nobody")
                       .arg(row[0].toInt())
                       .arg(row[1].toString().trimmed())
                       .arg(row[2].toInt());
  }

  SimSession& session_;
  QString library_;
  std::shared_ptr<LibraryDatabase> db_;
  std::map<int, QString> libraryNames_;
  QStringList breaches_;
};

}  // namespace

QStringList CheckLibrary(SimSession& session, const QString& library) {
  return Checker(session, library).Run();
}

}  // namespace amb::dmsim
