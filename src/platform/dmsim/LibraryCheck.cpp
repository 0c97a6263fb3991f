#include "platform/dmsim/LibraryCheck.h"

#include <QDateTime>
#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "platform/dmsim/LibraryDatabase.h"
#include "platform/dmsim/SimSession.h"

namespace amb::dmsim {

namespace {

// How long a workstation's lock on a queue row counts as live; the program releases older ones.
constexpr int kStaleLockHours = 12;

// The properties every workspace node of the registry is written with, besides its own row.
const char* const kWorkspaceNodeProperties[] = {"NAME", "DESCRIPTION", "DATE"};

// The properties every workspace item of the registry is written with.
const char* const kWorkspaceItemProperties[] = {"NAME",     "DESCRIPTION", "ORDERNUMBER", "TYPE",
                                                "LINKNAME", "LINKID",      "LIBRARY"};

class Checker {
 public:
  Checker(SimSession& session, const QString& library) : session_(session), library_(library) {}

  QStringList Run() {
    QString error;
    db_ = session_.Database(library_, &error);
    if (!db_) return {QStringLiteral("library %1 cannot be opened: %2").arg(library_, error)};
    ReadLibraryIds();
    ReadDocumentParents();
    CheckChains();
    CheckChainOrder();
    CheckLinks();
    CheckDoubleLinks();
    CheckSameNamedSubFolders();
    CheckSameNamedRemoteSubFolders();
    CheckFolderRows();
    CheckUnreachableSystemFolders();
    CheckLinkLoops();
    CheckRegistryWorkspaces();
    CheckWorkspaceNodes();
    CheckOpenFolders();
    CheckHalfMadeFolders();
    CheckSecurity();
    CheckOrphanTrustees();
    CheckAddRecords();
    CheckQueue();
    CheckStaleQueueRows();
    return breaches_;
  }

 private:
  QString T(const char* table) const {
    return QStringLiteral("\"%1\".%2").arg(db_->Owner(), QLatin1String(table));
  }

  ResultRows Rows(const QString& sql) {
    RawResult r = db_->Run(sql);
    if (!r.Ok) breaches_ << QStringLiteral("cannot read the library: %1 (%2)").arg(r.Message, sql);
    return std::move(r.Rows);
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
    for (const auto& row : Rows(QStringLiteral("SELECT PARENT, SYSTEM_ID, \"NEXT\", ISFIRST FROM %1 "
                                               "WHERE PARENT_LIBRARY = 0 OR PARENT_LIBRARY IS NULL")
                                    .arg(T("FOLDER_ITEM"))))
      folders[row[0].toInt()][row[1].toInt()] = {row[2].toInt(),
                                                 row[3].toString().trimmed().toUpper() == QLatin1String("Y")};
    for (const auto& [folder, items] : folders) {
      if (documentParents_.count(folder)) continue;  // told as a link into a document
      std::vector<int> firsts;
      for (const auto& [id, item] : items)
        if (item.First) firsts.push_back(id);
      const qsizetype told = breaches_.size();
      if (firsts.size() != 1) {
        brokenChains_.insert(folder);
        breaches_ << QStringLiteral("folder %1: %2 first items among %3")
                         .arg(QString::number(folder), QString::number(firsts.size()),
                              QString::number(items.size()));
        continue;
      }
      std::set<int> seen;
      int at = firsts.front();
      while (at != 0) {
        const auto item = items.find(at);
        if (item == items.end()) {
          breaches_ << QStringLiteral("folder %1: its chain leaves the folder at item %2")
                           .arg(QString::number(folder), QString::number(at));
          break;
        }
        if (!seen.insert(at).second) {
          breaches_ << QStringLiteral("folder %1: its chain comes back to item %2")
                           .arg(QString::number(folder), QString::number(at));
          break;
        }
        at = item->second.Next;
      }
      if (seen.size() != items.size() && at == 0)
        breaches_ << QStringLiteral("folder %1: its chain reaches %2 of its %3 items")
                         .arg(QString::number(folder), QString::number(seen.size()),
                              QString::number(items.size()));
      if (breaches_.size() != told) brokenChains_.insert(folder);
    }
  }

