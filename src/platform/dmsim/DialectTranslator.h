#pragma once
// Turns the statement text the system sends into what SQLite runs with the same effect on the
// library, for the engine the library lives on. The work is done on tokens, so nothing inside a
// string literal, a quoted name or a comment is ever changed. A statement the simulator cannot run
// as the engine would is answered with an error; it is never run altered in meaning.
//
// SQL Server mode (every vendor code but 2 and 5): OPTION (...) hints dropped; TOP n as LIMIT;
// @@VERSION, SERVERPROPERTY, OBJECT_ID, OBJECTPROPERTY, GETDATE, GETUTCDATE, LEN, CHARINDEX,
// LEFT, RIGHT, ISNULL (as COALESCE of its two); the catalogues sysobjects, sysindexes,
// INFORMATION_SCHEMA.COLUMNS/TABLES, sys.databases, sys.tables, sys.schemas, sys.indexes,
// sys.index_columns, sys.columns (systable for vendor code 4); IF [NOT] EXISTS (...) / IF
// (...) <op> n followed by one statement; GRANT/REVOKE accepted when the object exists; SET session options
// accepted; CREATE INDEX ... ON owner.table; ALTER TABLE ... ADD (several columns); text columns of new
// tables compare without regard to case and trailing blanks, and so do string literals and the
// text results of functions and CASE (so they compare, group, sort and de-duplicate alike); '+'
// next to a string literal or between two texts concatenates; CAST and TRY_CAST to the
// whole-number types as the server converts (text that is no whole number fails CAST and gives
// NULL from TRY_CAST); CONVERT(VARCHAR(n) | CHAR(n) | INT | DATETIME, x) without a style;
// UPDATE t SET ... FROM t alias [INNER] JOIN ... (or UPDATE alias ...) updates the rows of t that
// the joins keep.
//
// Oracle mode (vendor codes 2 and 5): ROWNUM <= n (and < n, = 1) as a top-level condition of a
// one-table statement; SYSDATE; TO_DATE; ALL_TABLES, USER_TABLES, ALL_INDEXES, ALL_IND_COLUMNS (and
// their USER_ forms), ALL_TRIGGERS, USER_TRIGGERS,
// DUAL; NVL; TRIM([LEADING | TRAILING | BOTH] [c] FROM x); '' is NULL; NULL sorts last going up
// and first going down unless NULLS FIRST or LAST says otherwise (the server has no such words);
// names are compared as stored (case-sensitive); || takes NULL as empty text; '/' divides exactly
// (7/2 is 3.5). The server's forms (its functions such as CONVERT, LEFT, RIGHT, CHARINDEX and LEN,
// TOP, [NAME]) fail with Oracle's error texts.
// An IN list of more than 1,000 expressions fails (ORA-01795).
//
// Triggers: CREATE, DROP, ENABLE and DISABLE of triggers in either dialect are handed to the
// trigger catalogue as written (TriggerCatalogue.h).
//
// Both: a text column compared with a number literal is converted to a number, failing the
// statement at text that is no number (the server: "Conversion failed when converting the varchar
// value ... to data type int."; Oracle: ORA-01722); CURRENT_TIMESTAMP is the local time (on Oracle
// the session's, SimHooks::SessionTimeZoneMinutes from SYSDATE); CAST(x AS DATETIME) reads x as a
// date (TRY_CAST gives NULL where that fails); a date plus or minus a number is that many days
// later or earlier; dividing by zero fails; a condition that is no comparison or predicate (WHERE ... AND
// DATA) fails; a subquery used as a value fails when it returns more than one row; SELECT
// DISTINCT ... ORDER BY a column that is not selected fails; functions, column types and
// operators of the other dialect, and functions of SQLite alone, fail; so does everything the
// simulator does not know (outer-join operators, UPDATE ... FROM with an outer join to its own
// table, batches of several statements).
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

#include "platform/dmsim/SessionConfig.h"

namespace amb::dmsim {

struct DialectContext {
  Engine DbEngine = Engine::SqlServer;
  int VendorCode = 1;
  QString Owner = QStringLiteral("DOCSADM");
  QString VersionText;  // the text of @@VERSION
  // The column names (upper case) that are text in every table of the library that has them.
  std::shared_ptr<const QSet<QString>> TextColumns;
  // Of those, the ones of a variable length (upper case) with the same declared length in every table.
  std::shared_ptr<const QHash<QString, int>> TextLengths;
};

struct TranslatedStatement {
  enum class Kind { Run, NoOp, Conditional, Error, Trigger };
  Kind What = Kind::Run;
  // SQLite statements run in order in one transaction (several for ALTER TABLE ... ADD a, b).
  std::vector<QString> Statements;
  bool IsQuery = false;  // gives rows
  bool IsDml = false;    // INSERT, UPDATE, DELETE: rows affected are the changed rows
  // The column names the engine would report, from the select list; empty when SQLite's names
  // are taken (a "*" in the list). An empty name stands for an expression without an alias. One
  // list shared with every result of the statement.
  QStringList ColumnNames;
  // Conditional: run Body when the SQLite expression Condition is true.
  QString Condition;
  std::shared_ptr<TranslatedStatement> Body;
  // NoOp statements that must name an existing object (GRANT, REVOKE).
  QString RequiredObject;
  int ErrorNumber = 0;
  QString ErrorText;  // without the source tags
  // Trigger: a statement on the trigger catalogue (see TriggerCatalogue.h), run as written.
  QString TriggerText;
};

TranslatedStatement TranslateStatement(const QString& text, const DialectContext& context);

}  // namespace amb::dmsim
