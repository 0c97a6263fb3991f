// The functions the translation puts in place of +, -, Oracle's ||, the divisor of / and the
// server's CONVERT to text. Dates are text "yyyy-MM-dd HH:mm:ss", so SQLite's own operators would
// read them as numbers; these read them as the engines do: a date plus or minus a number is that
// many days later or earlier.
#include <sqlite3.h>

#include <QDateTime>
#include <QLocale>
#include <cmath>
#include <optional>

#include "platform/dm/StoredDates.h"
#include "platform/dmsim/FunctionValues.h"
#include "platform/dmsim/SqlFunctions.h"

namespace amb::dmsim {

namespace {

constexpr qint64 kMsecsPerDay = 86400000;

bool IsOracle(sqlite3_context* ctx) {
  return static_cast<FunctionContext*>(sqlite3_user_data(ctx))->DbEngine == Engine::Oracle;
}

void Fail(sqlite3_context* ctx, const QString& message) {
  sqlite3_result_error(ctx, message.toUtf8().constData(), -1);
}

// A date written the way the simulator keeps dates (a day alone is midnight).
std::optional<QDateTime> ReadDate(sqlite3_value* v) {
  if (sqlite3_value_type(v) != SQLITE_TEXT) return std::nullopt;
  const int n = sqlite3_value_bytes(v);
  const auto* s = sqlite3_value_text(v);
  if (n != 10 && n != 19) return std::nullopt;
  for (int i = 0; i < 10; ++i) {
    const bool dash = i == 4 || i == 7;
    if (dash ? s[i] != '-' : (s[i] < '0' || s[i] > '9')) return std::nullopt;
  }
  // As UTC: calendar arithmetic, without daylight-saving steps.
  int read = 0;
  const QDateTime date = dm::StoredWallClock(ArgText(v), &read);
  if (read != n) return std::nullopt;
  return date;
}

QString WriteDate(const QDateTime& date) {
  return date.toString(QLatin1String(kDateFormat));
}

// More days than lie between the first and the last date either engine has.
constexpr double kLongestShiftDays = 366.0 * 20000;

struct Number {
  bool Whole = true;
  qint64 I = 0;
  double R = 0;
  double AsReal() const { return Whole ? static_cast<double>(I) : R; }
};

// The number a value stands for: a number as it is, text converted as the engine converts it
// for arithmetic (a whole number beside a whole number on the server, any number on Oracle).
std::optional<Number> ReadNumber(sqlite3_context* ctx, sqlite3_value* v, bool wholeOnly) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
      return Number{true, sqlite3_value_int64(v), 0};
    case SQLITE_FLOAT:
      return Number{false, 0, sqlite3_value_double(v)};
    case SQLITE_TEXT: {
      const QString text = ArgText(v).trimmed();
      if (text.isEmpty() && !IsOracle(ctx)) return Number{true, 0, 0};  // the server reads '' as 0
      bool ok = false;
      const qint64 i = text.toLongLong(&ok);
      if (ok) return Number{true, i, 0};
      const double r = text.toDouble(&ok);
      if (ok && !(wholeOnly && !IsOracle(ctx))) return Number{false, 0, r};
      if (IsOracle(ctx))
        Fail(ctx, QStringLiteral("ORA-01722: invalid number"));
      else
        Fail(ctx, QStringLiteral("Conversion failed when converting the varchar value '%1' to data type %2.")
                      .arg(ArgText(v), wholeOnly ? QStringLiteral("int") : QStringLiteral("float")));
      return std::nullopt;
    }
    default:
      Fail(ctx, QStringLiteral("Operand type clash: the value is not a number."));
      return std::nullopt;
  }
}

bool IsWholeValue(sqlite3_value* v) {
  return sqlite3_value_type(v) == SQLITE_INTEGER;
}

// a + sign * b for two numbers.
void Combine(sqlite3_context* ctx, sqlite3_value* a, sqlite3_value* b, int sign) {
  const bool wholeOnly = IsWholeValue(a) || IsWholeValue(b);
  const auto x = ReadNumber(ctx, a, wholeOnly);
  if (!x) return;
  const auto y = ReadNumber(ctx, b, wholeOnly);
  if (!y) return;
  qint64 sum = 0;
  const bool overflow =
      sign > 0 ? __builtin_add_overflow(x->I, y->I, &sum) : __builtin_sub_overflow(x->I, y->I, &sum);
  if (x->Whole && y->Whole && !overflow) return sqlite3_result_int64(ctx, sum);
  // Past the whole numbers the server fails; Oracle's numbers go on, here as the nearest double.
  if (x->Whole && y->Whole && !IsOracle(ctx))
    return Fail(ctx, QStringLiteral("Arithmetic overflow error converting expression to data type bigint."));
  sqlite3_result_double(ctx, x->AsReal() + sign * y->AsReal());
}