  // The system's folders (FOLDER.PATH beginning "AMBRELLIS") keep their own items in name order as
  // the database sorts DISPLAYNAME, unless the library's MAXITEMSTOSORT setting leaves them unsorted
  // (1 sorts nothing; above 1, a folder with more items than that is not sorted). Two linked items
  // whose names are out of order tell of a chain that nothing put back.
  void CheckChainOrder() {
    const int limit = MaxItemsToSort();
    if (limit == 1) return;
    const QString own = QStringLiteral("(%1.PARENT_LIBRARY = 0 OR %1.PARENT_LIBRARY IS NULL)");
    const QString sizeLimit =
        limit > 1 ? QStringLiteral(" AND (SELECT COUNT(*) FROM %1 C WHERE C.PARENT = A.PARENT AND %2) <= %3")
                        .arg(T("FOLDER_ITEM"), own.arg(QStringLiteral("C")), QString::number(limit))
                  : QString();
    std::set<int> reported;
    for (const auto& row :
         Rows(QStringLiteral("SELECT A.PARENT, A.DISPLAYNAME, B.DISPLAYNAME FROM %1 A, %1 B, "
                             "%2 F "
                             "WHERE B.SYSTEM_ID = A.\"NEXT\" AND B.PARENT = A.PARENT "
                             "AND %3 AND %4 AND F.DOCNUMBER = A.PARENT AND UPPER(F.PATH) LIKE 'AMBRELLIS%' "
                             "AND A.DISPLAYNAME > B.DISPLAYNAME%5 ORDER BY A.PARENT")
                  .arg(T("FOLDER_ITEM"), T("FOLDER"), own.arg(QStringLiteral("A")),
                       own.arg(QStringLiteral("B")), sizeLimit)))
      if (!brokenChains_.count(row[0].toInt()) && reported.insert(row[0].toInt()).second)
        breaches_ << QStringLiteral("folder %1: its chain is out of name order ('%2' before '%3')")
                         .arg(QString::number(row[0].toInt()), row[1].toString().trimmed(),
                              row[2].toString().trimmed());
  }

  // The library's MAXITEMSTOSORT setting; 0 (no limit) when it has none.
  int MaxItemsToSort() {
    if (!db_->ObjectExists(QStringLiteral("TREL_SETTINGS"))) return 0;
    const RawResult r = db_->Run(
        QStringLiteral(
            "SELECT MAX(INT_VAL) FROM %1 "
            "WHERE MASTER_KEY = 'AMBRELLIS' AND SECTION_KEY = 'SETTINGS' AND UPPER(SUB_KEY) = 'MAXITEMSTOSORT'")
            .arg(T("TREL_SETTINGS")));
    return r.Ok && !r.Rows.empty() ? r.Rows[0][0].toInt() : 0;
  }

  // Parents of this library's links that are profiles without a FOLDER row: documents.
  void ReadDocumentParents() {
    for (
        const auto& row : Rows(
            QStringLiteral(
                "SELECT DISTINCT I.PARENT FROM %1 I, %2 P "
                "WHERE P.DOCNUMBER = I.PARENT AND (I.PARENT_LIBRARY = 0 OR I.PARENT_LIBRARY IS NULL) AND NOT EXISTS (SELECT 1 FROM %3 F WHERE F.DOCNUMBER = I.PARENT)")
                .arg(T("FOLDER_ITEM"), T("PROFILE"), T("FOLDER"))))
      documentParents_.insert(row[0].toInt());
    for (const int parent : documentParents_)
      breaches_ << QStringLiteral("items are linked into document %1, which is not a folder").arg(parent);
  }

  // One item is linked into one folder once.
  void CheckDoubleLinks() {
    for (const auto& row :
         Rows(QStringLiteral("SELECT PARENT, DOCNUMBER, COUNT(*) FROM %1 "
                             "GROUP BY PARENT, COALESCE(PARENT_LIBRARY, 0), DOCNUMBER, COALESCE(LIBRARY, 0) "
                             "HAVING COUNT(*) > 1")
                  .arg(T("FOLDER_ITEM"))))
      breaches_ << QStringLiteral("item %1 is linked %2 times into folder %3")
                       .arg(QString::number(row[1].toInt()), QString::number(row[2].toInt()),
                            QString::number(row[0].toInt()));
  }

