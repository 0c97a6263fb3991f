#pragma once
// How a time of day typed into a pause box is read. The window's boxes and the pause check share it,
// so the pause holds exactly the times the boxes show.
#include <QString>

namespace amb {

// A time of day as "HH:MM" (24-hour clock). Three or four digits alone read as HMM / HHMM
// ("930" is 09:30). Anything else: cut to five characters, zero-filled in front to five, then the
// first two characters as a number, ":", the last two as two digits; that reads as HH:MM when it
// is a time of day and otherwise stays as built ("25:00", "0a:3b").
QString NormalisePauseTime(const QString& text);
// Whether a normalised text is a time of day ("HH:MM", 00:00 to 23:59).
bool IsPauseTimeOfDay(const QString& normalised);

}  // namespace amb
