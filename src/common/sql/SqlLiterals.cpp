/*
 * Turns values into SQL literal text: trimming and apostrophe doubling, per-engine LIKE escaping
 * with the ESCAPE clause that goes with it, and per-engine day literals.
 */
#include "common/sql/SqlLiterals.h"

#include <QLocale>

#include "common/TextSemantics.h"
#include "platform/dm/DmSqlObject.h"

namespace amb {

QString StoredSqlText(const QString& text) {
  QString stored = text;
  stored.replace(u'\r', u' ').replace(u'\n', u' ');
  return Trim(stored);
}

QString DoubleApostrophes(const QString& text) {
  return QString(text).replace(u'\'', QStringLiteral("''"));
}

QString FixSQLText(const QString& text) {
  QString value = Trim(text);
  // A value that is empty or all blanks gives an empty text, before any replacing is done.
  if (value.isEmpty()) return QString();
  // Doubled apostrophes leave the ends as they were; line breaks become blanks, which may end it.
  value.replace(u'\'', QStringLiteral("''"));
  value.replace(u'\r', u' ');
  value.replace(u'\n', u' ');
  return Trim(value);
}

QString EscapeLikeText(const QString& text) {
  if (text.isEmpty()) return text;
  QString escaped = text;
  // Only "[" is escaped: "a[b" becomes "a[[]b", while "%" and "_" stay as wildcards.
  escaped.replace(u'[', QStringLiteral("[[]"));
  return escaped;
}

QString EscapeLikeLiteral(const QString& text, int engine) {
  QString escaped;
  escaped.reserve(text.size());
  const bool oracle = dm::IsOracleVendor(engine);
  for (const QChar c : text) {
    // On Oracle the backslash itself is escaped too, so "50%_x" becomes "50\%\_x", read through
    // the ESCAPE clause.
    if (oracle && (c == u'\\' || c == u'%' || c == u'_')) {
      escaped += u'\\';
      escaped += c;
    } else if (!oracle && (c == u'[' || c == u'%' || c == u'_')) {
      // On SQL Server each special character goes in brackets: "50%" becomes "50[%]".
      escaped += u'[';
      escaped += c;
      escaped += u']';
    } else {
      escaped += c;
    }
  }
  return escaped;
}

QString LikeEscapeClause(int engine) {
  return dm::IsOracleVendor(engine) ? QStringLiteral(" ESCAPE '\\'") : QString();
}

QString QuotedSqlText(const QString& text) {
  return u'\'' + FixSQLText(text) + u'\'';
}

QString DayLiteral(const QDate& day, int engine) {
  if (dm::IsOracleVendor(engine))
    return QStringLiteral("TO_DATE('%1', 'DD-MON-RRRR')")
        .arg(QLocale::c().toString(day, QStringLiteral("dd-MMM-yyyy")));
  // The text has no time part, so the server takes it as midnight of that day.
  return QStringLiteral("'%1'").arg(day.toString(QStringLiteral("yyyy-MM-dd")));
}

}  // namespace amb