  // The system makes one sub-folder of a name under a parent (names compared by their profile's
  // name, in any letter case, blanks at the end aside); two of them split the documents that belong
  // together, and a document filed into both is filed twice.
  void CheckSameNamedSubFolders() {
    std::map<std::pair<int, QString>, std::vector<int>> named;  // (parent, name) -> sub-folders
    for (const auto& row :
         Rows(QStringLiteral("SELECT I.PARENT, I.DOCNUMBER, P.DOCNAME FROM %1 I, %2 P, %3 F "
                             "WHERE P.DOCNUMBER = I.DOCNUMBER AND F.DOCNUMBER = I.DOCNUMBER "
                             "AND (I.PARENT_LIBRARY = 0 OR I.PARENT_LIBRARY IS NULL) "
                             "AND (I.LIBRARY = 0 OR I.LIBRARY IS NULL) "
                             "AND UPPER(TRIM(F.PATH)) LIKE 'AMBRELLIS%' "
                             "ORDER BY I.PARENT, I.DOCNUMBER")
                  .arg(T("FOLDER_ITEM"), T("PROFILE"), T("FOLDER")))) {
      QString name = row[2].toString().toUpper();
      while (name.endsWith(u' ')) name.chop(1);
      named[{row[0].toInt(), name}].push_back(row[1].toInt());
    }
    for (const auto& [place, folders] : named) {
      if (folders.size() < 2) continue;
      QStringList numbers;
      for (const int folder : folders) numbers << QString::number(folder);
      const QString list = numbers.join(QStringLiteral(", "));
      breaches_ << QStringLiteral("folder %1 holds sub-folders %2 of one name \"%3\"")
                       .arg(QString::number(place.first), list, place.second);
      for (
          const auto& row : Rows(
              QStringLiteral(
                  "SELECT DOCNUMBER, COUNT(DISTINCT PARENT) FROM %1 "
                  "WHERE PARENT IN (%2) AND (PARENT_LIBRARY = 0 OR PARENT_LIBRARY IS NULL) AND UPPER(COALESCE(TRIM(NODE_TYPE), '')) <> 'F' "
                  "GROUP BY DOCNUMBER, "
                  "COALESCE(LIBRARY, 0) HAVING COUNT(DISTINCT PARENT) > 1 ORDER BY DOCNUMBER")
                  .arg(T("FOLDER_ITEM"), list)))
        breaches_ << QStringLiteral("document %1 is filed in %2 of the sub-folders %3 of folder %4")
                         .arg(QString::number(row[0].toInt()), QString::number(row[1].toInt()), list,
                              QString::number(place.first));
    }
  }

  // The same for sub-folders kept in another library of the session: their links are this
  // library's, their profiles and the documents filed into them the other library's.
  void CheckSameNamedRemoteSubFolders() {
    // (item library, parent, name) -> sub-folders
    std::map<std::tuple<QString, int, QString>, std::vector<int>> named;
    for (const auto& row :
         Rows(QStringLiteral("SELECT PARENT, DOCNUMBER, LIBRARY FROM %1 "
                             "WHERE (PARENT_LIBRARY = 0 OR PARENT_LIBRARY IS NULL) AND LIBRARY <> 0 "
                             "ORDER BY PARENT, DOCNUMBER")
                  .arg(T("FOLDER_ITEM")))) {
      if (IsThisLibrary(row[2]) || !libraryNames_.count(row[2].toInt())) continue;
      const QString library = libraryNames_.at(row[2].toInt());
      const std::shared_ptr<LibraryDatabase> db = DatabaseNamed(library);
      if (!db) continue;
      const RawResult name =
          db->Run(QStringLiteral("SELECT P.DOCNAME FROM \"%1\".PROFILE P, \"%1\".FOLDER F "
                                 "WHERE P.DOCNUMBER = ?1 "
                                 "AND F.DOCNUMBER = P.DOCNUMBER AND UPPER(TRIM(F.PATH)) LIKE 'AMBRELLIS%'")
                      .arg(db->Owner()),
                  {row[1].toInt()});
      if (!name.Ok || name.Rows.empty()) continue;
      QString upper = name.Rows[0][0].toString().toUpper();
      while (upper.endsWith(u' ')) upper.chop(1);
      named[{library, row[0].toInt(), upper}].push_back(row[1].toInt());
    }
    for (const auto& [place, folders] : named) {
      if (folders.size() < 2) continue;
      const auto& [library, parent, name] = place;
      QStringList numbers;
      for (const int folder : folders) numbers << QString::number(folder);
      const QString list = numbers.join(QStringLiteral(", "));
      breaches_ << QStringLiteral("folder %1 holds sub-folders %2 of library %3 of one name \"%4\"")
                       .arg(QString::number(parent), list, library, name);
      const std::shared_ptr<LibraryDatabase> db = DatabaseNamed(library);
      const RawResult split = db->Run(
          QStringLiteral(
              "SELECT DOCNUMBER, COUNT(DISTINCT PARENT) FROM \"%1\".FOLDER_ITEM "
              "WHERE PARENT IN (%2) AND (PARENT_LIBRARY = 0 OR PARENT_LIBRARY IS NULL) "
              "AND UPPER(COALESCE(TRIM(NODE_TYPE), '')) <> 'F' "
              "GROUP BY DOCNUMBER, COALESCE(LIBRARY, 0) HAVING COUNT(DISTINCT PARENT) > 1 ORDER BY DOCNUMBER")
              .arg(db->Owner(), list));
      for (const auto& row : split.Rows)
        breaches_ << QStringLiteral("document %1 is filed in %2 of the sub-folders %3 of library %4")
                         .arg(QString::number(row[0].toInt()), QString::number(row[1].toInt()), list,
                              library);
    }
  }