void ShiftDate(sqlite3_context* ctx, const QDateTime& date, sqlite3_value* days, int sign) {
  const auto n = ReadNumber(ctx, days, false);
  if (!n) return;
  // Both engines' dates end with the year 9999; a shift past that range fails.
  const double shift = sign * n->AsReal();
  if (!(std::fabs(shift) <= kLongestShiftDays))
    return Fail(ctx, IsOracle(ctx)
                         ? QStringLiteral("ORA-01841: (full) year must be between -4713 and +9999, "
                                          "and not be 0")
                         : QStringLiteral("Adding a value to a 'datetime' column caused an overflow."));
  const auto msecs = static_cast<qint64>(std::llround(shift * kMsecsPerDay / 1000.0)) * 1000;
  ResultText(ctx, WriteDate(date.addMSecs(msecs)));
}

bool BothText(sqlite3_value* a, sqlite3_value* b) {
  return sqlite3_value_type(a) == SQLITE_TEXT && sqlite3_value_type(b) == SQLITE_TEXT;
}

void AddFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
    return sqlite3_result_null(ctx);
  const auto left = ReadDate(argv[0]);
  const auto right = ReadDate(argv[1]);
  if (left && right)
    return Fail(ctx, IsOracle(ctx)
                         ? QStringLiteral("ORA-00975: date + date not allowed")
                         : QStringLiteral("Operand data type datetime is invalid for add operator."));
  if (left) return ShiftDate(ctx, *left, argv[1], 1);
  if (right) return ShiftDate(ctx, *right, argv[0], 1);
  // The server joins two texts with '+'; Oracle adds the numbers they hold.
  if (!IsOracle(ctx) && BothText(argv[0], argv[1]))
    return ResultText(ctx, ArgText(argv[0]) + ArgText(argv[1]));
  Combine(ctx, argv[0], argv[1], 1);
}

void SubtractFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
    return sqlite3_result_null(ctx);
  const auto left = ReadDate(argv[0]);
  const auto right = ReadDate(argv[1]);
  if (left && right) {
    const double days = static_cast<double>(right->msecsTo(*left)) / kMsecsPerDay;
    if (IsOracle(ctx)) return sqlite3_result_double(ctx, days);
    // The server's difference of two dates is a date counted from its day zero.
    const QDateTime zero(QDate(1900, 1, 1), QTime(0, 0), Qt::UTC);
    return ResultText(ctx, WriteDate(zero.addMSecs(right->msecsTo(*left))));
  }
  if (left) return ShiftDate(ctx, *left, argv[1], -1);
  if (right)
    return Fail(ctx, IsOracle(ctx)
                         ? QStringLiteral("ORA-00932: inconsistent datatypes: expected NUMBER got DATE")
                         : QStringLiteral("Operand data type datetime is invalid for subtract operator."));
  if (!IsOracle(ctx) && BothText(argv[0], argv[1]))
    return Fail(ctx, QStringLiteral("Operand data type varchar is invalid for subtract operator."));
  Combine(ctx, argv[0], argv[1], -1);
}

// A number as Oracle writes it in text: no trailing zeros, no zero before the decimal point.
QString OracleNumberText(double r) {
  QString text = QString::number(r, 'f', 10);
  while (text.endsWith(u'0')) text.chop(1);
  if (text.endsWith(u'.')) text.chop(1);
  if (text.startsWith(QLatin1String("0."))) text.remove(0, 1);
  if (text.startsWith(QLatin1String("-0."))) text.remove(1, 1);
  return text;
}

// A value as Oracle's || sees it: NULL is empty, a date in the session's usual DD-MON-RR form.
QString OracleText(sqlite3_value* v) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
      return QString();
    case SQLITE_INTEGER:
      return QString::number(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
      return OracleNumberText(sqlite3_value_double(v));
    default:
      if (const auto date = ReadDate(v))
        return QLocale::c().toString(*date, QStringLiteral("dd-MMM-yy")).toUpper();
      return ArgText(v);
  }
}

