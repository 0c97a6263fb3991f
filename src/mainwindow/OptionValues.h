#pragma once
// How the main window reads back what a user typed into its count and time-of-day boxes. Pure text
// functions, so the pause logic can read a pause time exactly as the box shows it.
#include <QString>

#include "engine/runloop/PauseTimeText.h"  // NormalisePauseTime, shared with the pause check

namespace amb {

// The leading number of the text, made positive and rounded to a whole number ("#0"); 0 when the
// text does not begin with a number. A count too large for the box (maxDigits > 0: that many
// digits; otherwise the largest whole number the run options work with) becomes the largest one
// it can hold, so an overflowing entry such as 1E400 still leaves a usable count.
QString NormaliseCount(const QString& text, int maxDigits = 0);

}  // namespace amb