  // A folder profile has its FOLDER row, and a FOLDER row its profile. A row whose path marks its
  // folder's removal as under way outlives the profile until the removal's rerun finishes it: it is
  // named as such, so that a check of a stopped run can tell it from a row left for good.
  void CheckFolderRows() {
    for (
        const auto& row : Rows(
            QStringLiteral(
                "SELECT P.DOCNUMBER FROM %1 P "
                "WHERE UPPER(TRIM(P.ITEM_TYPE)) = 'F' AND NOT EXISTS (SELECT 1 FROM %2 F WHERE F.DOCNUMBER = P.DOCNUMBER)")
                .arg(T("PROFILE"), T("FOLDER"))))
      breaches_ << QStringLiteral("folder profile %1 has no FOLDER row").arg(row[0].toInt());
    for (const auto& row :
         Rows(QStringLiteral("SELECT F.DOCNUMBER, F.PATH FROM %1 F "
                             "WHERE NOT EXISTS (SELECT 1 FROM %2 P WHERE P.DOCNUMBER = F.DOCNUMBER)")
                  .arg(T("FOLDER"), T("PROFILE"))))
      breaches_ << (row[1].toString().startsWith(QLatin1String("AMBRELLIS ~REMOVAL UNDER WAY~"))
                        ? QStringLiteral("FOLDER row of %1 has no profile: its removal is under way")
                        : QStringLiteral("FOLDER row of %1 has no profile"))
                       .arg(row[0].toInt());
  }

  // A system folder of a rule whose top folders are public (the rule used when none is set up among
  // them) is reached through its root entry or through a link into it: one with neither is lost to
  // its users, and so are the items filed only there. A rule's top folders kept to their makers have
  // neither, and are not told apart here; nor are workspaces kept as folder profiles, which their users
  // reach from their own desktops.
  void CheckUnreachableSystemFolders() {
    if (!db_->ObjectExists(QStringLiteral("TREL_SETTINGS"))) return;
    // A settings table without the rules' columns holds no rule.
    const RawResult read = db_->Run(
        QStringLiteral(
            "SELECT F.DOCNUMBER, P.DOCNAME FROM %1 F, %2 P "
            "WHERE P.DOCNUMBER = F.DOCNUMBER AND UPPER(F.PATH) LIKE 'AMBRELLIS %' "
            "AND NOT EXISTS (SELECT 1 FROM %3 I WHERE I.DOCNUMBER = F.DOCNUMBER AND (I.LIBRARY = 0 OR I.LIBRARY IS NULL)) "
            "AND NOT EXISTS (SELECT 1 FROM %4 R WHERE R.DOCNUMBER = F.DOCNUMBER) "
            "AND NOT EXISTS (SELECT 1 FROM %6 W WHERE W.SYSTEM_ID = P.FORM AND W.FORM_NAME = 'WORKSPACE_PROF') "
            "AND (UPPER(TRIM(SUBSTR(F.PATH, 11))) = '***DEFAULT RULE***' OR EXISTS (SELECT 1 FROM %5 S WHERE S.MASTER_KEY = 'AMBRELLIS' AND S.SECTION_KEY = 'RULE_VALUES' AND UPPER(TRIM(S.SUB_KEY)) = UPPER(TRIM(SUBSTR(F.PATH, 11))))) "
            "AND NOT EXISTS (SELECT 1 FROM %5 S WHERE S.MASTER_KEY = 'AMBRELLIS' AND S.SECTION_KEY = 'RULE_CREATE_PUBLIC_FOLDERS' AND UPPER(TRIM(S.SUB_KEY)) = UPPER(TRIM(SUBSTR(F.PATH, 11))) AND S.INT_VAL <> 1) "
            "ORDER BY F.DOCNUMBER")
            .arg(T("FOLDER"), T("PROFILE"), T("FOLDER_ITEM"), T("ROOT_OBJECT"), T("TREL_SETTINGS"),
                 T("FORMS")));
    if (!read.Ok) return;
    for (const auto& row : read.Rows)
      breaches_ << QStringLiteral("system folder %1 (%2) is reached by no link and no root entry")
                       .arg(QString::number(row[0].toInt()), row[1].toString().trimmed());
  }

