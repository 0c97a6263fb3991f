#pragma once
// The rows of TREL_SETTINGS that the rules exchange file carries: the seven columns besides
// MASTER_KEY, each a text or NULL, in one form whether read from the library or from a file, so
// that the two can be compared.
#include <QString>
#include <QVariant>
#include <array>
#include <optional>
#include <vector>

namespace amb {

struct SharedState;

enum class ExchangeColumn { SectionKey, SubKey, KeyType, IntVal, DateVal, BooleanVal, CharVal };
inline constexpr int kExchangeColumnCount = 7;

// The column's name in the table and in the file's first line.
QString ExchangeColumnName(ExchangeColumn column);

struct SettingsRowValues {
  // Numbers are whole numbers in decimal, dates "YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS"; nullopt is
  // NULL.
  std::array<std::optional<QString>, kExchangeColumnCount> Values;
  int Line = 0;  // where a row read from a file begins

  std::optional<QString>& operator[](ExchangeColumn c) { return Values[static_cast<size_t>(c)]; }
  const std::optional<QString>& operator[](ExchangeColumn c) const { return Values[static_cast<size_t>(c)]; }
};

// A date or date-time as the library or a file gives it, in the form above; nullopt when the text
// is not one.
std::optional<QString> NormalDate(const QVariant& value);

// The rows of one MASTER_KEY with a SECTION_KEY that is not blank, ordered by SUB_KEY and then
// SECTION_KEY; CHAR_VAL is read whole. Nothing when the statement failed.
std::optional<std::vector<SettingsRowValues>> ReadSettingsRows(SharedState& state, const QString& masterKey);

// The INSERT that stores one row under `masterKey` in a library of the given engine.
QString InsertSettingsRowStatement(const QString& masterKey, const SettingsRowValues& row, int engine);

// A text that reaches the table exactly as given through the SQL runner: between apostrophes, which
// are doubled, line breaks kept; where it holds an owner placeholder in any letter case or a NUL
// character, joined from literals (and the NUL character's function) with the engine's
// concatenation.
QString ExactTextLiteral(const QString& text, int engine);

// The row as one comparable text. Where the engine stores an empty text as NULL (Oracle), the two
// compare equal.
QString ComparableRow(const SettingsRowValues& row, bool emptyTextIsNull);

}  // namespace amb
