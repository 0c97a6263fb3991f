#include "common/sql/SqlLiterals.h"

#include <QLocale>
#include <iterator>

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
  escaped.replace(u'[', QStringLiteral("[[]"));
  return escaped;
}

QString EscapeLikeLiteral(const QString& text, int engine) {
  QString escaped;
  escaped.reserve(text.size());
  const bool oracle = dm::IsOracleVendor(engine);
  for (const QChar c : text) {
    if (oracle && (c == u'\\' || c == u'%' || c == u'_')) {
      escaped += u'\\';
      escaped += c;
    } else if (!oracle && (c == u'[' || c == u'%' || c == u'_')) {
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

namespace {

// "'yyyy-MM-dd'" for a day of a year of four digits, written digit by digit: a day goes into most
// statements, and a format's text would be read anew for each.
QString IsoDayLiteral(const QDate& day) {
  const int year = day.year();
  if (!day.isValid() || year < 1 || year > 9999)
    return QStringLiteral("'%1'").arg(day.toString(QStringLiteral("yyyy-MM-dd")));
  const int month = day.month();
  const int dayOfMonth = day.day();
  const auto digit = [](int value) { return static_cast<char16_t>(u'0' + value % 10); };
  const char16_t text[] = {u'\'',
                           digit(year / 1000),
                           digit(year / 100),
                           digit(year / 10),
                           digit(year),
                           u'-',
                           digit(month / 10),
                           digit(month),
                           u'-',
                           digit(dayOfMonth / 10),
                           digit(dayOfMonth),
                           u'\''};
  return QString(reinterpret_cast<const QChar*>(text), std::size(text));
}

}  // namespace

QString DayLiteral(const QDate& day, int engine) {
  if (dm::IsOracleVendor(engine))
    return QStringLiteral("TO_DATE('%1', 'DD-MON-RRRR')")
        .arg(QLocale::c().toString(day, QStringLiteral("dd-MMM-yyyy")));
  return IsoDayLiteral(day);
}

}  // namespace amb
