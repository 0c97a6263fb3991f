/*
 * Reads and writes the text and bytes of the exchange file. ParseExchangeText drops a leading
 * byte-order mark and hands the text to CsvReader. CsvReader walks it one character at a time,
 * ends a record at each unquoted line break and a field at each comma, and notes the line each
 * record starts on for its messages. QuotedField is the writer's side of the same quoting.
 * EncodeExchangeText and DecodeExchangeText convert between that text and the file's bytes.
 */
#include "common/rules/RulesExchangeCsv.h"

#include <QStringConverter>

namespace amb {

namespace {

bool IsBlank(QChar c) {
  return c == u' ' || c == u'\t';
}

bool IsLineBreak(QChar c) {
  return c == u'\r' || c == u'\n';
}

// Reads one file's text record by record, counting the file's lines as it goes.
class CsvReader {
 public:
  explicit CsvReader(const QString& text) : text_(text) {}

  CsvParse ReadAll() {
    CsvParse parse;
    while (pos_ < text_.size()) {
      CsvRecord record;
      record.Line = line_;
      if (!ReadRecord(record, parse.Error)) return parse;
      // A blank line parses to one empty unquoted field and is dropped. A line holding only "" is
      // kept.
      const bool empty =
          record.Fields.size() == 1 && !record.Fields[0].Quoted && record.Fields[0].Text.isEmpty();
      if (!empty) parse.Records.push_back(std::move(record));
    }
    return parse;
  }

 private:
  bool AtEnd() const { return pos_ >= text_.size(); }
  QChar Peek() const { return text_[pos_]; }

  void SkipBlanks() {
    while (!AtEnd() && IsBlank(Peek())) ++pos_;
  }

  // A line break of any style ("\r\n", "\n" or "\r") counts as one line.
  void TakeLineBreak(QString* into) {
    const QChar c = Peek();
    if (into) *into += c;
    ++pos_;
    // "\r\n" is consumed as one break, so it counts as a single line.
    if (c == u'\r' && !AtEnd() && Peek() == u'\n') {
      if (into) *into += Peek();
      ++pos_;
    }
    ++line_;
  }

  bool ReadRecord(CsvRecord& record, QString& error) {
    for (;;) {
      CsvField field;
      SkipBlanks();
      if (!AtEnd() && Peek() == u'"') {
        if (!ReadQuoted(field, error)) return false;
      } else if (!ReadBare(field, error)) {
        return false;
      }
      record.Fields.push_back(std::move(field));
      // The last record may end without a line break.
      if (AtEnd()) return true;
      if (Peek() == u',') {
        ++pos_;
        continue;
      }
      // After a field, ReadQuoted and ReadBare leave only a comma, a line break or the end, so
      // here a break is consumed.
      TakeLineBreak(nullptr);
      return true;
    }
  }

  bool ReadQuoted(CsvField& field, QString& error) {
    // The opening line is kept because breaks inside the value move line_ on.
    const int opened = line_;
    field.Quoted = true;
    ++pos_;
    for (;;) {
      if (AtEnd()) {
        error = QStringLiteral("the value opened by a double quote on line %1 is never closed").arg(opened);
        return false;
      }
      const QChar c = Peek();
      if (c == u'"') {
        ++pos_;
        // A doubled quote stands for one quote, so "a""b" reads as a"b.
        if (!AtEnd() && Peek() == u'"') {
          field.Text += c;
          ++pos_;
          continue;
        }
        break;
      }
      if (IsLineBreak(c)) {
        // A line break inside quotes stays in the value as written and still counts in line_.
        TakeLineBreak(&field.Text);
      } else {
        field.Text += c;
        ++pos_;
      }
    }
    SkipBlanks();
    if (AtEnd() || Peek() == u',' || IsLineBreak(Peek())) return true;
    error = QStringLiteral(
                "line %1 has text after the closing double quote of a value "
                "(a double quote inside a value must be doubled)")
                .arg(line_);
    return false;
  }

  bool ReadBare(CsvField& field, QString& error) {
    while (!AtEnd() && Peek() != u',' && !IsLineBreak(Peek())) {
      if (Peek() == u'"') {
        error = QStringLiteral("line %1 has a double quote inside a value that does not begin with one")
                    .arg(line_);
        return false;
      }
      field.Text += Peek();
      ++pos_;
    }
    // Unquoted fields are trimmed, while quoted ones keep their blanks.
    field.Text = field.Text.trimmed();
    return true;
  }

  // This is a reference, so the text must outlive the reader; ParseExchangeText's body does.
  const QString& text_;
  int pos_ = 0;
  int line_ = 1;
};

// The text, when the bytes decode without a fault.
bool TryDecode(QStringConverter::Encoding encoding, const QByteArray& bytes, QString* text) {
  QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
  *text = decoder.decode(bytes);
  return !decoder.hasError();
}

}  // namespace

CsvParse ParseExchangeText(const QString& text) {
  QString body = text;
  if (body.startsWith(QChar(0xFEFF))) body.remove(0, 1);
  return CsvReader(body).ReadAll();
}

QString QuotedField(const QString& value) {
  QString text = value;
  text.replace(u'"', QStringLiteral("\"\""));
  return u'"' + text + u'"';
}

QByteArray EncodeExchangeText(const QString& text) {
  QStringEncoder encoder(QStringConverter::System, QStringConverter::Flag::Stateless);
  return encoder.encode(text);
}

QString DecodeExchangeText(const QByteArray& bytes) {
  static const QByteArray kUtf8Mark("\xEF\xBB\xBF");
  QString text;
  // With a UTF-8 mark, the bytes are taken as UTF-8 even if decoding fails.
  if (bytes.startsWith(kUtf8Mark)) {
    TryDecode(QStringConverter::Utf8, bytes.mid(kUtf8Mark.size()), &text);
    return text;
  }
  // UTF-8 is tried first, then the system code page. Latin-1 comes last because it decodes any
  // byte.
  if (TryDecode(QStringConverter::Utf8, bytes, &text)) return text;
  if (TryDecode(QStringConverter::System, bytes, &text)) return text;
  TryDecode(QStringConverter::Latin1, bytes, &text);
  return text;
}

}  // namespace amb