  // No folder holds itself, directly or through its sub-folders: a tree walked from the top would
  // never end, and a folder in a loop has no deepest item to remove first. Each knot of folders that
  // reach one another is named once, by one loop through its lowest folder.
  void CheckLinkLoops() {
    std::map<int, std::set<int>> holds;
    for (const auto& row : Rows(QStringLiteral("SELECT DISTINCT PARENT, DOCNUMBER FROM %1 "
                                               "WHERE (PARENT_LIBRARY = 0 OR PARENT_LIBRARY IS NULL) "
                                               "AND (LIBRARY = 0 OR LIBRARY IS NULL)")
                                    .arg(T("FOLDER_ITEM"))))
      holds[row[0].toInt()].insert(row[1].toInt());
    for (const std::set<int>& knot : Knots(holds)) {
      const std::vector<int> loop = LoopThrough(holds, knot);
      QStringList steps;
      for (size_t i = 0; i < loop.size(); ++i)
        steps << QStringLiteral("%1 holds %2")
                     .arg(QString::number(loop[i]), QString::number(loop[(i + 1) % loop.size()]));
      QString line = QStringLiteral("a loop of links: folder ") + steps.join(QStringLiteral(", "));
      if (knot.size() > loop.size()) {
        QStringList others;
        for (const int folder : knot)
          if (std::find(loop.begin(), loop.end(), folder) == loop.end()) others << QString::number(folder);
        line +=
            QStringLiteral(" (and folder(s) %1 in loops with them)").arg(others.join(QStringLiteral(", ")));
      }
      breaches_ << line;
    }
  }

  // The sets of folders that reach one another through links (Tarjan's strongly connected
  // components, walked without recursion), with a folder that holds itself; lowest folder first.
  static std::vector<std::set<int>> Knots(const std::map<int, std::set<int>>& holds) {
    std::map<int, int> index;
    std::map<int, int> low;
    std::set<int> onStack;
    std::vector<int> stack;
    std::vector<std::set<int>> knots;
    int next = 0;
    struct Frame {
      int Folder;
      std::set<int>::const_iterator At;
      std::set<int>::const_iterator End;
    };
    static const std::set<int> kNone;
    const auto itemsOf = [&](int folder) -> const std::set<int>& {
      const auto found = holds.find(folder);
      return found == holds.end() ? kNone : found->second;
    };
    for (const auto& [top, unused] : holds) {
      if (index.count(top)) continue;
      std::vector<Frame> walk;
      const auto enter = [&](int folder) {
        index[folder] = low[folder] = next++;
        stack.push_back(folder);
        onStack.insert(folder);
        walk.push_back({folder, itemsOf(folder).begin(), itemsOf(folder).end()});
      };
      enter(top);
      while (!walk.empty()) {
        Frame& frame = walk.back();
        if (frame.At != frame.End) {
          const int item = *frame.At++;
          if (!index.count(item))
            enter(item);
          else if (onStack.count(item))
            low[frame.Folder] = std::min(low[frame.Folder], index[item]);
          continue;
        }
        const int folder = frame.Folder;
        walk.pop_back();
        if (!walk.empty()) low[walk.back().Folder] = std::min(low[walk.back().Folder], low[folder]);
        if (low[folder] != index[folder]) continue;
        std::set<int> knot;
        int member = 0;
        do {
          member = stack.back();
          stack.pop_back();
          onStack.erase(member);
          knot.insert(member);
        } while (member != folder);
        if (knot.size() > 1 || itemsOf(folder).count(folder)) knots.push_back(knot);
      }
    }
    std::sort(knots.begin(), knots.end(),
              [](const std::set<int>& a, const std::set<int>& b) { return *a.begin() < *b.begin(); });
    return knots;
  }

  // The shortest loop from the knot's lowest folder back to it, through the knot's folders.
  static std::vector<int> LoopThrough(const std::map<int, std::set<int>>& holds, const std::set<int>& knot) {
    const int first = *knot.begin();
    std::map<int, int> cameFrom;
    std::vector<int> queue{first};
    for (size_t at = 0; at < queue.size(); ++at) {
      const int folder = queue[at];
      for (const int item : holds.at(folder)) {
        if (!knot.count(item)) continue;
        if (item == first) {
          std::vector<int> loop{folder};
          while (loop.back() != first) loop.push_back(cameFrom.at(loop.back()));
          std::reverse(loop.begin(), loop.end());
          return loop;
        }
        if (cameFrom.emplace(item, folder).second) queue.push_back(item);
      }
    }
    return {first};
  }

