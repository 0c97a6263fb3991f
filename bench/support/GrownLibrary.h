#pragma once
// A library grown by SQL to many documents, as years of filing leave it, and the statements that pick
// the documents the road added among them.
#include <QStringList>
#include <algorithm>
#include <vector>

#include "FilingRoad.h"

namespace amb::bench {

// The numbers from which a grown library's matters and clients are counted: the library's own
// matters are numbered below them.
inline constexpr int kFillerMatters = 40000000;
constexpr int kFillerClients = 41000000;

// A library grown by SQL: each step puts a block of documents into every folder the road files into,
// ahead of the folder's items in name order, each with the rows real use leaves; the folders' own
// history grows with them, as it does in a library filed for years.
class GrownLibrary {
 public:
  explicit GrownLibrary(Road& road) : road_(road) {
    for (const QString& folder :
         Column(QStringLiteral("SELECT DISTINCT PARENT FROM DOCSADM.FOLDER_ITEM WHERE NODE_TYPE <> 'F'")))
      folders_.push_back(folder.toInt());
  }

  int Documents() { return road_.Scalar(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.PROFILE")).toInt(); }

  // Grows the library to about `documents` documents; false when a statement failed.
  bool GrowTo(int documents) {
    const int add = documents - Documents();
    if (add <= 0 || folders_.empty()) return true;
    const int each = std::max(1, add / static_cast<int>(folders_.size()));
    ++step_;
    if (!road_.SetQueueTriggers(false)) return false;
    const QString types = road_.Scalar(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.DOCUMENTTYPES"));
    const QString people = road_.Scalar(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.PEOPLE"));
    if (types.toInt() == 0 || people.toInt() == 0) return false;
    for (int folder : folders_) {
      const QString head = road_.Scalar(
          QStringLiteral("SELECT SYSTEM_ID FROM DOCSADM.FOLDER_ITEM WHERE PARENT = %1 AND ISFIRST = 'Y'")
              .arg(folder));
      const int first = next_;
      next_ += each;
      const bool made =
          road_.ExecNumbered(
              each,
              (QStringLiteral("INSERT INTO DOCSADM.PROFILE (SYSTEM_ID, DOCNUMBER, DOCNAME, APPLICATION, "
                              "ITEM_TYPE, STATUS, MATTER, DOCUMENTTYPE, AUTHOR) SELECT %1 + v, %1 + v, "
                              "printf('0 %07d %07d', %2, v), 1, 'D', 0, %3 + (%1 + v - %4) / %5 + 1, "
                              "TY.SYSTEM_ID, PE.SYSTEM_ID FROM n JOIN (SELECT SYSTEM_ID, "
                              "ROW_NUMBER() OVER (ORDER BY SYSTEM_ID) - 1 AS R FROM DOCSADM.DOCUMENTTYPES) "
                              "TY ON TY.R = v % ") +
               types +
               QStringLiteral(" JOIN (SELECT SYSTEM_ID, "
                              "ROW_NUMBER() OVER (ORDER BY SYSTEM_ID) - 1 AS R FROM DOCSADM.PEOPLE) PE "
                              "ON PE.R = (%1 + v) % ") +
               people)
                  .arg(QString::number(first), QString::number(9999999 - step_),
                       QString::number(kFillerMatters), QString::number(kFirstGrown + 1),
                       QString::number(kDocumentsPerMatter))) &&
          road_.ExecNumbered(
              each,
              QStringLiteral("INSERT INTO DOCSADM.FOLDER_ITEM (SYSTEM_ID, PARENT, PARENT_LIBRARY, "
                             "DOCNUMBER, LIBRARY, DISPLAYNAME, NODE_TYPE, \"NEXT\", ISFIRST, STATUS) "
                             "SELECT %1 + v, %2, F.PARENT_LIBRARY, %1 + v, F.LIBRARY, "
                             "printf('0 %07d %07d', %3, v), 'D', CASE WHEN v = %4 THEN %5 ELSE %1 + v + 1 "
                             "END, CASE WHEN v = 1 THEN 'Y' ELSE 'N' END, 0 FROM n, DOCSADM.FOLDER_ITEM F "
                             "WHERE F.SYSTEM_ID = %5")
                  .arg(QString::number(first), QString::number(folder), QString::number(9999999 - step_),
                       QString::number(each), head)) &&
          road_.Exec(QStringLiteral("UPDATE DOCSADM.FOLDER_ITEM SET ISFIRST = 'N' WHERE SYSTEM_ID = %1")
                         .arg(head)) &&
          road_.AddFilingRows(each, first, folder);
      if (!made) return false;
    }
    return AddFillerMatters() && road_.SetQueueTriggers(true);
  }

 private:
  QStringList Column(const QString& sql) {
    QStringList values;
    for (const auto& row : road_.db->Run(sql).Rows) values << row[0].toString();
    return values;
  }

  // The matters the documents grown so far name, each with its client: ten matters a client.
  bool AddFillerMatters() {
    const int matters = (next_ - kFirstGrown) / kDocumentsPerMatter + 1;
    const int clients = matters / kMattersPerClient + 1;
    const bool made =
        (clients <= clients_ ||
         road_.ExecNumbered(
             clients - clients_,
             QStringLiteral("INSERT INTO DOCSADM.CLIENT (SYSTEM_ID, CLIENT_ID, "
                            "CLIENT_NAME) SELECT %1 + v, printf('F%07d', %2 + v), "
                            "printf('Filler client %07d', %2 + v) FROM n")
                 .arg(QString::number(kFillerClients + clients_), QString::number(clients_)))) &&
        (matters <= matters_ ||
         road_.ExecNumbered(matters - matters_,
                            QStringLiteral("INSERT INTO DOCSADM.MATTER (SYSTEM_ID, MATTER_ID, MATTER_NAME, "
                                           "CLIENT_ID) SELECT %1 + v, printf('F%07d', %2 + v), "
                                           "printf('Filler matter %07d', %2 + v), %3 + (%2 + v) / %4 + 1 "
                                           "FROM n")
                                .arg(QString::number(kFillerMatters + matters_), QString::number(matters_),
                                     QString::number(kFillerClients), QString::number(kMattersPerClient))));
    clients_ = std::max(clients_, clients);
    matters_ = std::max(matters_, matters);
    return made;
  }

  static constexpr int kFirstGrown = 10000000;
  // The grown documents' matters and clients: as a firm's library holds them, fifty documents a
  // matter; their types and authors are the library's, in turn.
  static constexpr int kDocumentsPerMatter = 50;
  static constexpr int kMattersPerClient = 10;
  Road& road_;
  std::vector<int> folders_;
  int next_ = kFirstGrown;
  int step_ = 0;
  int matters_ = 0, clients_ = 0;
};

// The last of the documents added by the road (the grown ones are numbered above them).
inline QString LastAdded(Road& road) {
  return road.Scalar(QStringLiteral("SELECT MAX(DOCNUMBER) FROM DOCSADM.PROFILE WHERE DOCNUMBER < 10000000"));
}

// The documents added after document `last`, as the end of a statement.
inline QString AddedAfter(const QString& last) {
  return QStringLiteral(
             "FROM DOCSADM.PROFILE WHERE DOCNUMBER > %1 AND DOCNUMBER < 10000000 AND ITEM_TYPE <> 'F'")
      .arg(last);
}

// One of the library's own matters, in turn by the profile's number: the documents the road adds are
// given matters of the whole library, a grown one's among them, whose folders do not exist yet; so
// that a grown library files them into the folders a fresh one does, each is moved to one of the
// matters both libraries have.
inline QString OwnMatter() {
  return QStringLiteral(
             "(SELECT M.SYSTEM_ID FROM (SELECT SYSTEM_ID, "
             "ROW_NUMBER() OVER (ORDER BY SYSTEM_ID) - 1 AS R FROM DOCSADM.MATTER WHERE SYSTEM_ID < %1) M WHERE M.R = PROFILE.DOCNUMBER % (SELECT COUNT(*) FROM DOCSADM.MATTER WHERE SYSTEM_ID < %1))")
      .arg(kFillerMatters);
}

}  // namespace amb::bench
