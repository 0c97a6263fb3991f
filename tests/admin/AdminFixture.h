/*
 * Each administration test starts its simulated libraries through Start, which hands every library
 * name to StartSession first, then creates the tables that library's LibraryTables asks for
 * through Prepare, and only then connects the first library named, so the tables are in place
 * before that connection is made. Column types follow the engine the library runs on. Profile and
 * Queue seed rows with SQL text built by substituting their arguments, and QueueLines reads the
 * queue back as sorted strings that a test can compare whole.
 */
#pragma once
// Simulated libraries for the administration windows: MAINLIB connected, with the settings table,
// the queue table (its optional columns registered or not) and the proxy table as library set-up
// leaves them, this workstation named "WS1", and rows seeded through the libraries' own SQL.
#include <QSet>

#include "LibraryFixture.h"
#include "common/library/LibraryConnection.h"

namespace amb::test {

// The two library names the tests start with; kMain is also the library QueueLines reads when none
// is given.
inline const QString kMain = QStringLiteral("MAINLIB");
inline const QString kOther = QStringLiteral("OTHERLIB");

// Which tables Prepare creates in one library; by default every table, with all optional queue
// columns created and all three registered.
struct LibraryTables {
  bool Settings = true;
  bool Queue = true;
  bool OptionalQueueColumns = true;
  bool Proxy = true;
  // The optional queue columns registered in DOCSCOLUMN (all three exist in the table).
  QStringList Registered{QStringLiteral("TABLE_NAME"), QStringLiteral("MACHINE_NAME"),
                         QStringLiteral("LOCK_TIME")};
};

class AdminFixture : public LibraryFixture {
 protected:
  // Set in the shared state before any test starts its session, so every library sees the same
  // workstation and title.
  AdminFixture() {
    state.Program.MachineName = QStringLiteral("WS1");
    state.Program.AppTitle = QStringLiteral("Ambrellis");
  }

  // `libraries` must not be empty, since its first entry is the library left connected; every
  // library runs on the same `engine`.
  void Start(std::vector<std::pair<QString, LibraryTables>> libraries, Engine engine = Engine::SqlServer) {
    std::vector<std::pair<QString, Engine>> names;
    for (const auto& [name, tables] : libraries) names.emplace_back(name, engine);
    StartSession(names);
    for (const auto& [name, tables] : libraries) Prepare(name, tables, engine);
    ASSERT_TRUE(ConnectLibrary(state, libraries.front().first));
  }

  // Oracle gets Varchar2, Number and Date, any other engine Varchar, Int and DATETIME; in the
  // settings table %1 is the text type, %2 the number type and %3 the date type.
  void Prepare(const QString& library, const LibraryTables& tables, Engine engine = Engine::SqlServer) {
    const bool oracle = engine == Engine::Oracle;
    const QString text = oracle ? QStringLiteral("Varchar2") : QStringLiteral("Varchar");
    const QString number = oracle ? QStringLiteral("Number") : QStringLiteral("Int");
    const QString date = oracle ? QStringLiteral("Date") : QStringLiteral("DATETIME");
    if (tables.Settings)
      SqlExec(library, QStringLiteral("CREATE TABLE DOCSADM.TREL_SETTINGS (BOOLEAN_VAL %1(1) NULL, CHAR_VAL "
                                      "%1(1024) NULL, DATE_VAL %3 NULL, INT_VAL %2 NULL, KEY_TYPE %2 NULL, "
                                      "MASTER_KEY %1(64) NULL, SECTION_KEY %1(64) NULL, SUB_KEY %1(64) NULL)")
                           .arg(text, number, date));
    if (tables.Proxy)
      SqlExec(library,
              QStringLiteral("CREATE TABLE DOCSADM.TREL_PROXY (PROXY_SOURCE %1 NULL, PROXY_TARGET %1 "
                             "NULL, PROXY_TYPE %1 NULL, ACCESSRIGHTS %1 NULL)")
                  .arg(number));
    // Without the queue table nothing is registered in DOCSCOLUMN either.
    if (!tables.Queue) return;
    // The optional columns go at the end of the column list, and the closing parenthesis is
    // appended after them.
    const QString optional =
        tables.OptionalQueueColumns
            ? QStringLiteral(", TABLE_NAME %1(32) NULL, MACHINE_NAME %1(32) NULL, LOCK_TIME %2 NULL")
                  .arg(text, date)
            : QString();
    SqlExec(library, QStringLiteral("CREATE TABLE DOCSADM.NEEDS_FOLDERING (LOCKED_BY %1(32) NULL, SID %2 "
                                    "NULL, RETRY_COUNT %2 NULL, STATUS %2 NULL")
                             .arg(text, number) +
                         optional + u')');
    // Columns are registered only when they were created; their SYSTEM_ID keys count up from 9000,
    // so the default three get 9000, 9001 and 9002.
    if (!tables.OptionalQueueColumns) return;
    int key = 9000;
    for (const QString& column : tables.Registered)
      SqlExec(library,
              QStringLiteral("INSERT INTO DOCSADM.DOCSCOLUMN (SYSTEM_ID, TBNAME, COLNAME) VALUES (%1, "
                             "'NEEDS_FOLDERING', '%2')")
                  .arg(QString::number(key++), column));
  }

