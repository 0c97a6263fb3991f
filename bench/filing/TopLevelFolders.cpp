// The top-level folders' figure: a top-level folder kept to its makers found among many filed ones.
#include "CrowdedLibrary.h"
#include "Figures.h"

namespace amb::bench {
namespace {

// `count` top-level folders that the library's users filed into, numbered from `first` + 1, each as
// filing leaves it: a matter folder in it, a type folder in that, and `documents` documents in the
// type folder, every item with its link in the chain of its folder, its trustees and its activity
// (the record of its add on the folder that holds it).
bool AddFiledFolders(Road& road, int count, int first, int documents) {
  const int matters = first + count, types = matters + count, items = types + count;
  const QString user = QStringLiteral("(SELECT SYSTEM_ID FROM DOCSADM.PEOPLE WHERE USER_ID = '%1')")
                           .arg(road.db->Config().UserId);
  // Item `at` + v (and its link) into folder `parent` + v: the k-th of `per`, its name `name`.
  const auto link = [&](int parent, int at, int per, const QString& name, bool folder) {
    const QString item =
        QStringLiteral("%1 + (v - 1) * %2 + k").arg(QString::number(at), QString::number(per));
    const QString each =
        QStringLiteral(
            "FROM n, "
            "(WITH RECURSIVE m(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM m WHERE k < %1) SELECT k FROM m) ")
            .arg(per);
    return road.ExecNumbered(
               count,
               QStringLiteral("INSERT INTO DOCSADM.PROFILE (SYSTEM_ID, DOCNUMBER, DOCNAME, "
                              "APPLICATION, ITEM_TYPE, STATUS) SELECT %1, %1, %2, %3, '%4', 0 ")
                       .arg(item, name,
                            folder ? QStringLiteral(
                                         "(SELECT SYSTEM_ID FROM DOCSADM.APPS WHERE APPLICATION = 'FOLDER')")
                                   : QStringLiteral("1"),
                            folder ? QStringLiteral("F") : QStringLiteral("D")) +
                   each) &&
           (!folder || road.ExecNumbered(count, QStringLiteral("INSERT INTO DOCSADM.FOLDER (SYSTEM_ID, "
                                                               "DOCNUMBER, DESCRIPTION) SELECT %1, %1, '' ")
                                                        .arg(item) +
                                                    each)) &&
           road.ExecNumbered(
               count, QStringLiteral("INSERT INTO DOCSADM.FOLDER_ITEM (SYSTEM_ID, PARENT, PARENT_LIBRARY, "
                                     "DOCNUMBER, LIBRARY, DISPLAYNAME, NODE_TYPE, \"NEXT\", ISFIRST, "
                                     "STATUS) SELECT %1, %2 + v, 0, %1, 0, %3, '%4', CASE WHEN k = %5 THEN "
                                     "0 ELSE %1 + 1 END, CASE WHEN k = 1 THEN 'Y' ELSE 'N' END, 0 ")
                              .arg(item, QString::number(parent), name,
                                   folder ? QStringLiteral("F") : QStringLiteral("D"), QString::number(per)) +
                          each) &&
           road.ExecNumbered(count, QStringLiteral("INSERT INTO DOCSADM.SECURITY (THING, PERSONORGROUP, "
                                                   "ACCESSRIGHTS) SELECT %1, %2, 255 ")
                                            .arg(item, user) +
                                        each) &&
           road.ExecNumbered(count, QStringLiteral("INSERT INTO DOCSADM.ACTIVITYLOG (DOCNUMBER, TYPIST, "
                                                   "ACTIVITY_TYPE, START_DATE, REF_LIBRARY) SELECT %1 + v, "
                                                   "%2, 46, '2020-01-02', 0 ")
                                            .arg(QString::number(parent), user) +
                                        each);
  };
  const bool made = AddFolders(road, count, first, false) && road.SetQueueTriggers(false) &&
                    link(first, matters, 1, QStringLiteral("printf('Matter %07d', v)"), true) &&
                    link(matters, types, 1, QStringLiteral("printf('Type %07d', v)"), true) &&
                    link(types, items, documents, QStringLiteral("printf('Document %07d %d', v, k)"), false);
  return road.SetQueueTriggers(true) && made;
}

// The top-level folder of a rule that keeps it to its makers found among `folders` other filed
// top-level folders.
CrowdedFigures MeasureTopLevelFolders(int folders, dmsim::Engine engine) {
  return MeasureCrowded([](RuleRecord& rule) { rule[RuleCreatePublicFolders] = QStringLiteral("0"); },
                        [&](Road& road) { return AddFiledFolders(road, folders, 20000000, 2); },
                        [](Road& road) { return road.File(kFlatDocuments); }, engine);
}

}  // namespace

void ReportTopLevelFolders(int folders) {
  std::printf(
      "\nTop-level folders (default rule, its top-level folder not public, %d pairs of batches of %d "
      "documents, thread CPU time)\n",
      kPairs, kFlatDocuments);
  for (const auto& [engine, name] :
       {std::pair{dmsim::Engine::SqlServer, "SQL Server"}, {dmsim::Engine::Oracle, "Oracle"}}) {
    std::printf("  %s library\n", name);
    PrintCrowded(QStringLiteral("%L1 other filed top-level folders").arg(folders).toUtf8().constData(),
                 MeasureTopLevelFolders(folders, engine));
  }
}

}  // namespace amb::bench
