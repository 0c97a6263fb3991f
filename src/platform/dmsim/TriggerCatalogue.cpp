/*
 * Runs trigger statements (CREATE, DROP, ALTER ... ENABLE or DISABLE) against the SQLite library
 * database, giving SQL Server or Oracle messages depending on the database's engine. A trigger is
 * kept as one SQLite AFTER trigger per event (a "half") plus one row in the owner's DMSIM_TRIGGERS
 * catalogue with its name, table, enabled flag, source text, SQLite trigger names and validity.
 * RunTriggerStatement lexes the text and dispatches to Create, Drop or Alter. Each of these opens
 * a write transaction, finds the catalogue row, changes the SQLite triggers and the row, and rolls
 * back on each refusal it returns before commit. Installed halves read ENABLED when they fire, so
 * switching a trigger changes only the catalogue row.
 */
#include "platform/dmsim/TriggerCatalogue.h"

#include <QStringList>

#include "platform/dmsim/LibraryDatabase.h"
#include "platform/dmsim/SimErrors.h"
#include "platform/dmsim/SqlLexer.h"
#include "platform/dmsim/TriggerTranslation.h"

namespace amb::dmsim {

using namespace detail;

namespace {

// One catalogue row; Found stays false and the other fields stay empty when no row matches or the
// query fails.
struct Entry {
  bool Found = false;
  QString Name;
  QString Table;
  QStringList SqliteNames;
};

QString Catalogue(const LibraryDatabase& db) {
  return QStringLiteral("\"%1\".DMSIM_TRIGGERS").arg(db.Owner());
}

Failure EngineFailure(const LibraryDatabase& db, const QString& sqlServer, const QString& oracle) {
  return Failure{kErrEngineBase + 1, db.DbEngine() == Engine::Oracle ? oracle : sqlServer};
}

// The match ignores case (COLLATE NOCASE), so 'trg1' finds 'TRG1', and the stored spelling is
// returned for later updates; only the first row is read, and SkipEmptyParts turns an empty
// SQLITE_NAMES into an empty list.
Entry Find(LibraryDatabase& db, const QString& name) {
  Entry e;
  const RawResult r =
      db.Run(QStringLiteral("SELECT NAME, TABLE_NAME, SQLITE_NAMES FROM %1 WHERE NAME = ?1 COLLATE NOCASE")
                 .arg(Catalogue(db)),
             {name});
  if (!r.Ok || r.Rows.empty()) return e;
  e.Found = true;
  e.Name = r.Rows[0][0].toString();
  e.Table = r.Rows[0][1].toString();
  e.SqliteNames = r.Rows[0][2].toString().split(u',', Qt::SkipEmptyParts);
  return e;
}

// Results are not checked; IF EXISTS makes an already missing half no error.
void DropHalves(LibraryDatabase& db, const QStringList& names) {
  for (const QString& name : names)
    db.Run(QStringLiteral("DROP TRIGGER IF EXISTS \"%1\".%2").arg(db.Owner(), QuoteName(name)));
}

// The table as the library stores its name, and its columns (upper case); empty when it is missing.
QString TableColumns(LibraryDatabase& db, const QString& table, QStringList& columns) {
  const RawResult r =
      db.Run(QStringLiteral(
                 "SELECT name FROM \"%1\".sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE")
                 .arg(db.Owner()),
             {table});
  if (!r.Ok || r.Rows.empty()) return QString();
  const QString stored = r.Rows[0][0].toString();
  const RawResult info =
      db.Run(QStringLiteral("SELECT name FROM pragma_table_info(?1, ?2)"), {stored, db.Owner()});
  for (const auto& row : info.Rows) columns << row[0].toString().toUpper();
  return stored;
}

// Makes SQLite compile the table's triggers for each event without changing a row; empty when
// every statement of the triggers resolves.
QString CompileError(LibraryDatabase& db, const QString& table, const QStringList& columns,
                     const QStringList& events) {
  // Only INSERT probes with an INSERT; every other event probes with an UPDATE of the first
  // column. WHERE 0 matches no row, so nothing changes, and the first failing probe's message is
  // returned; for events {INSERT, UPDATE} at most two probes run.
  const QString first = QuoteName(columns.value(0));
  const QString target = QStringLiteral("\"%1\".%2").arg(db.Owner(), QuoteName(table));
  for (const QString& event : events) {
    const QString probe = event == QLatin1String("INSERT")
                              ? QStringLiteral("INSERT INTO %1 (%2) SELECT NULL WHERE 0").arg(target, first)
                              : QStringLiteral("UPDATE %1 SET %2 = %2 WHERE 0").arg(target, first);
    const RawResult r = db.Run(probe);
    if (!r.Ok) return r.Message;
  }
  return QString();
}

// Evaluated each time a half fires, so Switch takes effect without reinstalling the halves.
QString EnabledTest(const QString& name) {
  return QStringLiteral("(SELECT ENABLED FROM DMSIM_TRIGGERS WHERE NAME = %1) = 1").arg(SqlQuote(name));
}

// Creates the SQLite triggers of a definition; gives their names, or the failure.
Outcome InstallHalves(LibraryDatabase& db, const TriggerDefinition& def, const QString& table,
                      QStringList& names, QString* ran) {
  // Names are DMSIM_TRG_<upper-cased name>_<event>, e.g. "audit" with INSERT gives
  // DMSIM_TRG_AUDIT_INSERT. The WHEN clause combines the enabled test with the half's own
  // condition, and each body statement is closed by "; ".
  for (const SqliteTrigger& half : def.Halves) {
    const QString name = QStringLiteral("DMSIM_TRG_%1_%2").arg(def.Name.toUpper(), half.Event);
    QString sql =
        QStringLiteral("CREATE TRIGGER \"%1\".%2 AFTER %3 ON %4 FOR EACH ROW WHEN %5 AND (%6) BEGIN ")
            .arg(db.Owner(), QuoteName(name), half.Event, QuoteName(table), EnabledTest(def.Name), half.When);
    for (const QString& statement : half.Body) sql += statement + QStringLiteral("; ");
    sql += QStringLiteral("END");
    const RawResult r = db.Run(sql);
    // Every statement tried, the failing one included, is appended to `ran`, separated by "; ".
    // Halves installed before a failure stay until the caller rolls back.
    if (ran) *ran += (ran->isEmpty() ? QString() : QStringLiteral("; ")) + sql;
    if (!r.Ok)
      return Unsupported(QStringLiteral("a trigger the simulator cannot install (%1)").arg(r.Message));
    names << name;
  }
  return std::nullopt;
}

QStringList Events(const TriggerDefinition& def) {
  QStringList events;
  for (const auto& half : def.Halves) events << half.Event;
  return events;
}

// Ends a write transaction whose last statement was `last`: rolled back when it failed.
Outcome CommitAfter(LibraryDatabase& db, const RawResult& last) {
  // The engine code adds the low byte of the SQLite code, e.g. 2067 & 0xff = 19; a failed commit
  // gives kErrEngineBase + 1.
  if (!last.Ok) {
    db.Rollback();
    return Failure{kErrEngineBase + (last.Code & 0xff), last.Message};
  }
  QString error;
  if (!db.Commit(&error)) return Failure{kErrEngineBase + 1, error};
  return std::nullopt;
}

// The trigger's text read and translated into its halves, and the table it is on with its columns.
Outcome TranslateCreate(LibraryDatabase& db, const TokenEditor& ed, TriggerDefinition& def, QString& table,
                        QStringList& columns) {
  const DialectContext& context = db.Dialect();
  const bool oracle = context.DbEngine == Engine::Oracle;
  TriggerHeader header;
  // The header is read first, so a missing table is reported before the body is translated.
  if (auto failure = ReadTriggerHeader(ed, context, header)) return failure;
  table = TableColumns(db, header.Table, columns);
  if (table.isEmpty())
    return EngineFailure(
        db,
        QStringLiteral("Cannot find the object \"%1\" because it does not exist or you do not have "
                       "permissions.")
            .arg(header.Table),
        QStringLiteral("ORA-00942: table or view does not exist"));
  // Only the SQL Server translation receives the table's columns.
  if (auto failure = oracle ? TranslatePlsqlTrigger(ed, header, context, def)
                            : TranslateTsqlTrigger(ed, header, context, columns, def))
    return failure;
  def.OrReplace = header.OrReplace;
  // Oracle keeps names written without quotes in upper case.
  if (oracle && !ed.At(header.NameEnd).Text.startsWith(u'"')) def.Name = def.Name.toUpper();
  return std::nullopt;
}

// Neither engine moves a trigger to another table by replacing it.
Failure OnAnotherTable(const LibraryDatabase& db, const QString& name, const QString& table) {
  return EngineFailure(
      db,
      QStringLiteral("Cannot alter trigger '%1' on '%2.%3' because this trigger does not belong to this "
                     "object. Specify the correct trigger name or the correct target object name.")
          .arg(name, db.Owner(), table),
      QStringLiteral("ORA-04095: trigger '%1' already exists on another table, cannot replace it").arg(name));
}

Outcome Create(LibraryDatabase& db, const TokenEditor& ed, const QString& text, QString* ran) {
  const bool oracle = db.Dialect().DbEngine == Engine::Oracle;
  TriggerDefinition def;
  QString table;
  QStringList columns;
  // Translation runs before the transaction opens, so its failures need no rollback.
  if (auto failure = TranslateCreate(db, ed, def, table, columns)) return failure;

  QString error;
  if (!db.BeginWrite(&error)) return Failure{kErrEngineBase + 5, error};
  const Entry existing = Find(db, def.Name);
  // An existing trigger without OR REPLACE is refused, and a replacement must stay on the same
  // table (compared ignoring case).
  if (existing.Found && !def.OrReplace) {
    db.Rollback();
    return EngineFailure(
        db, QStringLiteral("There is already an object named '%1' in the database.").arg(def.Name),
        QStringLiteral("ORA-04081: trigger '%1' already exists").arg(def.Name));
  }
  if (existing.Found && existing.Table.compare(table, Qt::CaseInsensitive) != 0) {
    db.Rollback();
    return OnAnotherTable(db, def.Name, table);
  }
  // The old halves are dropped before the new ones are installed, inside the same transaction.
  if (existing.Found) DropHalves(db, existing.SqliteNames);
  QStringList names;
  if (auto failure = InstallHalves(db, def, table, names, ran)) {
    db.Rollback();
    return failure;
  }
  Outcome outcome;
  // On SQL Server a compile error mentioning "no such table" is let through and the trigger is
  // saved as valid; any other error rolls everything back.
  const QString compile = CompileError(db, table, columns, Events(def));
  if (!compile.isEmpty()) {
    if (!oracle && !compile.contains(QLatin1String("no such table"))) {
      db.Rollback();
      return Failure{kErrEngineBase + 1,
                     QStringLiteral("Invalid column name or object in the trigger: ") + compile};
    }
    // For Oracle the translated halves are replaced by ones that fire on INSERT and UPDATE with
    // condition "1" and raise ORA-04098; the trigger is still saved, with VALID 0.
    if (oracle) {
      // Oracle keeps the trigger, invalid, and every statement that fires it fails.
      DropHalves(db, names);
      names.clear();
      TriggerDefinition invalid = def;
      RaiseWhenFired(invalid, {QStringLiteral("INSERT"), QStringLiteral("UPDATE")}, QStringLiteral("1"),
                     QStringLiteral("ORA-04098: trigger '%1.%2' is invalid and failed re-validation")
                         .arg(db.Owner().toUpper(), def.Name));
      if (auto failure = InstallHalves(db, invalid, table, names, ran)) {
        db.Rollback();
        return failure;
      }
      outcome = Failure{kErrEngineBase + 1,
                        QStringLiteral("ORA-24344: success with compilation error (%1)").arg(compile)};
    }
  }
  // Each create stores ENABLED 1. The Oracle compile failure is returned only after the commit, so
  // the caller gets ORA-24344 while the trigger exists.
  const RawResult row = db.Run(QStringLiteral("INSERT OR REPLACE INTO %1 (NAME, TABLE_NAME, ENABLED, SOURCE, "
                                              "SQLITE_NAMES, VALID) VALUES (?1, ?2, 1, ?3, ?4, ?5)")
                                   .arg(Catalogue(db)),
                               {def.Name, table, text, names.join(u','), outcome ? 0 : 1});
  if (auto failure = CommitAfter(db, row)) return failure;
  return outcome;
}

// [owner.]name at p; gives the position after it.
int ReadName(const TokenEditor& ed, int p, QString& name) {
  if (!ed.At(p).IsName()) return -1;
  if (ed.IsKind(p + 1, TokenKind::Dot) && ed.At(p + 2).IsName()) p += 2;
  name = ed.At(p).NameText();
  return p + 1;
}

// The tokens must be exactly DROP TRIGGER [owner.]name up to `size`, which excludes trailing
// semicolons; anything else is a syntax error.
Outcome Drop(LibraryDatabase& db, const TokenEditor& ed, int size) {
  QString name;
  const int end = ReadName(ed, 2, name);
  if (end < 0 || end != size) return SyntaxError(QStringLiteral("Incorrect syntax near 'TRIGGER'."));
  QString error;
  if (!db.BeginWrite(&error)) return Failure{kErrEngineBase + 5, error};
  const Entry entry = Find(db, name);
  if (!entry.Found) {
    db.Rollback();
    return EngineFailure(
        db,
        QStringLiteral(
            "Cannot drop the trigger '%1', because it does not exist or you do not have permission.")
            .arg(name),
        QStringLiteral("ORA-04080: trigger '%1' does not exist").arg(name.toUpper()));
  }
  DropHalves(db, entry.SqliteNames);
  // The DELETE's result is not checked; only the commit can still fail.
  db.Run(QStringLiteral("DELETE FROM %1 WHERE NAME = ?1 COLLATE NOCASE").arg(Catalogue(db)), {entry.Name});
  if (!db.Commit(&error)) return Failure{kErrEngineBase + 1, error};
  return std::nullopt;
}

// Switches one trigger, or (with an empty name) every trigger of `table`.
Outcome Switch(LibraryDatabase& db, const QString& name, const QString& table, bool enable) {
  QString error;
  if (!db.BeginWrite(&error)) return Failure{kErrEngineBase + 5, error};
  RawResult r;
  if (name.isEmpty()) {
    r = db.Run(
        QStringLiteral("UPDATE %1 SET ENABLED = ?1 WHERE TABLE_NAME = ?2 COLLATE NOCASE").arg(Catalogue(db)),
        {enable ? 1 : 0, table});
  } else {
    const Entry entry = Find(db, name);
    if (!entry.Found || (!table.isEmpty() && entry.Table.compare(table, Qt::CaseInsensitive) != 0)) {
      db.Rollback();
      return EngineFailure(
          db,
          QStringLiteral("Cannot find the object \"%1\" because it does not exist or you do not have "
                         "permissions.")
              .arg(name),
          QStringLiteral("ORA-04080: trigger '%1' does not exist").arg(name.toUpper()));
    }
    r = db.Run(QStringLiteral("UPDATE %1 SET ENABLED = ?1 WHERE NAME = ?2 COLLATE NOCASE").arg(Catalogue(db)),
               {enable ? 1 : 0, entry.Name});
  }
  return CommitAfter(db, r);
}

// ALTER TRIGGER name ENABLE|DISABLE (Oracle); ALTER TABLE t ENABLE|DISABLE TRIGGER name|ALL
// (SQL Server); ALTER TABLE t ENABLE|DISABLE ALL TRIGGERS (Oracle).
Outcome Alter(LibraryDatabase& db, const TokenEditor& ed, int size) {
  const bool oracle = db.DbEngine() == Engine::Oracle;
  const DialectContext& context = db.Dialect();
  QString name;
  if (ed.IsWord(1, "TRIGGER")) {
    if (!oracle) return Unsupported(QStringLiteral("ALTER TRIGGER"));
    const int end = ReadName(ed, 2, name);
    if (end < 0 || end + 1 != size || !(ed.IsWord(end, "ENABLE") || ed.IsWord(end, "DISABLE")))
      return SyntaxError(QStringLiteral("ORA-00922: missing or invalid option"));
    return Switch(db, name, QString(), ed.IsWord(end, "ENABLE"));
  }
  QString table;
  const int end = ReadName(ed, 2, table);
  const bool enable = ed.IsWord(end, "ENABLE");
  if (ed.IsWord(end + 1, "ALL") && ed.IsWord(end + 2, "TRIGGERS") && end + 3 == size) {
    if (!oracle) return ForeignDialect(context, QStringLiteral("ALL TRIGGERS"));
    return Switch(db, QString(), table, enable);
  }
  if (oracle) return ForeignDialect(context, QStringLiteral("ALTER TABLE ... TRIGGER"));
  if (ed.IsWord(end + 2, "ALL") && end + 3 == size) return Switch(db, QString(), table, enable);
  const int after = ReadName(ed, end + 2, name);
  if (after != size) return SyntaxError(QStringLiteral("Incorrect syntax near 'TRIGGER'."));
  return Switch(db, name, table, enable);
}

}  // namespace

// Accepts CREATE [OR REPLACE | OR ALTER] TRIGGER, DROP TRIGGER, ALTER TRIGGER, and ALTER TABLE
// [owner.]t ENABLE|DISABLE followed by TRIGGER or ALL; DROP TABLE gives false.
bool IsTriggerStatement(const TokenEditor& ed) {
  if (ed.IsWord(0, "CREATE"))
    return ed.IsWord(1, "TRIGGER") ||
           (ed.IsWord(1, "OR") && (ed.IsWord(2, "REPLACE") || ed.IsWord(2, "ALTER")) &&
            ed.IsWord(3, "TRIGGER"));
  if (ed.IsWord(0, "DROP") || ed.IsWord(0, "ALTER")) {
    if (ed.IsWord(1, "TRIGGER")) return true;
    if (!ed.IsWord(0, "ALTER") || !ed.IsWord(1, "TABLE") || !ed.At(2).IsName()) return false;
    const int p = ed.IsKind(3, TokenKind::Dot) ? 5 : 3;
    return (ed.IsWord(p, "ENABLE") || ed.IsWord(p, "DISABLE")) &&
           (ed.IsWord(p + 1, "TRIGGER") || ed.IsWord(p + 1, "ALL"));
  }
  return false;
}

Outcome RunTriggerStatement(LibraryDatabase& db, const QString& text, QString* ran) {
  const LexResult lex = Lex(text);
  // Lexing errors and unpaired brackets fail before the database is touched.
  if (!lex.Error.isEmpty()) return SyntaxError(lex.Error);
  TokenEditor ed(lex.Tokens);
  if (!ed.Balanced()) return SyntaxError(QStringLiteral("Incorrect syntax: brackets do not pair up."));
  // CREATE receives every token, semicolons included, since a PL/SQL body contains them.
  if (ed.IsWord(0, "CREATE")) return Create(db, ed, text, ran);
  // Outside PL/SQL a semicolon only ends a SQL Server statement.
  int size = ed.Size();
  // Trailing semicolons are dropped for SQL Server; for Oracle a trailing semicolon outside PL/SQL
  // is refused with ORA-00911.
  while (size > 0 && ed.IsKind(size - 1, TokenKind::Semicolon)) {
    if (db.DbEngine() == Engine::Oracle) return SyntaxError(QStringLiteral("ORA-00911: invalid character"));
    --size;
  }
  if (ed.IsWord(0, "DROP")) return Drop(db, ed, size);
  return Alter(db, ed, size);
}

}  // namespace amb::dmsim
