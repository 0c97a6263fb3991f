#include "common/TextSemantics.h"

#include <QTextBoundaryFinder>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "platform/dm/EngineText.h"

namespace amb {

namespace {
// Whole numbers below this are held exactly by a double.
constexpr double kExactWhole = 9007199254740992.0;  // 2^53

bool IsDigit(QChar c) {
  return c >= u'0' && c <= u'9';
}

// The value of a whole number of up to 15 digits from `i` on (blanks between them skipped), which a
// double holds exactly, read without building its text; nothing when the text holds anything more.
std::optional<double> PlainWholeNumber(const QString& text, int i, bool negative) {
  constexpr int kExactDigits = 15;
  const int n = static_cast<int>(text.size());
  qint64 value = 0;
  int digits = 0;
  for (; i < n; ++i) {
    const QChar c = text[i];
    if (c == u' ' || c == u'\t') continue;
    if (!IsDigit(c)) break;
    if (++digits > kExactDigits) return std::nullopt;
    value = value * 10 + (c.unicode() - u'0');
  }
  if (digits == 0) return std::nullopt;
  if (i < n && QStringView(u".eEdD").contains(text[i])) return std::nullopt;
  return negative ? -double(value) : double(value);
}
}  // namespace

double Val(const QString& text) {
  QString number;
  int i = 0;
  const int n = text.size();
  auto skipBlanks = [&] {
    while (i < n && (text[i] == u' ' || text[i] == u'\t')) ++i;
  };
  skipBlanks();
  const bool negative = i < n && text[i] == u'-';
  if (const auto whole = PlainWholeNumber(text, i < n && (negative || text[i] == u'+') ? i + 1 : i, negative))
    return *whole;
  if (i < n && (text[i] == u'-' || text[i] == u'+')) number += text[i++];
  bool sawDigit = false;
  bool sawPoint = false;
  for (; i < n; ++i) {
    const QChar c = text[i];
    if (c == u' ' || c == u'\t') continue;
    if (IsDigit(c)) {
      number += c;
      sawDigit = true;
    } else if (c == u'.' && !sawPoint) {
      number += c;
      sawPoint = true;
    } else {
      break;
    }
  }
  if (!sawDigit) return 0;
  // An exponent counts only when digits follow it.
  if (i < n && (text[i] == u'e' || text[i] == u'E' || text[i] == u'd' || text[i] == u'D')) {
    int j = i + 1;
    QString exponent = QStringLiteral("e");
    if (j < n && (text[j] == u'-' || text[j] == u'+')) exponent += text[j++];
    int digits = 0;
    while (j < n && IsDigit(text[j])) {
      exponent += text[j++];
      ++digits;
    }
    if (digits > 0) number += exponent;
  }
  bool ok = false;
  const double value = number.toDouble(&ok);
  if (ok) return value;
  // toDouble refuses values out of range; keep their sign as infinity.
  if (number.contains(u'e')) {
    const bool negativeExponent = number.contains(QStringLiteral("e-"));
    if (negativeExponent) return 0;
    return number.startsWith(u'-') ? -std::numeric_limits<double>::infinity()
                                   : std::numeric_limits<double>::infinity();
  }
  return 0;
}

double LeadingDecimal(const QString& text) {
  qsizetype i = 0;
  const qsizetype n = text.size();
  while (i < n && (text[i] == u' ' || text[i] == u'\t')) ++i;
  const qsizetype start = i;
  if (i < n && (text[i] == u'-' || text[i] == u'+')) ++i;
  bool sawDigit = false;
  bool sawPoint = false;
  for (; i < n; ++i) {
    if (IsDigit(text[i])) {
      sawDigit = true;
    } else if (text[i] == u'.' && !sawPoint) {
      sawPoint = true;
    } else {
      break;
    }
  }
  if (!sawDigit) return 0;
  const QStringView number = QStringView(text).mid(start, i - start);
  const bool signed_ = !IsDigit(number.front());
  // Up to fifteen digits without a point are a whole number a double holds exactly: read at once.
  if (!sawPoint && number.size() - (signed_ ? 1 : 0) <= 15) {
    qint64 whole = 0;
    for (const QChar c : number.mid(signed_ ? 1 : 0)) whole = whole * 10 + (c.unicode() - u'0');
    return number.front() == u'-' ? -double(whole) : double(whole);
  }
  return number.toDouble();
}

QString FormatWhole(double value) {
  if (std::isnan(value)) return QStringLiteral("0");
  if (std::isinf(value)) return value < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
  const double rounded = std::round(value);  // halves away from zero
  if (rounded == 0) return QStringLiteral("0");
  // A whole number a double holds exactly has the digits of the integer it is, written without
  // the double's formatting.
  if (std::abs(rounded) < kExactWhole) return QString::number(static_cast<qint64>(rounded));
  return QString::number(rounded, 'f', 0);
}

QString FormatUpToTwoDecimals(double value) {
  if (!std::isfinite(value)) return FormatWhole(value);
  QString text = QString::number(std::round(value * 100.0) / 100.0, 'f', 2);
  if (text.endsWith(u'0')) text.chop(1);
  const bool negative = text.startsWith(u'-');
  QString digits = negative ? text.mid(1) : text;
  if (digits.startsWith(QStringLiteral("0."))) digits.remove(0, 1);
  if (digits == QStringLiteral(".0")) return QStringLiteral(".0");
  return negative ? QStringLiteral("-") + digits : digits;
}

QString FormatTwoDigits(double value) {
  const QString whole = FormatWhole(value);
  if (whole.startsWith(u'-')) return whole.size() < 3 ? QStringLiteral("-0") + whole.mid(1) : whole;
  return whole.size() < 2 ? QStringLiteral("0") + whole : whole;
}

double RoundHalfEven(double value) {
  if (!std::isfinite(value)) return value;
  return std::nearbyint(value);  // the default rounding mode rounds halves to even
}

int ClampToInt(double value) {
  if (std::isnan(value)) return 0;
  const double rounded = std::round(value);
  if (rounded >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (rounded <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(rounded);
}

int ValAsInt(const QString& text) {
  return ClampToInt(RoundHalfEven(Val(text)));
}

QDateTime WallClockFromText(const QString& text, const QString& format) {
  return QDateTime::fromString(text + QStringLiteral(" UTC"), format + QStringLiteral(" t"));
}

QDateTime WallClockFromIsoText(const QString& text) {
  // "yyyy-MM-dd" alone takes no zone designator.
  constexpr int kDayLength = 10;
  if (text.size() <= kDayLength) return QDate::fromString(text, Qt::ISODate).startOfDay(Qt::UTC);
  const QDateTime moment = QDateTime::fromString(text + u'Z', Qt::ISODate);
  return moment.isValid() ? moment : QDateTime::fromString(text, Qt::ISODate);
}

QString Trim(const QString& text) {
  int begin = 0;
  int end = text.size();
  while (begin < end && text[begin] == u' ') ++begin;
  while (end > begin && text[end - 1] == u' ') --end;
  // Most texts have no blank to cut: they are the text itself, without a look at its range.
  if (begin == 0 && end == text.size() && end > 0) return text;
  return text.mid(begin, end - begin);
}

QString LeftCharacters(const QString& text, int count) {
  return dm::LeftInColumn(text, count, dm::ColumnUnits::Characters);
}

QString RightCharacters(const QString& text, int count) {
  qsizetype start = text.size();
  for (int taken = 0; start > 0 && taken < count; ++taken) {
    const bool pair = start >= 2 && text[start - 1].isLowSurrogate() && text[start - 2].isHighSurrogate();
    start -= pair ? 2 : 1;
  }
  if (start == 0) return text;
  QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
  characters.setPosition(start);
  if (!characters.isAtBoundary()) {
    const qsizetype next = characters.toNextBoundary();
    start = next < 0 ? text.size() : next;
  }
  return text.mid(start);
}

const QString& DashLine() {
  static const QString line(70, u'-');
  return line;
}
const QString& EqualsLine() {
  static const QString line(70, u'=');
  return line;
}

}  // namespace amb
