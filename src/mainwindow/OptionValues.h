#pragma once
// How the main window reads back what a user typed into its count and time-of-day boxes. Pure text
// functions, so the pause logic can read a pause time exactly as the box shows it.
#include <QString>

namespace amb {

// The leading number of the text, made positive and rounded to a whole number ("#0"); 0 when the
// text does not begin with a number. A count too large for the box (maxDigits > 0: that many
// digits; otherwise the largest whole number the run options work with) becomes the largest one
// it can hold, so an overflowing entry such as 1E400 still leaves a usable count.
QString NormaliseCount(const QString& text, int maxDigits = 0);

// The largest count NormaliseCount gives for a box of maxDigits digits (0: no digit limit).
long long LargestCount(int maxDigits);

// A time of day as "HH:MM" (24-hour clock). Three or four digits alone read as HMM / HHMM
// ("930" is 09:30). Anything else: cut to five characters, zero-filled in front to five, then the
// first two characters as a number, ":", the last two as two digits; that reads as HH:MM when it
// is a time of day and otherwise stays as built ("25:00", "0a:3b").
QString NormalisePauseTime(const QString& text);

}  // namespace amb