  // A document profile with author JSMITH (21), typist MJONES (22), type MEMO (40), application
  // WORDPROC (1).
  void Profile(const QString& library, int docnumber, const QString& name) {
    // SYSTEM_ID is 500000 plus the document number, so document 7 gets 500007.
    SqlExec(library,
            QStringLiteral("INSERT INTO DOCSADM.PROFILE (SYSTEM_ID, DOCNUMBER, DOCNAME, AUTHOR, TYPIST, "
                           "DOCUMENTTYPE, APPLICATION, STATUS, ITEM_TYPE) VALUES (%1, %2, '%3', 21, 22, "
                           "40, 1, 0, 'D')")
                .arg(QString::number(500000 + docnumber), QString::number(docnumber), name));
  }

  // A queue row; `lockTime` is an SQL expression ("GETDATE()", "NULL", ...).
  void Queue(const QString& library, int sid, const QString& table, int status, const QString& lockedBy,
             const QString& lockTime = QStringLiteral("NULL"), int retries = 0) {
    // A null `table` or `lockedBy` is written as SQL NULL and any other value, even an empty one,
    // is quoted; `lockTime` goes in as it stands.
    SqlExec(library,
            QStringLiteral("INSERT INTO DOCSADM.NEEDS_FOLDERING (SID, TABLE_NAME, STATUS, LOCKED_BY, "
                           "LOCK_TIME, RETRY_COUNT) VALUES (%1, %2, %3, %4, %5, %6)")
                .arg(QString::number(sid), table.isNull() ? QStringLiteral("NULL") : u'\'' + table + u'\'',
                     QString::number(status),
                     lockedBy.isNull() ? QStringLiteral("NULL") : u'\'' + lockedBy + u'\'', lockTime,
                     QString::number(retries)));
  }

  // The queue as "SID TABLE STATUS HOLDER" lines, in SID and table order.
  QStringList QueueLines(const QString& library = kMain) {
    QStringList lines;
    // IFNULL turns a missing table or holder into an empty field rather than a null one.
    const Rows rows =
        Query(library, QStringLiteral("SELECT SID, IFNULL(TABLE_NAME, ''), STATUS, IFNULL(LOCKED_BY, "
                                      "'') FROM DOCSADM.NEEDS_FOLDERING ORDER BY SID, TABLE_NAME, "
                                      "LOCKED_BY"));
    // Empty fields leave extra spaces, and trimmed drops only the trailing ones: SID 5 with no
    // table, status 0 and no holder joins to "5  0 " and is kept as "5  0".
    for (const auto& r : rows.Values) lines << QStringList{r[0], r[1], r[2], r[3]}.join(u' ').trimmed();
    return lines;
  }
};

}  // namespace amb::test
