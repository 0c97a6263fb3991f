/*
 * Reads and writes TREL_SETTINGS rows in the common text form of SettingsRowValues. The read
 * builds a SELECT that splits CHAR_VAL into five 254-character substrings and adds two flags that
 * tell a NULL SUB_KEY or CHAR_VAL from an empty one. It runs the SELECT through the SQL runner and
 * turns each result row into values, dropping rows with a blank section key. The insert statement
 * goes the other way: it quotes texts through ExactTextLiteral and writes numbers bare.
 * ComparableRow flattens a row into one text so rows from the library and from a file can be
 * compared.
 */
#include "common/library/SettingsRowValues.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>
#include <QVariant>

#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryFacts.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"
#include "platform/dm/DmSqlObject.h"

namespace amb {

namespace {

// Five slices of 254 characters cover 1,270 characters, enough for the 1,024 that CHAR_VAL holds.
constexpr int kSliceLength = 254;
// CHAR_VAL holds up to 1,024 characters; the platform hands out at most 254 of a column.
constexpr int kCharValSlices = 5;
// Result columns: the six before CHAR_VAL, its slices, then whether SUB_KEY and CHAR_VAL are NULL.
constexpr int kFirstSliceColumn = 7;
// Result columns count from 1: the slices are columns 7 to 11, the SUB_KEY flag is 12 and the
// CHAR_VAL flag is 13.
constexpr int kSubKeyNullColumn = kFirstSliceColumn + kCharValSlices;
constexpr int kCharValNullColumn = kSubKeyNullColumn + 1;

QString DateText(const QDateTime& moment) {
  // A time of midnight is written as a date alone, so a DATE and a DATETIME at midnight give the
  // same text.
  if (moment.time() == QTime(0, 0)) return moment.date().toString(QStringLiteral("yyyy-MM-dd"));
  return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString SelectStatement(const SharedState& state, const QString& masterKey) {
  // Oracle names the function SUBSTR; the other engines call it SUBSTRING.
  const QString substring = IsOracle(state) ? QStringLiteral("SUBSTR") : QStringLiteral("SUBSTRING");
  QStringList slices;
  for (int i = 0; i < kCharValSlices; ++i)
    slices << QStringLiteral("%1(CHAR_VAL, %2, %3)")
                  .arg(substring, QString::number(1 + i * kSliceLength), QString::number(kSliceLength));
  return QStringLiteral(
             "SELECT SECTION_KEY, SUB_KEY, KEY_TYPE, INT_VAL, DATE_VAL, BOOLEAN_VAL, %1, CASE WHEN SUB_KEY IS NULL THEN 1 ELSE 0 END, CASE WHEN CHAR_VAL IS NULL THEN 1 ELSE 0 END "
             "FROM [OWNER].TREL_SETTINGS "
             "WHERE MASTER_KEY = %2 "
             "ORDER BY SUB_KEY, SECTION_KEY")
      .arg(slices.join(QStringLiteral(", ")), ExactTextLiteral(masterKey, state.Library.DatabaseEngine));
}

std::optional<QString> NumberOrNull(const QString& text) {
  // A blank number becomes NULL; any other text goes through Val and FormatWhole.
  if (Trim(text).isEmpty()) return std::nullopt;
  return FormatWhole(Val(text));
}

SettingsRowValues CurrentRow(SharedState& state) {
  SettingsRowValues row;
  const auto value = [&](int column) { return SqlValue(state, column); };
  // The keys travel without blanks around them: a blank typed before a rule name would otherwise
  // make a rule no lookup finds.
  row[ExchangeColumn::SectionKey] = Trim(value(1));
  // The flag column tells a NULL SUB_KEY, left as nullopt, from an empty one, which is kept as
  // empty text.
  if (value(kSubKeyNullColumn) != QLatin1String("1")) row[ExchangeColumn::SubKey] = Trim(value(2));
  row[ExchangeColumn::KeyType] = NumberOrNull(value(3));
  row[ExchangeColumn::IntVal] = NumberOrNull(value(4));
  // The date is read as a QVariant, so NormalDate can use its date type; a value it cannot read
  // keeps its raw text.
  const QVariant date = state.Session.SQLObject->ColumnValue(5);
  if (!Trim(date.toString()).isEmpty())
    row[ExchangeColumn::DateVal] = NormalDate(date).value_or(date.toString());
  row[ExchangeColumn::BooleanVal] = NumberOrNull(value(6));
  if (value(kCharValNullColumn) != QLatin1String("1")) {
    QString text;
    // The five slices are joined back in order into the whole text.
    for (int i = 0; i < kCharValSlices; ++i) text += value(kFirstSliceColumn + i);
    row[ExchangeColumn::CharVal] = text;
  }
  return row;
}

}  // namespace

QString ExchangeColumnName(ExchangeColumn column) {
  switch (column) {
    case ExchangeColumn::SectionKey:
      return QStringLiteral("SECTION_KEY");
    case ExchangeColumn::SubKey:
      return QStringLiteral("SUB_KEY");
    case ExchangeColumn::KeyType:
      return QStringLiteral("KEY_TYPE");
    case ExchangeColumn::IntVal:
      return QStringLiteral("INT_VAL");
    case ExchangeColumn::DateVal:
      return QStringLiteral("DATE_VAL");
    case ExchangeColumn::BooleanVal:
      return QStringLiteral("BOOLEAN_VAL");
    case ExchangeColumn::CharVal:
      return QStringLiteral("CHAR_VAL");
  }
  // Reached only for a value outside the enum.
  return {};
}

std::optional<QString> NormalDate(const QVariant& value) {
  if (value.metaType().id() == QMetaType::QDateTime) return DateText(value.toDateTime());
  // A date alone is taken at midnight UTC, so DateText writes it without a time.
  if (value.metaType().id() == QMetaType::QDate) return DateText(value.toDate().startOfDay(Qt::UTC));
  const QString text = value.toString().trimmed();
  // The formats are tried in order and the first valid parse wins; text that matches none of them
  // gives nullopt.
  for (const char* format : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd", "yyyy-MM-ddTHH:mm:ss",
                             "yyyy-MM-ddTHH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss.zzz"}) {
    const QDateTime moment = WallClockFromText(text, QLatin1String(format));
    if (moment.isValid()) return DateText(moment);
  }
  return std::nullopt;
}

std::optional<std::vector<SettingsRowValues>> ReadSettingsRows(SharedState& state, const QString& masterKey) {
  // A failed run and an error reported afterwards both give nullopt, after the results have been
  // released.
  if (!RunSQL(state, SelectStatement(state, masterKey)) || SqlFailed(state)) {
    ReleaseSqlResults(state);
    return std::nullopt;
  }
  std::vector<SettingsRowValues> rows;
  // Right after the run the first row is current; the loop ends when SqlNextRow returns 0.
  if (state.Session.SQLObject->RowCount() > 0) {
    do {
      SettingsRowValues row = CurrentRow(state);
      if (!Trim(row[ExchangeColumn::SectionKey].value_or(QString())).isEmpty())
        rows.push_back(std::move(row));
    } while (SqlNextRow(state) != 0);
  }
  ReleaseSqlResults(state);
  return rows;
}

QString ExactTextLiteral(const QString& text, int engine) {
  QString t = DoubleApostrophes(text);
  // The SQL runner puts "[OWNER]" in place of "{OWNER}" in any letter case, inside literals too (and
  // the owner in place of "[OWNER]" outside them). Split after the bracket, neither form is left to
  // find.
  static const QRegularExpression kPlaceholder(QStringLiteral("\\[OWNER\\]|\\{OWNER\\}"),
                                               QRegularExpression::CaseInsensitiveOption);
  const QString join =
      u'\'' + (dm::IsOracleVendor(engine) ? QStringLiteral(" || ") : QStringLiteral(" + ")) + u'\'';
  std::vector<qsizetype> splits;
  // Each split point is one past the placeholder's start, just after its bracket or brace; on
  // Oracle "x[OWNER]" becomes 'x[' || 'OWNER]'.
  for (auto it = kPlaceholder.globalMatch(t); it.hasNext();) splits.push_back(it.next().capturedStart() + 1);
  // Inserting from the last split backwards keeps the earlier positions valid.
  for (auto at = splits.rbegin(); at != splits.rend(); ++at) t.insert(*at, join);
  // A NUL character would end the statement's text where the engine reads it; it is joined in as
  // the character function's result.
  const QString nul =
      dm::IsOracleVendor(engine) ? QStringLiteral("' || CHR(0) || '") : QStringLiteral("' + CHAR(0) + '");
  // Runs after the splits, whose positions were counted in the text before any NUL was replaced.
  t.replace(QChar(u'\0'), nul);
  return u'\'' + t + u'\'';
}

QString InsertSettingsRowStatement(const QString& masterKey, const SettingsRowValues& row, int engine) {
  QStringList columns{QStringLiteral("MASTER_KEY")};
  QStringList values{ExactTextLiteral(masterKey, engine)};
  // All seven columns are named, and a missing value is written as NULL, so the column list always
  // has eight names.
  for (int i = 0; i < kExchangeColumnCount; ++i) {
    const auto column = static_cast<ExchangeColumn>(i);
    const std::optional<QString>& value = row[column];
    columns << ExchangeColumnName(column);
    if (!value) {
      values << QStringLiteral("NULL");
      continue;
    }
    const bool number = column == ExchangeColumn::KeyType || column == ExchangeColumn::IntVal ||
                        column == ExchangeColumn::BooleanVal;
    // KEY_TYPE, INT_VAL and BOOLEAN_VAL go in bare; every other value, the date included, goes in
    // as a text literal.
    values << (number ? *value : ExactTextLiteral(*value, engine));
  }
  return QStringLiteral("INSERT INTO [OWNER].TREL_SETTINGS (%1) VALUES(%2)")
      .arg(columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
}

QString ComparableRow(const SettingsRowValues& row, bool emptyTextIsNull) {
  QString text;
  for (const std::optional<QString>& value : row.Values) {
    // With emptyTextIsNull set, an empty text gets the same NULL marker as a missing value;
    // otherwise a value is a different marker followed by its text, so NULL and empty stay apart.
    const bool null = !value || (emptyTextIsNull && value->isEmpty());
    text += null ? QStringLiteral("\x01") : QStringLiteral("\x02") + *value;
    // A separator after each column keeps values from running together, so "ab","c" differs from
    // "a","bc".
    text += u'\x1F';
  }
  return text;
}

}  // namespace amb
