#pragma once
// Dates as a library's database stores them ("yyyy-MM-dd HH:mm:ss", or the day alone), read at
// fixed places without a format to interpret: filing reads two of them for every item it files, and
// the engines read one for every date literal.
#include <QDateTime>
#include <QStringView>
#include <algorithm>
#include <initializer_list>
#include <utility>

namespace amb::dm {

namespace stored_dates_detail {

// The whole number written in `count` ASCII digits at `from`; -1 when one of them is not a digit.
inline int FixedDigits(QStringView text, int from, int count) {
  int value = 0;
  for (int i = from; i < from + count; ++i) {
    const char16_t c = text[i].unicode();
    if (c < u'0' || c > u'9') return -1;
    value = value * 10 + (c - u'0');
  }
  return value;
}

inline bool SeparatorsAt(QStringView text, std::initializer_list<std::pair<int, char16_t>> separators) {
  return std::all_of(separators.begin(), separators.end(),
                     [&](const auto& s) { return text[s.first].unicode() == s.second; });
}

}  // namespace stored_dates_detail

// The moment a stored date text starts with: "yyyy-MM-dd HH:mm:ss", or "yyyy-MM-dd" at midnight
// when no time that can be read follows the day; whatever comes after (a fraction of a second) is
// left. A wall clock without a zone (as UTC): a moment in a daylight-saving gap of the machine's
// zone stays valid and gives back its own fields. Invalid when the text starts with no day.
// `length`, when given, is told how much was read: 19, 10, or 0.
inline QDateTime StoredWallClock(QStringView text, int* length = nullptr) {
  using namespace stored_dates_detail;
  constexpr int kDayLength = 10;
  constexpr int kMomentLength = 19;
  if (length) *length = 0;
  if (text.size() < kDayLength || !SeparatorsAt(text, {{4, u'-'}, {7, u'-'}})) return {};
  const int year = FixedDigits(text, 0, 4);
  const int month = FixedDigits(text, 5, 2);
  const int dayOfMonth = FixedDigits(text, 8, 2);
  // Qt counts years before the first too: a year that is no number must not read as one of those.
  if (year < 0 || month < 0 || dayOfMonth < 0) return {};
  const QDate day(year, month, dayOfMonth);
  if (!day.isValid()) return {};
  if (text.size() >= kMomentLength && SeparatorsAt(text, {{10, u' '}, {13, u':'}, {16, u':'}})) {
    const QTime time(FixedDigits(text, 11, 2), FixedDigits(text, 14, 2), FixedDigits(text, 17, 2));
    if (time.isValid()) {
      if (length) *length = kMomentLength;
      return QDateTime(day, time, Qt::UTC);
    }
  }
  if (length) *length = kDayLength;
  return QDateTime(day, QTime(0, 0), Qt::UTC);
}

}  // namespace amb::dm
