/*
 * Reads each table through `db.Run` into maps keyed by number, then turns numbers into names with
 * three lookups: `name` for profiles and folder paths, `people` for trustees, and `place` for
 * registry rows. Each section appends text lines to `state`. The final sort makes the result
 * independent of the order of sections and of the order in which the engine returns rows. Two
 * libraries built with different keys therefore compare equal line for line when their contents
 * match.
 */
#pragma once
// A library's state by names rather than by the keys its runs happened to take, for tests that compare
// a library after faults or kills and their reruns with the library a run without them leaves.
#include <QStringList>
#include <algorithm>
#include <functional>
#include <map>
#include <vector>

#include "platform/dmsim/LibraryDatabase.h"

namespace amb::test {

// Folders by path, items by name, each chain in order, trustees by name, workspace rows by their
// place, quick searches, the queue, and the records of adds that `programUser` made.
inline QStringList NamedLibraryState(dmsim::LibraryDatabase& db, const QString& programUser) {
  // Runs a statement without parameters and keeps only its rows.
  const auto rows = [&](const char* sql) { return db.Run(QString::fromLatin1(sql)).Rows; };
  // Keyed by DOCNUMBER: document names, the set of profiles that are folders, and each folder's
  // parent folder.
  std::map<int, QString> docnames;
  std::map<int, int> parentFolder;
  std::map<int, bool> folders;
  for (const auto& r : rows("SELECT DOCNUMBER, DOCNAME FROM DOCSADM.PROFILE"))
    docnames[r[0].toInt()] = r[1].toString();
  for (const auto& r : rows("SELECT DOCNUMBER FROM DOCSADM.FOLDER")) folders[r[0].toInt()] = true;
  // `emplace` keeps the first row per folder, so a folder filed under several parents takes the
  // parent of its lowest SYSTEM_ID.
  for (const auto& r :
       rows("SELECT DOCNUMBER, PARENT FROM DOCSADM.FOLDER_ITEM WHERE NODE_TYPE = 'F' ORDER BY SYSTEM_ID"))
    parentFolder.emplace(r[0].toInt(), r[1].toInt());
  // A number without a profile gives "missing N", and a profile that is not a folder gives
  // "profile 'X'". A folder gives its path through `parentFolder`, joined by backslashes: folder
  // "B" whose parent "A" has no parent becomes "A\B".
  std::function<QString(int)> name = [&](int number) -> QString {
    if (!docnames.count(number)) return QStringLiteral("missing %1").arg(number);
    if (!folders.count(number)) return QStringLiteral("profile '%1'").arg(docnames[number]);
    const auto parent = parentFolder.find(number);
    const QString above = parent == parentFolder.end() ? QString() : name(parent->second) + u'\\';
    return above + docnames[number];
  };
  // Looks the id up among users, then groups, and takes the first row found; an id in neither
  // gives "trustee N".
  const auto people = [&](const QVariant& id) {
    const auto r = db.Run(QStringLiteral("SELECT USER_ID FROM DOCSADM.PEOPLE WHERE SYSTEM_ID = ?1 UNION ALL "
                                         "SELECT GROUP_ID FROM DOCSADM.GROUPS WHERE SYSTEM_ID = ?1"),
                          {id});
    return r.Rows.empty() ? QStringLiteral("trustee %1").arg(id.toInt()) : r.Rows[0][0].toString();
  };
  // SECURITY_LINK holds a SYSTEM_ID rather than a DOCNUMBER, so this map turns it back into a
  // number that `name` can take.
  std::map<int, int> bySystemId;
  for (const auto& r : rows("SELECT SYSTEM_ID, DOCNUMBER FROM DOCSADM.PROFILE"))
    bySystemId[r[0].toInt()] = r[1].toInt();
  QStringList state;
  // Every folder (also one in no chain) with its security and the item its security follows.
  std::map<int, bool> linked;
  // Any DOCNUMBER in FOLDER_ITEM counts as linked, whatever its parent or node type.
  for (const auto& r : rows("SELECT DOCNUMBER FROM DOCSADM.FOLDER_ITEM")) linked[r[0].toInt()] = true;
  for (const auto& r : rows("SELECT P.DOCNUMBER, P.SECURITY_LINK FROM DOCSADM.PROFILE P, DOCSADM.FOLDER F "
                            "WHERE F.DOCNUMBER = P.DOCNUMBER")) {
    // A link of 0 gives "nothing". A link matching no profile's SYSTEM_ID gives "missing N".
    const int link = r[1].toInt();
    state << QStringLiteral("folder %1%2, security follows %3")
                 .arg(name(r[0].toInt()),
                      linked.count(r[0].toInt()) ? QString() : QStringLiteral(" in no chain"),
                      link == 0                ? QStringLiteral("nothing")
                      : bySystemId.count(link) ? name(bySystemId[link])
                                               : QStringLiteral("missing %1").arg(link));
  }
  // The platform's records of adds by the program's user (but a folder's records of the items
  // added into it, which nothing clears), and folder-creation locks.
  for (
      const auto& r :
      db.Run(
            QStringLiteral(
                "SELECT A.DOCNUMBER, A.ACTIVITY_TYPE FROM DOCSADM.ACTIVITYLOG A, "
                "DOCSADM.PEOPLE U "
                "WHERE U.SYSTEM_ID = A.TYPIST AND U.USER_ID = ?1 AND A.ACTIVITY_TYPE IN (45, "
                "46, 47) "
                "AND (A.ACTIVITY_TYPE <> 46 OR NOT EXISTS (SELECT 1 FROM DOCSADM.FOLDER F WHERE F.DOCNUMBER = A.DOCNUMBER))"),
            {programUser})
          .Rows)
    state << QStringLiteral("add record %1 on %2").arg(r[1].toString(), name(r[0].toInt()));
  // The lock table is only read when it exists. Each row prints all of its columns, joined by '|'.
  if (db.ObjectExists(QStringLiteral("TREL_FOLDER_LOCK")))
    for (const auto& r : rows("SELECT * FROM DOCSADM.TREL_FOLDER_LOCK")) {
      QStringList values;
      for (const auto& v : r) values << v.toString();
      state << QStringLiteral("folder lock ") + values.join(u'|');
    }
  // For each profile, trustee rows are matched by SYSTEM_ID through THING.
  for (const auto& r : rows("SELECT DOCNUMBER, DEFAULT_RIGHTS, SYSTEM_ID FROM DOCSADM.PROFILE")) {
    QStringList trustees;
    for (const auto& t :
         db.Run(QStringLiteral("SELECT PERSONORGROUP, ACCESSRIGHTS FROM DOCSADM.SECURITY WHERE THING = ?1"),
                {r[2]})
             .Rows)
      trustees << people(t[0]) + u'=' + t[1].toString();
    // Trustees are sorted so the order of SECURITY rows does not matter. A profile with default
    // rights 0 and no trustees adds no line.
    trustees.sort();
    if (r[1].toInt() != 0 || !trustees.isEmpty())
      state << QStringLiteral("security %1: %2 %3")
                   .arg(name(r[0].toInt()), r[1].toString(), trustees.join(u','));
  }
  // Rows are grouped by PARENT, with columns by index: 1 SYSTEM_ID, 2 DOCNUMBER, 3 NEXT, 4
  // ISFIRST, 5 DISPLAYNAME, 6 NODE_TYPE.
  std::map<int, std::vector<std::vector<QVariant>>> items;
  for (const auto& r : rows("SELECT PARENT, SYSTEM_ID, DOCNUMBER, \"NEXT\", ISFIRST, DISPLAYNAME, NODE_TYPE "
                            "FROM DOCSADM.FOLDER_ITEM"))
    items[r[0].toInt()].push_back(r.Values());
  for (auto& [parent, list] : items) {
    QStringList chain;
    int at = 0;
    // The walk starts at the row marked ISFIRST 'Y'; if several are marked, the last one read
    // wins. If none is marked, the chain is empty.
    for (const auto& r : list)
      if (r[4].toString() == QLatin1String("Y")) at = r[1].toInt();
    // The walk follows NEXT until it reaches 0 or a SYSTEM_ID not in this parent's rows. The guard
    // stops a NEXT loop after list.size() + 1 steps: with three rows in a cycle, the chain lists
    // four entries.
    for (size_t guard = 0; at != 0 && guard <= list.size(); ++guard) {
      const auto it =
          std::find_if(list.begin(), list.end(), [&](const auto& r) { return r[1].toInt() == at; });
      if (it == list.end()) break;
      chain << QStringLiteral("%1 (%2 %3)")
                   .arg(name((*it)[2].toInt()), (*it)[5].toString(), (*it)[6].toString());
      at = (*it)[3].toInt();
    }
    // The line is written even when the chain is empty, so a parent with a broken first link still
    // shows.
    state << QStringLiteral("chain of %1: %2").arg(name(parent), chain.join(QStringLiteral(" > ")));
  }
  // Quick-search descriptions are kept by SYSTEM_ID so that a registry LINKID can name a search.
  std::map<int, QString> searches;
  for (const auto& r :
       rows("SELECT SYSTEM_ID, DESCRIPTION, CRITERIA, FORM_ID, LIBRARY_LIST FROM DOCSADM.QUICKSEARCH")) {
    searches[r[0].toInt()] = r[1].toString();
    state << QStringLiteral("quick search %1: %2 form %3 in %4")
                 .arg(r[1].toString(), r[2].toString(), r[3].toString(), r[4].toString());
  }
  // Registry rows under their places: user, workspace, item; an item's link by what it names.
  std::map<int, std::vector<QVariant>> registry;
  // Columns by index: 1 ENTITYID, 2 NAME, 3 DATA.
  for (const auto& r : rows("SELECT SYSTEM_ID, ENTITYID, NAME, DATA FROM DOCSADM.REGISTRY"))
    registry[r[0].toInt()] = r.Values();
  // Climbs ENTITYID until an id is not a registry row, and takes that id as a user or group. Row
  // 30 named "NAME" under 20, with 20 under 10 and 10 owned by id 5, gives "user <5's id>/<10's
  // name>/<20's name>/NAME".
  std::function<QString(int)> place = [&](int id) -> QString {
    const auto it = registry.find(id);
    if (it == registry.end()) return QStringLiteral("user ") + people(id);
    return place(it->second[1].toInt()) + u'/' + it->second[2].toString();
  };
  for (const auto& [id, r] : registry) {
    QString data = r[3].toString();
    // LINKID data is resolved to a quick search when its number is a search's SYSTEM_ID; otherwise
    // it is resolved through `name`.
    if (r[2].toString().compare(QLatin1String("LINKID"), Qt::CaseInsensitive) == 0) {
      const int link = data.toInt();
      data = searches.count(link) ? QStringLiteral("search ") + searches[link] : name(link);
    }
    // A WORKSPACES row is compared by its place alone.
    if (r[2].toString().compare(QLatin1String("WORKSPACES"), Qt::CaseInsensitive) == 0) data.clear();
    state << QStringLiteral("registry %1 = %2").arg(place(id), data.trimmed());
  }
  // SID is named as a profile only when TABLE_NAME is PROFILE; other rows print "row".
  for (const auto& r :
       rows("SELECT SID, TABLE_NAME, STATUS, LOCKED_BY, RETRY_COUNT FROM DOCSADM.NEEDS_FOLDERING"))
    state << QStringLiteral("queue %1 %2 status %3 held by '%4' retry %5")
                 .arg(
                     r[1].toString(),
                     r[1].toString() == QLatin1String("PROFILE") ? name(r[0].toInt()) : QStringLiteral("row"),
                     r[2].toString(), r[3].toString(), r[4].toString());
  state.sort();
  return state;
}

}  // namespace amb::test
