#pragma once
// The floor of a piece of the program's work: the statements its library's engine was given, run
// again straight into SQLite on a copy of the library as it was before, and the end state both left.
#include <sqlite3.h>

#include <QCryptographicHash>
#include <chrono>
#include <unordered_map>

#include "platform/dmsim/LibraryDatabase.h"

namespace amb::bench {

using RunRecords = std::vector<dmsim::LibraryDatabase::RunRecord>;

// One value a recorded statement was bound with, made ready for SQLite before the timing starts.
struct BareValue {
  enum Kind { Null, Integer, Real, Text } kind = Null;
  qint64 integer = 0;
  double real = 0;
  QByteArray text;  // UTF-8
};

inline BareValue BareValueOf(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return {};
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Bool:
      return {BareValue::Integer, value.toLongLong(), 0, {}};
    case QMetaType::Double:
      return {BareValue::Real, 0, value.toDouble(), {}};
    default:
      return {BareValue::Text, 0, 0, value.toString().toUtf8()};
  }
}

// The recorded statements, replayed bare with the values they were bound with into a copy of the
// library, on SQLite's connection as the simulator opens it (the library's file attached under its
// owner, its pragmas, the engine's functions and collation). Before the timing starts, each distinct
// text is prepared once (as the simulator keeps its prepared shapes), every value is made ready for
// SQLite and the copy's pages are read (as the simulator's cache is warm); the timing holds only the
// bind, step and reset of each statement.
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
      std::vector<BareValue> values;
      values.reserve(record.Binds.size());
      for (const QVariant& value : record.Binds) values.push_back(BareValueOf(value));
      steps_.push_back({statement, &record, std::move(values)});
    }
    for (const auto& [text, statement] : shapes)
      if (statement) prepared_.push_back(statement);
  }
  ~Floor() {
    for (sqlite3_stmt* statement : prepared_) sqlite3_finalize(statement);
  }
  Floor(const Floor&) = delete;
  Floor& operator=(const Floor&) = delete;

  // The statements run again, each bound, its rows stepped through and reset; each must end as it
  // ended for the program (a statement the program saw fail fails here too).
  void Run() { RunEach(nullptr); }

  // What one statement shape cost in a run: how often it ran, its wall nanoseconds in all.
  struct ShapeCost {
    int runs = 0;
    double nanoseconds = 0;
  };
  // As Run, each statement timed on its own and added to its text's cost in `costs`.
  void RunByShape(std::unordered_map<QString, ShapeCost>* costs) { RunEach(costs); }

  dmsim::LibraryDatabase* Replica() const { return replica_.get(); }

  QString problem;

 private:
  void RunEach(std::unordered_map<QString, ShapeCost>* costs) {
    for (const auto& [statement, record, values] : steps_) {
      const auto started = costs ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
      for (size_t i = 0; i < values.size(); ++i) {
        const BareValue& value = values[i];
        const int index = static_cast<int>(i) + 1;
        switch (value.kind) {
          case BareValue::Null:
            sqlite3_bind_null(statement, index);
            break;
          case BareValue::Integer:
            sqlite3_bind_int64(statement, index, value.integer);
            break;
          case BareValue::Real:
            sqlite3_bind_double(statement, index, value.real);
            break;
          case BareValue::Text:
            sqlite3_bind_text(statement, index, value.text.constData(), static_cast<int>(value.text.size()),
                              SQLITE_STATIC);
        }
      }
      int rc = sqlite3_step(statement);
      while (rc == SQLITE_ROW) rc = sqlite3_step(statement);
      if ((rc == SQLITE_DONE) != record->Ok && problem.isEmpty())
        problem = QStringLiteral("the floor's statement ended otherwise than the program's (%1): %2")
                      .arg(QString::fromUtf8(sqlite3_errmsg(replica_->Handle())), record->Sql);
      sqlite3_reset(statement);
      if (costs) {
        ShapeCost& cost = (*costs)[record->Sql];
        ++cost.runs;
        cost.nanoseconds +=
            std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - started).count();
      }
    }
  }

  std::unique_ptr<dmsim::LibraryDatabase> replica_;
  std::vector<sqlite3_stmt*> prepared_;
  struct Step {
    sqlite3_stmt* statement;
    const dmsim::LibraryDatabase::RunRecord* record;
    std::vector<BareValue> values;
  };
  std::vector<Step> steps_;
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
