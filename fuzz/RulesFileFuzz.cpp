// Any bytes as a rules exchange file: decoding, the record parse and the whole-file check. A file
// the check takes holds numbers of ASCII digits only, and writing its rows and reading them back
// gives the same rows.
#include <QByteArray>
#include <cstdlib>

#include "common/rules/RulesExchangeContent.h"
#include "common/rules/RulesExchangeCsv.h"

namespace {

using amb::ExchangeColumn;

bool AsciiNumber(const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    const bool sign = i == 0 && (c == u'-' || c == u'+');
    if (!sign && (c < u'0' || c > u'9')) return false;
  }
  return !text.isEmpty();
}

void CheckNumbers(const amb::SettingsRowValues& row) {
  for (const ExchangeColumn column :
       {ExchangeColumn::KeyType, ExchangeColumn::IntVal, ExchangeColumn::BooleanVal})
    if (row[column] && !AsciiNumber(*row[column])) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QString text = amb::DecodeExchangeText(bytes);
  const amb::ExchangeContent content = amb::ReadExchangeContent(text, amb::dm::ColumnUnits::Utf16);
  if (!content.Ok() || content.Rows.empty()) return 0;
  for (const amb::SettingsRowValues& row : content.Rows) CheckNumbers(row);
  const QString written = amb::ExchangeFileText(content.Rows);
  const amb::ExchangeContent again = amb::ReadExchangeContent(
      amb::DecodeExchangeText(amb::EncodeExchangeText(written)), amb::dm::ColumnUnits::Utf16);
  if (!again.Ok() || again.Rows.size() != content.Rows.size()) std::abort();
  for (size_t i = 0; i < content.Rows.size(); ++i)
    if (again.Rows[i].Values != content.Rows[i].Values) std::abort();
  return 0;
}