  // A folder with security on and no trustee row at all is open to everyone.
  void CheckOpenFolders() {
    for (
        const auto& row : Rows(
            QStringLiteral(
                "SELECT P.DOCNUMBER FROM %1 P, %2 F "
                "WHERE F.DOCNUMBER = P.DOCNUMBER AND P.DEFAULT_RIGHTS <> 0 AND NOT EXISTS (SELECT 1 FROM %3 S WHERE S.THING = P.SYSTEM_ID)")
                .arg(T("PROFILE"), T("FOLDER"), T("SECURITY")))) {
      openFolders_.insert(row[0].toInt());
      breaches_ << QStringLiteral("folder %1 has security on and no trustee rows (open to everyone)")
                       .arg(row[0].toInt());
    }
  }

  // A folder of the system's whose creation stopped after its save keeps the add record of that
  // save (activity type 45) by the library's user, and is left without its security: no default
  // rights and no trustee row, open to everyone until a document passes through it again.
  void CheckHalfMadeFolders() {
    const LibraryConfig* config = session_.Library(library_);
    if (!config) return;
    const auto rows = db_->Run(
        QStringLiteral(
            "SELECT P.DOCNUMBER FROM %1 P, %2 F "
            "WHERE F.DOCNUMBER = P.DOCNUMBER AND UPPER(F.PATH) LIKE 'AMBRELLIS%' "
            "AND (P.DEFAULT_RIGHTS = 0 OR P.DEFAULT_RIGHTS IS NULL) "
            "AND NOT EXISTS (SELECT 1 FROM %3 S WHERE S.THING = P.SYSTEM_ID) "
            "AND EXISTS (SELECT 1 FROM %4 A, %5 U WHERE A.DOCNUMBER = P.DOCNUMBER AND A.ACTIVITY_TYPE = 45 AND U.SYSTEM_ID = A.TYPIST AND UPPER(U.USER_ID) = UPPER(?1)) "
            "ORDER BY P.DOCNUMBER")
            .arg(T("PROFILE"), T("FOLDER"), T("SECURITY"), T("ACTIVITYLOG"), T("PEOPLE")),
        {config->UserId});
    if (!rows.Ok) {
      breaches_ << QStringLiteral("cannot read the library: %1 (half-made folders)").arg(rows.Message);
      return;
    }
    for (const auto& row : rows.Rows)
      breaches_ << QStringLiteral(
                       "folder %1 was left half-made: no security, no trustee rows and the add record of its "
                       "creation by %2 (open to everyone)")
                       .arg(QString::number(row[0].toInt()), config->UserId);
  }

  // The platform records each add of an item by the library's user (activity types 45 to 47); a
  // filing clears them at its end. One left on a filed document that is no longer queued tells of
  // a filing that stopped part-way and that nothing will finish.
  void CheckAddRecords() {
    const LibraryConfig* config = session_.Library(library_);
    if (!config) return;
    const bool queue = db_->ObjectExists(QStringLiteral("NEEDS_FOLDERING"));
    const auto rows = db_->Run(
        QStringLiteral(
            "SELECT DISTINCT A.DOCNUMBER FROM %1 A, %2 U "
            "WHERE U.SYSTEM_ID = A.TYPIST AND UPPER(U.USER_ID) = UPPER(?1) AND A.ACTIVITY_TYPE IN (45, 46, 47) AND EXISTS (SELECT 1 FROM %3 I WHERE I.DOCNUMBER = A.DOCNUMBER AND (I.LIBRARY = 0 OR I.LIBRARY IS NULL)) "
            "AND NOT EXISTS (SELECT 1 FROM %4 F WHERE F.DOCNUMBER = A.DOCNUMBER)%5")
            .arg(
                T("ACTIVITYLOG"), T("PEOPLE"), T("FOLDER_ITEM"), T("FOLDER"),
                queue
                    ? QStringLiteral(
                          " AND NOT EXISTS (SELECT 1 FROM %1 Q WHERE Q.SID = A.DOCNUMBER AND UPPER(Q.TABLE_NAME) = 'PROFILE')")
                          .arg(T("NEEDS_FOLDERING"))
                    : QString()),
        {config->UserId});
    if (!rows.Ok) {
      breaches_ << QStringLiteral("cannot read the library: %1 (activity)").arg(rows.Message);
      return;
    }
    for (const auto& row : rows.Rows)
      breaches_ << QStringLiteral("document %1 is filed and no longer queued with an add record of %2 left")
                       .arg(QString::number(row[0].toInt()), config->UserId);
  }

