#pragma once
// The number and text conventions the whole system relies on: stored numbers are text, flags are
// "-1"/"0", counts are read leniently from whatever a user typed.
#include <QDateTime>
#include <QString>

namespace amb {

// The number a text begins with: blanks skipped, an optional sign, digits with at most one decimal
// point and an optional exponent. A text that does not begin with a number gives 0.
double Val(const QString& text);
// The decimal number a text begins with, read strictly: leading blanks skipped, an optional sign
// and digits with at most one decimal point, with no blanks inside and no exponent ("2 55" gives 2,
// "1e2" gives 1). A text that does not begin with a number gives 0.
double LeadingDecimal(const QString& text);

// Whole number, halves away from zero ("#0").
QString FormatWhole(double value);
// At least one and at most two decimals, no leading zero before the point ("#.0#").
QString FormatUpToTwoDecimals(double value);
// Two digits at least, zero-filled ("00").
QString FormatTwoDigits(double value);

// Halves to the even neighbour, as a stored check-box value is rounded.
double RoundHalfEven(double value);
// Rounds to the nearest int, clamped into int's range (NaN gives 0).
int ClampToInt(double value);
// The number a text begins with (Val) as an int, the way a stored number is read into one: halves
// to the even neighbour, clamped into int's range.
int ValAsInt(const QString& text);

// Removes leading and trailing blanks (spaces only, like the stored texts expect).
QString Trim(const QString& text);
// The first `count` characters of a text, a character written as a surrogate pair counting as one:
// a cut never leaves half of one behind, nor a character without the marks that combine with it.
QString LeftCharacters(const QString& text, int count);
// The last `count` characters of a text, counted the same way: the cut never begins with half of
// a pair, nor with marks whose character it left behind.
QString RightCharacters(const QString& text, int count);

// Flags stored as text.
inline QString FlagText(bool on) {
  return on ? QStringLiteral("-1") : QStringLiteral("0");
}
inline bool FlagValue(const QString& text) {
  return Val(text) != 0;
}

// A database or settings date text (a wall clock, no zone) read in `format` as UTC: a moment in a
// daylight-saving gap of the machine's zone stays valid, and formatting it gives back the same fields.
QDateTime WallClockFromText(const QString& text, const QString& format);
// The same for an ISO 8601 text (milliseconds read too); one that carries its own offset keeps it.
QDateTime WallClockFromIsoText(const QString& text);

// Twips are 1/1440 inch; at 96 dpi 15 twips make one pixel.
constexpr int kTwipsPerPixel = 15;
constexpr int TwipsToPixels(int twips) {
  return twips / kTwipsPerPixel;
}
constexpr int PixelsToTwips(int pixels) {
  return pixels * kTwipsPerPixel;
}

// A name between double quotes, as the log and the boxes show folder, item and rule names.
inline QString InQuotes(const QString& name) {
  return u'"' + name + u'"';
}

// Seventy dashes close an item or a step; seventy equal signs close a milestone. Each is one text
// for the whole run, which the log knows again without reading it.
const QString& DashLine();
const QString& EqualsLine();

}  // namespace amb
