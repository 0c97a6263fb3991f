/*
 * Gives the queue tests a fixture over LibraryFixture that seeds and reads back the queue. The
 * constructor fills the window fields a run reads. StartLibraries opens one session for all
 * libraries, records each library's engine in `engines`, and builds the tables of those not named
 * bare. Profiles, FolderItem, Queue and QueueDocuments then write rows straight into a library,
 * and QueueRows and QueueText read the queue back in a fixed order. Queue and QueueDocuments pick
 * NULL or '' for a free text by the recorded engine, so StartLibraries must run before them.
 */
#pragma once
// Simulated libraries ready for runs over their queue: the settings table with one rule, the queue
// table with its data-dictionary rows (as library set-up leaves them), profiles and queue rows
// seeded straight into the library file, and this workstation named "WS1".
#include <QSet>

#include "LibraryFixture.h"
#include "common/SettingsStore.h"
#include "common/library/LibraryConnection.h"

namespace amb::test {

inline const QString kMain = QStringLiteral("MAINLIB");
inline const QString kOther = QStringLiteral("OTHERLIB");

// One queue row as the tests read it back.
struct QueueRow {
  int Sid = 0;
  QString Table;
  QString Status;  // as text: NULL reads ""
  QString LockedBy;
  QString RetryCount;
};

class QueueFixture : public LibraryFixture {
 protected:
  // The window's fields are set as texts, as a user would type them: retry count 3, batch size 0,
  // loop delay 1. Tests overwrite them before a run where they need other values.
  QueueFixture() {
    state.Program.MachineName = QStringLiteral("WS1");
    state.Program.AppTitle = QStringLiteral("Ambrellis");
    ui.texts[QStringLiteral("TextRetryCount")] = QStringLiteral("3");
    ui.texts[QStringLiteral("TextBatchSize")] = QStringLiteral("0");
    ui.texts[QStringLiteral("TextLoopDelay")] = QStringLiteral("1");
    ui.checks[QStringLiteral("CheckProcessFolderItems")] = 1;
  }

  // Libraries with their engine; each gets the system's tables unless named in `bare`.
  void StartLibraries(std::vector<std::pair<QString, Engine>> libraries, const QSet<QString>& bare = {},
                      const QSet<QString>& withoutRules = {}) {
    // The session is opened for every library first, so a bare library is still part of it; only
    // its tables are left out.
    StartSession(libraries);
    for (const auto& [name, engine] : libraries) {
      // Recorded for bare libraries too, since Queue and QueueDocuments look the engine up for any
      // library they write to.
      engines[name] = engine;
      if (!bare.contains(name)) PrepareLibrary(name, engine, !withoutRules.contains(name));
    }
  }