  // A held queue row whose lock is older than a workstation's lock stays live has lost its holder.
  void CheckStaleQueueRows() {
    if (!db_->ObjectExists(QStringLiteral("NEEDS_FOLDERING"))) return;
    const RawResult rows = db_->Run(QStringLiteral("SELECT SID, TABLE_NAME, STATUS, LOCK_TIME FROM %1 "
                                                   "WHERE STATUS IN (-1, 8, 9) AND LOCK_TIME IS NOT NULL")
                                        .arg(T("NEEDS_FOLDERING")));
    if (!rows.Ok) return;  // a queue without LOCK_TIME
    const QDateTime now = session_.Hooks().Now();
    for (const auto& row : rows.Rows) {
      QDateTime locked = row[3].toDateTime();
      if (!locked.isValid())
        locked = QDateTime::fromString(row[3].toString().trimmed().left(19).replace(u' ', u'T'), Qt::ISODate);
      if (!locked.isValid() || locked.secsTo(now) <= kStaleLockHours * 3600) continue;
      breaches_ << QStringLiteral("queue row %1 (%2) is held (status %3) since %4, longer than %5 hours")
                       .arg(QString::number(row[0].toInt()), row[1].toString().trimmed(),
                            QString::number(row[2].toInt()),
                            locked.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                            QString::number(kStaleLockHours));
    }
  }

  // Every link's folder and item exist (in this library, or in the session's library it names).
  void CheckLinks() {
    for (const auto& row :
         Rows(QStringLiteral("SELECT SYSTEM_ID, PARENT, PARENT_LIBRARY, DOCNUMBER, LIBRARY FROM %1")
                  .arg(T("FOLDER_ITEM")))) {
      const int id = row[0].toInt();
      if (!ProfileExists(row[2], row[1].toInt()))
        breaches_ << QStringLiteral("link %1 points at missing folder %2")
                         .arg(QString::number(id), QString::number(row[1].toInt()));
      if (!ProfileExists(row[4], row[3].toInt()))
        breaches_ << QStringLiteral("link %1 points at missing item %2")
                         .arg(QString::number(id), QString::number(row[3].toInt()));
    }
  }

  // A workspace item of the registry ("WM..." node under a "WS-..." workspace) names its folder by
  // its LINKID and LIBRARY properties; both must be there and the folder must exist.
  void CheckRegistryWorkspaces() {
    const auto items = Rows(
        QStringLiteral(
            "SELECT I.SYSTEM_ID, (SELECT MAX(L.DATA) FROM %1 L WHERE L.ENTITYID = I.SYSTEM_ID AND UPPER(L.NAME) = 'LINKID'), (SELECT MAX(B.DATA) FROM %1 B WHERE B.ENTITYID = I.SYSTEM_ID AND UPPER(B.NAME) = 'LIBRARY'), "
            "(SELECT MAX(Y.DATA) FROM %1 Y WHERE Y.ENTITYID = I.SYSTEM_ID AND UPPER(Y.NAME) = 'TYPE') "
            "FROM %1 I, %1 W "
            "WHERE I.ENTITYID = W.SYSTEM_ID AND UPPER(I.NAME) LIKE 'WM%' AND UPPER(W.NAME) LIKE 'WS-%'")
            .arg(T("REGISTRY")));
    for (const auto& row : items) {
      const int id = row[0].toInt();
      CheckItemProperties(id);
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
                         .arg(QString::number(id),
                              search ? QStringLiteral("quick search") : QStringLiteral("folder"),
                              QString::number(link));
    }
  }

  // A workspace node of the registry ("WS-..." node under a user's "WORKSPACES" record) keeps the
  // properties it was written with.
  void CheckWorkspaceNodes() {
    for (
        const auto& row : Rows(
            QStringLiteral(
                "SELECT W.SYSTEM_ID FROM %1 W, %1 C "
                "WHERE W.ENTITYID = C.SYSTEM_ID AND UPPER(W.NAME) LIKE 'WS-%' AND UPPER(C.NAME) = 'WORKSPACES' "
                "ORDER BY W.SYSTEM_ID")
                .arg(T("REGISTRY")))) {
      const int id = row[0].toInt();
      const QStringList missing = MissingProperties(id, kWorkspaceNodeProperties);
      if (!missing.isEmpty())
        breaches_ << QStringLiteral("workspace %1 has no %2 row")
                         .arg(QString::number(id), missing.join(QStringLiteral(", ")));
    }
  }

