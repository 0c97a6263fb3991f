#pragma once
// A session of two libraries (MAINLIB holds the folders, DOCLIB documents filed into them), MAINLIB
// connected, with quick ways to lay down folders and links as rows and to read a folder's chain back.
#include <QStringList>
#include <vector>

#include "LibraryFixture.h"
#include "common/library/LibraryConnection.h"

namespace amb::test {

inline const QString kMainLib = QStringLiteral("MAINLIB");
inline const QString kDocLib = QStringLiteral("DOCLIB");

class FolderFixture : public LibraryFixture {
 protected:
  void StartLibraries(Engine engine, const std::function<void(dmsim::SessionConfig&)>& adjust = {}) {
    StartSession({{kMainLib, engine}, {kDocLib, engine}}, adjust);
    // Both libraries prepared once, so later connects change nothing.
    ASSERT_TRUE(ConnectLibrary(state, kDocLib));
    ASSERT_TRUE(ConnectLibrary(state, kMainLib));
    // The test's rule stays in memory whatever library the operations connect.
    state.Rules.KeepLoadedRules = true;
    state.Rules.RulesArray.resize(2);
    state.Rules.RulesArray[1][RuleName] = QStringLiteral("Rule One");
  }

  // A folder profile with its FOLDER row; `path` empty leaves PATH NULL.
  void AddFolder(const QString& library, int number, const QString& name, const QString& path = {}) {
    Exec(library, QStringLiteral("INSERT INTO DOCSADM.PROFILE (SYSTEM_ID, DOCNUMBER, DOCNAME, APPLICATION, "
                                 "ITEM_TYPE, STATUS) VALUES (%1, %1, '%2', 2, 'F', 0)")
                      .arg(QString::number(number), name));
    Exec(library,
         QStringLiteral("INSERT INTO DOCSADM.FOLDER (SYSTEM_ID, DOCNUMBER, PATH) VALUES (%1, %1, %2)")
             .arg(QString::number(number), path.isEmpty() ? QStringLiteral("NULL") : u'\'' + path + u'\''));
  }
  void AddDocument(const QString& library, int number, const QString& name) {
    Exec(library, QStringLiteral("INSERT INTO DOCSADM.PROFILE (SYSTEM_ID, DOCNUMBER, DOCNAME, APPLICATION, "
                                 "ITEM_TYPE, STATUS) VALUES (%1, %1, '%2', 1, 'D', 0)")
                      .arg(QString::number(number), name));
  }
  // A FOLDER_ITEM row; libraries as their REMOTE_LIBRARIES ids in `library`.
  void AddLink(const QString& library, int id, int parent, int docnumber, const QString& name, int next,
               const QString& isFirst, int parentLibrary = 0, int itemLibrary = 0,
               const QString& nodeType = QStringLiteral("D")) {
    Exec(library,
         QStringLiteral(
             "INSERT INTO DOCSADM.FOLDER_ITEM (SYSTEM_ID, PARENT, PARENT_LIBRARY, DOCNUMBER, LIBRARY, "
             "DISPLAYNAME, NODE_TYPE, \"NEXT\", ISFIRST) VALUES (%1, %2, %3, %4, %5, '%6', '%7', %8, '%9')")
             .arg(QString::number(id), QString::number(parent), QString::number(parentLibrary),
                  QString::number(docnumber), QString::number(itemLibrary),
                  QString(name).replace(u'\'', QLatin1String("''")), nodeType, QString::number(next),
                  isFirst));
  }
  // Links under `parent` of MAINLIB chained in the order given: id, item, name, node type.
  struct ChainedLink {
    int id;
    int item;
    QString name;
    QString nodeType = QStringLiteral("D");
  };
  void FileChained(int parent, const std::vector<ChainedLink>& links) {
    for (size_t i = 0; i < links.size(); ++i)
      AddLink(kMainLib, links[i].id, parent, links[i].item, links[i].name,
              i + 1 < links.size() ? links[i + 1].id : 0, i == 0 ? QStringLiteral("Y") : QStringLiteral("N"),
              0, 0, links[i].nodeType);
  }
  // The other library's id in `library`'s REMOTE_LIBRARIES.
  int RemoteId(const QString& library, const QString& other) {
    return Scalar(library,
                  QStringLiteral("SELECT SYSTEM_ID FROM DOCSADM.REMOTE_LIBRARIES WHERE LIBRARY_NAME = '%1'")
                      .arg(other))
        .toInt();
  }