  // Column types follow the engine: Oracle gets Varchar2, Number and DATE, the others Varchar, Int
  // and DATETIME. In both statements %1 is the text type, %2 the number type and %3 the date type.
  void PrepareLibrary(const QString& library, Engine engine, bool withRule = true) {
    const bool oracle = engine == Engine::Oracle;
    const QString text = oracle ? QStringLiteral("Varchar2") : QStringLiteral("Varchar");
    const QString number = oracle ? QStringLiteral("Number") : QStringLiteral("Int");
    SqlExec(library,
            QStringLiteral("CREATE TABLE DOCSADM.TREL_SETTINGS (BOOLEAN_VAL %1(1) NULL , CHAR_VAL %1(1024) "
                           "NULL , DATE_VAL %3 NULL , INT_VAL %2 NULL , KEY_TYPE %2 NULL , MASTER_KEY "
                           "%1(64) NULL , SECTION_KEY %1(64) NULL , SUB_KEY %1(64) NULL)")
                .arg(text, number, oracle ? QStringLiteral("DATE") : QStringLiteral("DATETIME")));
    // With withRule false, the settings table exists but holds no rows.
    if (withRule)
      SqlExec(library,
              QStringLiteral("INSERT INTO DOCSADM.TREL_SETTINGS (MASTER_KEY, SECTION_KEY, SUB_KEY, KEY_TYPE, "
                             "CHAR_VAL, INT_VAL) VALUES ('AMBRELLIS', 'RULE_VALUES', 'Tax', 1, 'x', 1)"));
    SqlExec(library,
            QStringLiteral(
                "CREATE TABLE DOCSADM.NEEDS_FOLDERING (LOCKED_BY %1(32) NULL, TABLE_NAME %1(32) NULL, "
                "MACHINE_NAME %1(32) NULL, SID %2 NULL, PARENT %2 NULL, LIBRARY %2 NULL, PARENT_LIBRARY "
                "%2 NULL, RETRY_COUNT %2 NULL, STATUS %2 NULL, DOCSTATUS %2 NULL, LOCK_TIME %3 NULL)")
                .arg(text, number, oracle ? QStringLiteral("Date") : QStringLiteral("DATETIME")));
    // One data-dictionary row per queue column; type and length go into CMSTYPE and COL_LENGTH as
    // given.
    struct Column {
      const char* name;
      const char* prompt;
      int type;
      int length;
    };
    const Column columns[] = {{"LOCKED_BY", "Update User", 0, 32},
                              {"TABLE_NAME", "Table Name", 0, 32},
                              {"MACHINE_NAME", "Machine Name", 0, 32},
                              {"SID", "Document Number", 4, 0},
                              {"PARENT", "Parent", 4, 0},
                              {"LIBRARY", "Item Library", 4, 0},
                              {"PARENT_LIBRARY", "Parent Library", 4, 0},
                              {"RETRY_COUNT", "Retry Count", 4, 0},
                              {"STATUS", "Update Status", 4, 0},
                              {"DOCSTATUS", "Document Profile Status", 4, 0},
                              {"LOCK_TIME", "Update User", 2, 0}};
    // SYSTEM_IDs count up by one per column: LOCKED_BY gets 9000 and LOCK_TIME, the eleventh, gets
    // 9010.
    int key = 9000;
    for (const Column& c : columns)
      SqlExec(library,
              QStringLiteral("INSERT INTO DOCSADM.DOCSCOLUMN (SYSTEM_ID, TBNAME, COLNAME, PROMPT, CMSTYPE, "
                             "COL_LENGTH) VALUES (%1, 'NEEDS_FOLDERING', '%2', '%3', %4, %5)")
                  .arg(QString::number(key++), QLatin1String(c.name), QLatin1String(c.prompt),
                       QString::number(c.type), QString::number(c.length)));
  }

  // Profiles DOCNUMBER from..to with the given status.
  void Profiles(const QString& library, int from, int to, int status = 0) {
    // The recursive query yields one number per profile, from `from` up to `to`. SYSTEM_ID is
    // DOCNUMBER plus 100000, so from 4 to 5 gives 100004 and 100005. When `from` exceeds `to`, the
    // seed row alone is inserted.
    Exec(library,
         QStringLiteral("WITH RECURSIVE n(v) AS (SELECT %1 UNION ALL SELECT v + 1 FROM n WHERE v < %2) "
                        "INSERT INTO DOCSADM.PROFILE (SYSTEM_ID, DOCNUMBER, DOCNAME, STATUS, ITEM_TYPE) "
                        "SELECT 100000 + v, v, 'Document', %3, 'D' FROM n")
             .arg(QString::number(from), QString::number(to), QString::number(status)));
  }

  // A folder item the trigger queued (HAS_PROPS as given) for a document filed in a folder.
  void FolderItem(const QString& library, int systemId, const QString& hasProps = QStringLiteral("G"),
                  int parent = 50, int docnumber = 1) {
    // PARENT_LIBRARY and LIBRARY are both written 0.
    Exec(library,
         QStringLiteral("INSERT INTO DOCSADM.FOLDER_ITEM (SYSTEM_ID, PARENT, DOCNUMBER, HAS_PROPS, "
                        "PARENT_LIBRARY, LIBRARY) VALUES (%1, %2, %3, '%4', 0, 0)")
             .arg(QString::number(systemId), QString::number(parent), QString::number(docnumber), hasProps));
  }

