#pragma once
// A library's tables, rows, indexes and triggers as sorted lines of text, for sweeps that compare a
// library after a stopped run and its rerun with the library a run without faults leaves.
#include <QStringList>

#include "platform/dmsim/LibraryDatabase.h"

namespace amb::test {

// The library's tables, rows, indexes and triggers as text, without SYSTEM_IDs and key counters;
// queue rows of `waiting` (the document saved between the runs) are left out and counted.
struct Dump {
  QStringList Lines;
  int WaitingRows = 0;
};

// Columns that hold keys the runs happened to take.
inline const QStringList kKeyColumns = {QStringLiteral("SYSTEM_ID"), QStringLiteral("VERSION_ID")};

inline Dump DumpLibrary(dmsim::LibraryDatabase& db, int waiting = 0) {
  Dump dump;
  const QString owner = db.Owner();
  const auto tables =
      db.Run(QStringLiteral("SELECT name FROM \"%1\".sqlite_master WHERE type = 'table' AND name NOT LIKE "
                            "'sqlite_%' AND upper(name) NOT IN ('DMSIM_KEYS', 'DMSIM_INFO') ORDER BY name")
                 .arg(owner))
          .Rows;
  for (const auto& t : tables) {
    const QString table = t[0].toString();
    QStringList names;
    for (const auto& c :
         db.Run(QStringLiteral("SELECT name, type FROM pragma_table_info('%1', '%2')").arg(table, owner))
             .Rows)
      names << c[0].toString();
    // Columns are named, not placed: an ALTER that a rerun makes adds its column last.
    QStringList sorted = names;
    sorted.sort();
    dump.Lines << QStringLiteral("table %1 (%2)").arg(table, sorted.join(u','));
    const auto rows = db.Run(QStringLiteral("SELECT * FROM \"%1\".\"%2\"").arg(owner, table)).Rows;
    const qsizetype sid = names.indexOf(QStringLiteral("SID"));
    for (const auto& r : rows) {
      if (table == QLatin1String("NEEDS_FOLDERING") && sid >= 0 && waiting != 0 &&
          r[sid].toInt() == waiting) {
        ++dump.WaitingRows;
        continue;
      }
      QStringList values;
      for (qsizetype i = 0; i < names.size(); ++i)
        if (!kKeyColumns.contains(names[i].toUpper()))
          values << (r[i].isNull() ? QStringLiteral("NULL") : r[i].toString());
      dump.Lines << table + QStringLiteral(": ") + values.join(u'|');
    }
  }
  for (const auto& r : db.Run(QStringLiteral("SELECT type, name, tbl_name FROM \"%1\".sqlite_master WHERE "
                                             "type IN ('index', 'trigger') AND sql IS NOT NULL")
                                  .arg(owner))
                           .Rows)
    dump.Lines << QStringLiteral("%1 %2 on %3").arg(r[0].toString(), r[1].toString(), r[2].toString());
  dump.Lines.sort();
  return dump;
}

inline QString Differences(const QStringList& wanted, const QStringList& found) {
  QStringList missing, extra;
  for (const QString& l : wanted)
    if (!found.contains(l)) missing << l;
  for (const QString& l : found)
    if (!wanted.contains(l)) extra << l;
  return QStringLiteral("missing: ") + missing.join(QStringLiteral("; ")).left(600) +
         QStringLiteral(" | extra: ") + extra.join(QStringLiteral("; ")).left(600);
}

}  // namespace amb::test