  // The names along the folder's chain in `library`, from its one first row; "BROKEN" is appended
  // when the chain does not hold every row of the folder exactly once.
  QStringList Chain(const QString& library, int parent, int parentLibrary = 0) {
    const Rows rows =
        Query(library, QStringLiteral("SELECT SYSTEM_ID, DISPLAYNAME, \"NEXT\", UPPER(ISFIRST) "
                                      "FROM DOCSADM.FOLDER_ITEM WHERE PARENT = %1 AND PARENT_LIBRARY = %2")
                           .arg(QString::number(parent), QString::number(parentLibrary)));
    QStringList names;
    QString at;
    int firsts = 0;
    for (const auto& row : rows.Values)
      if (row[3] == QLatin1String("Y")) {
        at = row[0];
        ++firsts;
      }
    while (!at.isEmpty() && at != QLatin1String("0") && names.size() <= static_cast<int>(rows.Count())) {
      QString next;
      for (const auto& row : rows.Values)
        if (row[0] == at) {
          names << row[1];
          next = row[2];
        }
      at = next;
    }
    if (firsts != 1 || names.size() != static_cast<int>(rows.Count())) names << QStringLiteral("BROKEN");
    return names;
  }

  // Every folder of `library` whose items do not form one whole chain (by the folder's number).
  QStringList BrokenChains(const QString& library) {
    const int self = RemoteId(library, library);
    QStringList broken;
    for (const auto& row : Query(library, QStringLiteral("SELECT DISTINCT PARENT FROM DOCSADM.FOLDER_ITEM "
                                                         "WHERE PARENT_LIBRARY = %1 ORDER BY PARENT")
                                              .arg(self))
                               .Values)
      if (Chain(library, row[0].toInt(), self).contains(QStringLiteral("BROKEN"))) broken << row[0];
    return broken;
  }

  // The registry workspace items of `library` that link a folder its 'LIBRARY' property names and
  // that library does not hold (by the item node's SYSTEM_ID).
  QStringList DanglingItems(const QString& library) {
    QStringList dangling;
    const Rows items =
        Query(library,
              QStringLiteral("SELECT L.ENTITYID, L.DATA, B.DATA FROM DOCSADM.REGISTRY L, DOCSADM.REGISTRY B, "
                             "DOCSADM.REGISTRY T "
                             "WHERE L.NAME = 'LINKID' AND B.NAME = 'LIBRARY' AND B.ENTITYID = L.ENTITYID "
                             "AND T.NAME = 'TYPE' AND T.ENTITYID = L.ENTITYID AND UPPER(T.DATA) = 'FOLDER'"));
    for (const auto& row : items.Values)
      if (Scalar(row[2],
                 QStringLiteral("SELECT COUNT(*) FROM DOCSADM.PROFILE WHERE DOCNUMBER = %1").arg(row[1])) !=
          QLatin1String("1"))
        dangling << row[0];
    return dangling;
  }

  QString ConnectedLibraryName() const {
    return state.Session.LibraryObject ? state.Session.LibraryObject->Name() : QString();
  }

  // Statements of a kind sent since `mark`; "[OWNER]" in `start` stands for the schema owner.
  int CountSent(size_t mark, QString start) {
    start.replace(QStringLiteral("[OWNER]"), QStringLiteral("DOCSADM"));
    int count = 0;
    for (const QString& text : StatementsSince(mark))
      if (text.startsWith(start)) ++count;
    return count;
  }
};

}  // namespace amb::test