  // A queue row; a null text or status is stored NULL.
  void Queue(const QString& library, int sid, const QString& table = QStringLiteral("PROFILE"),
             const QString& status = QStringLiteral("0"), const QString& lockedBy = QStringLiteral(""),
             int retry = 0) {
    // Oracle keeps no empty texts: what is written '' there is NULL.
    const bool oracle = engines[library] == Engine::Oracle;
    // A null text becomes NULL on every engine. An empty text becomes NULL on Oracle and ''
    // elsewhere. Any other value is quoted as given.
    const auto literal = [oracle](const QString& v) {
      return v.isNull() || (oracle && v.isEmpty()) ? QStringLiteral("NULL") : u'\'' + v + u'\'';
    };
    // STATUS goes in unquoted as a number, or as NULL for a null text. MACHINE_NAME is always the
    // empty text, so it is NULL on Oracle.
    Exec(library,
         QStringLiteral("INSERT INTO DOCSADM.NEEDS_FOLDERING (SID, TABLE_NAME, STATUS, LOCKED_BY, "
                        "RETRY_COUNT, MACHINE_NAME) VALUES (%1, %2, %3, %4, %5, %6)")
             .arg(QString::number(sid), literal(table), status.isNull() ? QStringLiteral("NULL") : status,
                  literal(lockedBy), QString::number(retry), literal(QStringLiteral(""))));
  }
  // Many waiting document rows at once.
  void QueueDocuments(const QString& library, int from, int to) {
    // Each SID from..to gets a waiting PROFILE row with status 0 and retry 0. LOCKED_BY and
    // MACHINE_NAME are written as Queue writes an empty text: NULL on Oracle, '' elsewhere.
    Exec(library,
         QStringLiteral("WITH RECURSIVE n(v) AS (SELECT %1 UNION ALL SELECT v + 1 FROM n WHERE v < %2) "
                        "INSERT INTO DOCSADM.NEEDS_FOLDERING (SID, TABLE_NAME, STATUS, LOCKED_BY, "
                        "RETRY_COUNT, MACHINE_NAME) SELECT v, 'PROFILE', 0, %3, 0, %3 FROM n")
             .arg(QString::number(from), QString::number(to),
                  engines[library] == Engine::Oracle ? QStringLiteral("NULL") : QStringLiteral("''")));
  }

  std::vector<QueueRow> QueueRows(const QString& library) {
    std::vector<QueueRow> rows;
    // The order keeps comparisons stable: FOLDER_ITEM rows sort before PROFILE rows, and twins of
    // one SID sort by holder.
    const Rows r =
        Query(library, QStringLiteral("SELECT SID, TABLE_NAME, STATUS, LOCKED_BY, RETRY_COUNT "
                                      "FROM DOCSADM.NEEDS_FOLDERING ORDER BY TABLE_NAME, SID, LOCKED_BY"));
    // Only SID is turned into a number; status and retry stay text as read.
    for (const auto& v : r.Values) rows.push_back({v[0].toInt(), v[1], v[2], v[3], v[4]});
    return rows;
  }
  // "SID:TABLE:STATUS:LOCKED_BY:RETRY" per row, for compact comparisons.
  QStringList QueueText(const QString& library) {
    // A free waiting document row reads "1:PROFILE:0::0", since its holder reads as empty text.
    QStringList lines;
    for (const QueueRow& r : QueueRows(library))
      lines << QStringLiteral("%1:%2:%3:%4:%5")
                   .arg(QString::number(r.Sid), r.Table, r.Status, r.LockedBy, r.RetryCount);
    return lines;
  }

  // Connects the library as the program's start-up would have.
  void Connect(const QString& library) { ASSERT_TRUE(ConnectLibrary(state, library)); }

  // Filled by StartLibraries; Queue and QueueDocuments read it to decide how a free text is
  // written.
  std::map<QString, Engine> engines;
};

}  // namespace amb::test