// Oracle's a || b: NULL joins as empty text, and empty text is NULL.
void OracleConcatFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const QString joined = OracleText(argv[0]) + OracleText(argv[1]);
  if (joined.isEmpty()) return sqlite3_result_null(ctx);
  ResultText(ctx, joined);
}

// dmsim_divisor(x): x, or the engine's error when it is zero.
void DivisorFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const int type = sqlite3_value_type(argv[0]);
  const bool numeric = type == SQLITE_INTEGER || type == SQLITE_FLOAT ||
                       (type == SQLITE_TEXT && sqlite3_value_numeric_type(argv[0]) != SQLITE_TEXT);
  if (numeric && sqlite3_value_double(argv[0]) == 0.0)
    return Fail(ctx, IsOracle(ctx) ? QStringLiteral("ORA-01476: divisor is equal to zero")
                                   : QStringLiteral("Divide by zero error encountered."));
  sqlite3_result_value(ctx, argv[0]);
}

// A date as the server writes it in text by default: "Dec 12 2026  5:11PM".
QString ServerDateText(const QDateTime& date) {
  const QLocale c = QLocale::c();
  const QTime time = date.time();
  const int hour12 = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
  return QStringLiteral("%1 %2 %3 %4:%5%6")
      .arg(c.toString(date.date(), QStringLiteral("MMM")),
           QString::number(date.date().day()).rightJustified(2), QString::number(date.date().year()),
           QString::number(hour12).rightJustified(2), QString::number(time.minute()).rightJustified(2, u'0'),
           time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

// dmsim_convert_text(x, length, fixed): the server's CONVERT(VARCHAR(length), x), or CHAR(length)
// when fixed (blank-padded). Text longer than the length is cut; length -1 is MAX.
void ConvertTextFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  QString text;
  switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL:
      return sqlite3_result_null(ctx);
    case SQLITE_INTEGER:
      text = QString::number(sqlite3_value_int64(argv[0]));
      break;
    case SQLITE_FLOAT:
      text = QString::number(sqlite3_value_double(argv[0]), 'g', 6);
      break;
    default:
      if (const auto date = ReadDate(argv[0]))
        text = ServerDateText(*date);
      else
        text = ArgText(argv[0]);
  }
  const qint64 length = sqlite3_value_int64(argv[1]);
  if (length >= 0) {
    text.truncate(static_cast<int>(length));
    if (sqlite3_value_int(argv[2]) != 0) text = text.leftJustified(static_cast<int>(length), u' ');
  }
  ResultText(ctx, text);
}

// dmsim_to_number(x, whole): a text column compared with a number, converted as the engine
// converts it for the comparison: to a whole number beside a whole number on the server, to any
// number on Oracle. Text that is no such number fails the statement.
void ToNumberFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  const auto n = ReadNumber(ctx, argv[0], sqlite3_value_int(argv[1]) != 0);
  if (!n) return;
  if (n->Whole) return sqlite3_result_int64(ctx, n->I);
  sqlite3_result_double(ctx, n->R);
}

// Oracle's TRUNC(x) with one argument: a date is cut to its day (midnight), a number to its whole
// part toward zero.
void TruncFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  if (const auto date = ReadDate(argv[0]))
    return ResultText(ctx, date->date().toString(QStringLiteral("yyyy-MM-dd 00:00:00")));
  const auto n = ReadNumber(ctx, argv[0], false);
  if (!n) return;
  if (n->Whole) return sqlite3_result_int64(ctx, n->I);
  const double whole = std::trunc(n->R);
  if (std::fabs(whole) < 9.0e18) return sqlite3_result_int64(ctx, static_cast<qint64>(whole));
  sqlite3_result_double(ctx, whole);
}

}  // namespace

bool RegisterArithmeticFunctions(sqlite3* db, FunctionContext* context) {
  const int pure = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
  bool ok = true;
  auto fn = [&](const char* name, int args, void (*f)(sqlite3_context*, int, sqlite3_value**)) {
    ok = ok && sqlite3_create_function(db, name, args, pure, context, f, nullptr, nullptr) == SQLITE_OK;
  };
  fn("dmsim_add", 2, AddFunction);
  fn("dmsim_sub", 2, SubtractFunction);
  fn("dmsim_concat", 2, OracleConcatFunction);
  fn("dmsim_divisor", 1, DivisorFunction);
  fn("dmsim_convert_text", 3, ConvertTextFunction);
  fn("dmsim_to_number", 2, ToNumberFunction);
  fn("trunc", 1, TruncFunction);
  return ok;
}

}  // namespace amb::dmsim
