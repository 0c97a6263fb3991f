/*
 * Converts a rules exchange file into settings rows and back. ReadExchangeContent gets the records
 * from ParseExchangeText and reads the first one as a header that fixes which column each position
 * holds. It checks every later record against that header with ReadRow and ReadValue, which
 * convert or reject each field by its column. Any failure empties Rows and leaves the reason in
 * Error, so a caller gets every row or none. ExchangeFileText goes the other way and writes every
 * column of each row, in column order, through FieldText.
 */
#include "common/rules/RulesExchangeContent.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

#include "common/ColumnLimits.h"
#include "common/TextSemantics.h"
#include "common/rules/RulesExchangeCsv.h"

namespace amb {

namespace {

// These are the limits for the key columns and CHAR_VAL, counted in the library's units, and the
// most characters of a value that a message quotes.
constexpr int kKeyLength = 64;
constexpr int kCharValLength = 1024;
constexpr int kShownValueLength = 40;

const QString kLineEnd = QStringLiteral("\r\n");

// A value as a message quotes it: short, on one line.
QString Shown(const QString& value) {
  const QString text = value.simplified();
  const QString shown = LeftCharacters(text, kShownValueLength);
  // simplified() turns line breaks and runs of blanks into single spaces. A 50-character value
  // shows its first 40 characters and "...", while a 10-character value shows whole.
  return u'"' + shown + (shown.size() < text.size() ? QStringLiteral("...") : QString()) + u'"';
}

std::optional<ExchangeColumn> ColumnNamed(const QString& name) {
  for (int i = 0; i < kExchangeColumnCount; ++i) {
    const auto column = static_cast<ExchangeColumn>(i);
    // A header name matches whatever its case and any blanks around it, so " section_key " finds
    // the same column as the exact name.
    if (ExchangeColumnName(column).compare(name.trimmed(), Qt::CaseInsensitive) == 0) return column;
  }
  return std::nullopt;
}

QString KnownColumns() {
  QStringList names;
  for (int i = 0; i < kExchangeColumnCount; ++i) names << ExchangeColumnName(static_cast<ExchangeColumn>(i));
  return names.join(QStringLiteral(", "));
}

// The columns the first line names, in its order.
bool ReadHeader(const CsvRecord& record, std::vector<ExchangeColumn>& columns, QString& error) {
  // The order is kept, so field i of every later line belongs to columns[i]. An unknown name or a
  // repeated one rejects the whole file.
  for (const CsvField& field : record.Fields) {
    const std::optional<ExchangeColumn> column = ColumnNamed(field.Text);
    if (!column) {
      error = QStringLiteral("line %1 names the column %2, which is not one of %3")
                  .arg(QString::number(record.Line), Shown(field.Text), KnownColumns());
      return false;
    }
    if (std::find(columns.begin(), columns.end(), *column) != columns.end()) {
      error = QStringLiteral("line %1 names the column %2 twice")
                  .arg(QString::number(record.Line), ExchangeColumnName(*column));
      return false;
    }
    columns.push_back(*column);
  }
  // Only the two key columns are required; any other column may be left out of the file.
  for (const ExchangeColumn required : {ExchangeColumn::SectionKey, ExchangeColumn::SubKey}) {
    if (std::find(columns.begin(), columns.end(), required) == columns.end()) {
      error = QStringLiteral("line %1 does not name the column %2")
                  .arg(QString::number(record.Line), ExchangeColumnName(required));
      return false;
    }
  }
  return true;
}

std::optional<QString> WholeNumber(const QString& text) {
  // At most 18 digits, so toLongLong cannot overflow. The number is written out again in a plain
  // form, so "+007" becomes "7" and "-0" becomes "0".
  static const QRegularExpression number(QStringLiteral("^[+-]?[0-9]{1,18}$"));
  if (!number.match(text).hasMatch()) return std::nullopt;
  return QString::number(text.toLongLong());
}

// The value of one field in its column's form; false, with the reason, when it has none.
bool ReadValue(ExchangeColumn column, const CsvField& field, int line, dm::ColumnUnits units,
               std::optional<QString>& value, QString& error) {
  const QString name = ExchangeColumnName(column);
  const QString trimmed = field.Text.trimmed();
  switch (column) {
    case ExchangeColumn::KeyType:
    case ExchangeColumn::IntVal:
      // An empty number leaves value unset, which is read as NULL.
      if (trimmed.isEmpty()) return true;
      value = WholeNumber(trimmed);
      if (!value)
        error = QStringLiteral("line %1 gives %2 the value %3, which is not a whole number")
                    .arg(QString::number(line), name, Shown(field.Text));
      return value.has_value();
    case ExchangeColumn::BooleanVal:
      if (trimmed.isEmpty()) return true;
      // Any single digit from 0 to 9 is accepted and kept as its text, not only 0 and 1.
      if (trimmed.size() == 1 && trimmed[0] >= u'0' && trimmed[0] <= u'9') {
        value = trimmed;
        return true;
      }
      error = QStringLiteral("line %1 gives %2 the value %3, which is not a single digit")
                  .arg(QString::number(line), name, Shown(field.Text));
      return false;
    case ExchangeColumn::DateVal:
      if (trimmed.isEmpty()) return true;
      value = NormalDate(trimmed);
      if (!value)
        error = QStringLiteral("line %1 gives %2 the value %3, which is not a date (YYYY-MM-DD)")
                    .arg(QString::number(line), name, Shown(field.Text));
      return value.has_value();
    case ExchangeColumn::SectionKey:
      // A row must have a SECTION_KEY. SUB_KEY, unlike it, may be empty.
      if (trimmed.isEmpty()) {
        error = QStringLiteral("line %1 has no SECTION_KEY").arg(line);
        return false;
      }
      break;
    case ExchangeColumn::SubKey:
    case ExchangeColumn::CharVal:
      break;
  }
  // CHAR_VAL is taken whole; the keys, as the export writes them, without blanks around them. A tab
  // is no blank: a rule named by one keeps its name.
  const bool charVal = column == ExchangeColumn::CharVal;
  const QString text = charVal ? field.Text : Trim(field.Text);
  // LongerThanColumn gives a description when the text does not fit and gives empty text when it
  // fits.
  if (const QString tooLong = LongerThanColumn(text, charVal ? kCharValLength : kKeyLength, units);
      !tooLong.isEmpty()) {
    error = QStringLiteral("line %1 gives %2 a text %3").arg(QString::number(line), name, tooLong);
    return false;
  }
  // An unquoted empty field is NULL, while "" is the empty text. A quoted key of blanks is trimmed
  // first, so it becomes the empty text, not NULL.
  if (field.Quoted || !text.isEmpty()) value = text;
  return true;
}

bool ReadRow(const CsvRecord& record, const std::vector<ExchangeColumn>& columns, dm::ColumnUnits units,
             SettingsRowValues& row, QString& error) {
  // Every line must hold exactly as many fields as the header names, or positions would no longer
  // match columns.
  if (record.Fields.size() != columns.size()) {
    error = QStringLiteral("line %1 holds %2 values where the first line names %3 columns")
                .arg(QString::number(record.Line), QString::number(record.Fields.size()),
                     QString::number(columns.size()));
    return false;
  }
  row.Line = record.Line;
  for (size_t i = 0; i < columns.size(); ++i)
    if (!ReadValue(columns[i], record.Fields[i], record.Line, units, row[columns[i]], error)) return false;
  return true;
}

// Every field goes between quotes, so that a reader that takes each quoted text in turn finds each
// column in its place. A NULL number is written 0, any other NULL as the empty text.
QString FieldText(ExchangeColumn column, const std::optional<QString>& value) {
  if (value) return QuotedField(*value);
  const bool number = column == ExchangeColumn::KeyType || column == ExchangeColumn::IntVal ||
                      column == ExchangeColumn::BooleanVal;
  // Once written, a NULL number comes back as "0" on import, not as NULL, because a quoted "0" is
  // read as a whole number.
  return QuotedField(number ? QStringLiteral("0") : QString());
}

}  // namespace

QString ExchangeFileText(const std::vector<SettingsRowValues>& rows) {
  QStringList names;
  // The header names columns 0 to count-2 and then CHAR_VAL, so it lines up with the data lines
  // only while CHAR_VAL is the last column. The blank after the comma is harmless, because the
  // reader skips it and ColumnNamed trims.
  for (int i = 0; i < kExchangeColumnCount - 1; ++i)
    names << QuotedField(ExchangeColumnName(static_cast<ExchangeColumn>(i)));
  QString text = names.join(u',') + QStringLiteral(", ") +
                 QuotedField(ExchangeColumnName(ExchangeColumn::CharVal)) + kLineEnd;
  for (const SettingsRowValues& row : rows) {
    QStringList fields;
    for (int i = 0; i < kExchangeColumnCount; ++i)
      fields << FieldText(static_cast<ExchangeColumn>(i), row.Values[static_cast<size_t>(i)]);
    text += fields.join(u',') + kLineEnd;
  }
  return text;
}

ExchangeContent ReadExchangeContent(const QString& text, dm::ColumnUnits units) {
  ExchangeContent content;
  const CsvParse parse = ParseExchangeText(text);
  if (!parse.Ok()) {
    content.Error = parse.Error;
    return content;
  }
  // Text with no records gives no rows and no error, and Lines stays 0.
  if (parse.Records.empty()) return content;
  std::vector<ExchangeColumn> columns;
  if (!ReadHeader(parse.Records.front(), columns, content.Error)) return content;
  for (size_t i = 1; i < parse.Records.size(); ++i) {
    SettingsRowValues row;
    if (!ReadRow(parse.Records[i], columns, units, row, content.Error)) {
      // Rows read before the bad line are dropped, so the file is taken whole or not at all.
      content.Rows.clear();
      return content;
    }
    content.Rows.push_back(std::move(row));
  }
  // This counts records, not file lines: blank lines are left out, and a value holding line breaks
  // still counts as one record.
  content.Lines = static_cast<int>(parse.Records.size());
  return content;
}

}  // namespace amb