  // Those of `names` that node `id` of the registry has no row for.
  template <size_t N>
  QStringList MissingProperties(int id, const char* const (&names)[N]) {
    std::set<QString> present;
    for (const auto& row :
         db_->Run(QStringLiteral("SELECT UPPER(NAME) FROM %1 WHERE ENTITYID = ?1").arg(T("REGISTRY")), {id})
             .Rows)
      present.insert(row[0].toString().trimmed());
    QStringList missing;
    for (const char* name : names)
      if (!present.count(QString::fromLatin1(name))) missing << QString::fromLatin1(name);
    return missing;
  }

  // The item's properties other than its link (told apart above) are all there.
  void CheckItemProperties(int id) {
    QStringList missing = MissingProperties(id, kWorkspaceItemProperties);
    missing.removeAll(QStringLiteral("LINKID"));
    missing.removeAll(QStringLiteral("LIBRARY"));
    if (!missing.isEmpty())
      breaches_ << QStringLiteral("workspace item %1 has no %2 row")
                       .arg(QString::number(id), missing.join(QStringLiteral(", ")));
  }

  // Security on (DEFAULT_RIGHTS not 0) keeps a trustee row for the item's owner (its typist).
  void CheckSecurity() {
    for (
        const auto& row : Rows(
            QStringLiteral(
                "SELECT P.DOCNUMBER, O.USER_ID FROM %1 P, %2 O "
                "WHERE O.SYSTEM_ID = P.TYPIST AND P.DEFAULT_RIGHTS <> 0 "
                "AND NOT EXISTS (SELECT 1 FROM %3 S WHERE S.THING = P.SYSTEM_ID AND S.PERSONORGROUP = P.TYPIST)")
                .arg(T("PROFILE"), T("PEOPLE"), T("SECURITY"))))
      if (!openFolders_.count(row[0].toInt()))
        breaches_ << QStringLiteral("item %1 has security on without a trustee row for its owner %2")
                         .arg(QString::number(row[0].toInt()), row[1].toString().trimmed());
  }

  // Trustee rows name a profile or a quick search by its SYSTEM_ID (0 names none); rows whose
  // profile is gone are left over from an item's removal that nothing will finish.
  void CheckOrphanTrustees() {
    const QString searches =
        db_->ObjectExists(QStringLiteral("QUICKSEARCH"))
            ? QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM %1 Q WHERE Q.SYSTEM_ID = S.THING)")
                  .arg(T("QUICKSEARCH"))
            : QString();
    for (const auto& row :
         Rows(QStringLiteral(
                  "SELECT DISTINCT S.THING FROM %1 S "
                  "WHERE S.THING > 0 AND NOT EXISTS (SELECT 1 FROM %2 P WHERE P.SYSTEM_ID = S.THING)%3 "
                  "ORDER BY S.THING")
                  .arg(T("SECURITY"), T("PROFILE"), searches)))
      breaches_ << QStringLiteral("trustee rows of profile %1, which no longer exists").arg(row[0].toInt());
  }

  // A held queue row (status -1, 8 or 9) names the workstation's user holding it.
  void CheckQueue() {
    if (!db_->ObjectExists(QStringLiteral("NEEDS_FOLDERING"))) return;
    for (const auto& row : Rows(QStringLiteral("SELECT SID, TABLE_NAME, STATUS FROM %1 "
                                               "WHERE STATUS IN (-1, 8, 9) "
                                               "AND (LOCKED_BY IS NULL OR TRIM(LOCKED_BY) = '')")
                                    .arg(T("NEEDS_FOLDERING"))))
      breaches_ << QStringLiteral("queue row %1 (%2) is held (status %3) by nobody")
                       .arg(QString::number(row[0].toInt()), row[1].toString().trimmed(),
                            QString::number(row[2].toInt()));
  }

  SimSession& session_;
  QString library_;
  std::shared_ptr<LibraryDatabase> db_;
  std::map<int, QString> libraryNames_;
  std::set<int> documentParents_;
  std::set<int> openFolders_;
  std::set<int> brokenChains_;
  QStringList breaches_;
};

}  // namespace

QStringList CheckLibrary(SimSession& session, const QString& library) {
  return Checker(session, library).Run();
}

}  // namespace amb::dmsim
