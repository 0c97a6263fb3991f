#include "engine/runloop/PauseTimeText.h"

#include <QRegularExpression>

#include "common/TextSemantics.h"

namespace amb {

namespace {

constexpr int kTimeWidth = 5;

bool IsDigitsOnly(const QString& text) {
  for (const QChar c : text)
    if (c < u'0' || c > u'9') return false;
  return !text.isEmpty();
}

// A text that reads wholly as a number: blanks around it, an optional sign, digits with at most
// one decimal point. Texts that are not numbers are kept as typed when formatted.
bool IsNumericText(const QString& text) {
  const QString t = text.trimmed();
  int i = 0;
  if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) ++i;
  bool digit = false;
  bool point = false;
  for (; i < t.size(); ++i) {
    if (t[i] >= u'0' && t[i] <= u'9') {
      digit = true;
    } else if (t[i] == u'.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digit;
}

QString HoursPart(const QString& twoChars) {
  return IsNumericText(twoChars) ? FormatWhole(Val(twoChars)) : twoChars;
}

QString MinutesPart(const QString& twoChars) {
  return IsNumericText(twoChars) ? FormatTwoDigits(Val(twoChars)) : twoChars;
}

// "H:MM" or "HH:MM" within a day, written back with two-digit hours; anything else unchanged.
QString AsTimeOfDay(const QString& built) {
  static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2}):(\\d{2})$"));
  const QRegularExpressionMatch m = pattern.match(built);
  if (!m.hasMatch()) return built;
  const int hours = m.captured(1).toInt();
  const int minutes = m.captured(2).toInt();
  if (hours > 23 || minutes > 59) return built;
  return QString::number(hours).rightJustified(2, u'0') + u':' + QString::number(minutes).rightJustified(2, u'0');
}

}  // namespace

QString NormalisePauseTime(const QString& text) {
  QString t = text;
  // Digits alone are hours and minutes without their colon: 930 is 9:30, as the pause check reads it.
  if (IsDigitsOnly(t) && (t.size() == 3 || t.size() == 4)) t.insert(t.size() - 2, u':');

  if (t.size() > kTimeWidth) t.truncate(kTimeWidth);
  while (t.size() < kTimeWidth) t.prepend(u'0');
  const QString built = HoursPart(t.left(2)) + u':' + MinutesPart(t.right(2));
  return AsTimeOfDay(built);
}

bool IsPauseTimeOfDay(const QString& normalised) {
  static const QRegularExpression pattern(QStringLiteral("^([01]\\d|2[0-3]):[0-5]\\d$"));
  return pattern.match(normalised).hasMatch();
}

}  // namespace amb
