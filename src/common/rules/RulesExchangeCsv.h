#pragma once
// The text of a rules exchange file: records of comma-separated fields, one record a line, every
// field between double quotes. A double quote inside a value is doubled, and a value may hold
// commas, apostrophes and line breaks, so any text comes back as it was written. Files of an
// earlier layout are read too: an empty field without quotes (a NULL), a byte-order mark.
#include <QByteArray>
#include <QString>
#include <vector>

namespace amb {

struct CsvField {
  QString Text;
  bool Quoted = false;
};

struct CsvRecord {
  int Line = 0;  // the file line the record begins on, from 1
  std::vector<CsvField> Fields;
};

struct CsvParse {
  std::vector<CsvRecord> Records;  // records without any text are left out
  QString Error;                   // empty when the whole text was read
  bool Ok() const { return Error.isEmpty(); }
};

CsvParse ParseExchangeText(const QString& text);

// A value between double quotes, its own double quotes doubled.
QString QuotedField(const QString& value);

// Files are written in the workstation's code page, without a byte-order mark. A file is read as
// UTF-8 when it has the mark or is valid UTF-8, else in the workstation's code page.
QByteArray EncodeExchangeText(const QString& text);
QString DecodeExchangeText(const QByteArray& bytes);

}  // namespace amb
