#pragma once
// The floor of a piece of the program's work: the statements its library's engine was given, run
// again straight into SQLite on a copy of the library as it was before, and the end state both left.
#include <sqlite3.h>

#include <QCryptographicHash>
#include <unordered_map>

#include "platform/dmsim/LibraryDatabase.h"

namespace amb::bench {

using RunRecords = std::vector<dmsim::LibraryDatabase::RunRecord>;

// The recorded statements, run again with the literals they were bound with into a copy of the
// library. As the simulator keeps its prepared shapes and its cache, each distinct text is prepared
// once and the copy's pages are read before the timing starts.
class Floor {
 public:
  Floor(const dmsim::LibraryConfig& config, const RunRecords& records) {
    QString error;
    replica_ = dmsim::LibraryDatabase::Open(config, nullptr, &error);
    if (!replica_) {
      problem = error.isEmpty() ? QStringLiteral("the copy of the library did not open") : error;
      return;
    }
    sqlite3* db = replica_->Handle();
    sqlite3_exec(db, QStringLiteral("PRAGMA \"%1\".quick_check").arg(replica_->Owner()).toUtf8().constData(),
                 nullptr, nullptr, nullptr);
    std::unordered_map<QString, sqlite3_stmt*> shapes;
    for (const auto& record : records) {
      sqlite3_stmt*& statement = shapes[record.Sql];
      if (!statement &&
          sqlite3_prepare_v2(db, record.Sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK) {
        // A statement the program saw fail as it was prepared fails here alike, and runs no further.
        if (!record.Ok) continue;
        problem = QString::fromUtf8(sqlite3_errmsg(db)) + QStringLiteral(": ") + record.Sql;
        return;
      }
      steps_.push_back({statement, &record});
    }
    for (const auto& [text, statement] : shapes)
      if (statement) prepared_.push_back(statement);
  }
  ~Floor() {
    for (sqlite3_stmt* statement : prepared_) sqlite3_finalize(statement);
  }
  Floor(const Floor&) = delete;
  Floor& operator=(const Floor&) = delete;

  // The statements run again, bound as the simulator binds them, their rows stepped through; each
  // must end as it ended for the program (a statement the program saw fail fails here too).
  void Run() {
    for (const auto& [statement, record] : steps_) {
      dmsim::BoundTexts texts;
      dmsim::BindValues(statement, record->Binds, &texts);
      int rc = sqlite3_step(statement);
      while (rc == SQLITE_ROW) rc = sqlite3_step(statement);
      if ((rc == SQLITE_DONE) != record->Ok && problem.isEmpty())
        problem = QStringLiteral("the floor's statement ended otherwise than the program's (%1): %2")
                      .arg(QString::fromUtf8(sqlite3_errmsg(replica_->Handle())), record->Sql);
      sqlite3_reset(statement);
      sqlite3_clear_bindings(statement);
    }
  }

  dmsim::LibraryDatabase* Replica() const { return replica_.get(); }

  QString problem;

 private:
  std::unique_ptr<dmsim::LibraryDatabase> replica_;
  std::vector<sqlite3_stmt*> prepared_;
  std::vector<std::pair<sqlite3_stmt*, const dmsim::LibraryDatabase::RunRecord*>> steps_;
};

// What the filing leaves in a library, as a digest: the folders' items and their chains, the
// profiles, the queue, the trustees and the count of activity records (their times are the clock's).
inline QByteArray EndState(dmsim::LibraryDatabase& db) {
  QCryptographicHash hash(QCryptographicHash::Sha1);
  for (const char* query : {"SELECT SYSTEM_ID, PARENT, DOCNUMBER, DISPLAYNAME, NODE_TYPE, \"NEXT\", ISFIRST "
                            "FROM DOCSADM.FOLDER_ITEM ORDER BY SYSTEM_ID",
                            "SELECT SYSTEM_ID, DOCNUMBER, DOCNAME, ITEM_TYPE, MATTER, DOCUMENTTYPE "
                            "FROM DOCSADM.PROFILE ORDER BY SYSTEM_ID",
                            "SELECT SID, STATUS, RETRY_COUNT FROM DOCSADM.NEEDS_FOLDERING ORDER BY SID",
                            "SELECT THING, PERSONORGROUP, ACCESSRIGHTS FROM DOCSADM.SECURITY "
                            "ORDER BY THING, PERSONORGROUP, ACCESSRIGHTS",
                            "SELECT COUNT(*) FROM DOCSADM.ACTIVITYLOG"}) {
    const dmsim::RawResult result = db.Run(QString::fromLatin1(query));
    if (!result.Ok) return result.Message.toUtf8();
    for (const auto& row : result.Rows)
      for (const QVariant& value : row) {
        hash.addData(value.toString().toUtf8());
        hash.addData(QByteArrayView("\t"));
      }
    hash.addData(QByteArrayView("\n"));
  }
  return hash.result();
}

}  // namespace amb::bench
