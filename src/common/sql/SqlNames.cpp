#include "common/sql/SqlNames.h"

#include <QRegularExpression>
#include <algorithm>

#include "common/sql/SqlLiterals.h"

namespace amb {

namespace {

bool IsAsciiDigit(QChar c) {
  return c >= u'0' && c <= u'9';
}

bool IsNameStart(QChar c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
}

// The text checked: a pattern's end anchor lets one line break stand at the very end.
QStringView Checked(const QString& text) {
  return text.endsWith(u'\n') ? QStringView(text).chopped(1) : QStringView(text);
}

}  // namespace

// Checked character by character: these run for every token of every document.
bool IsPlainName(const QString& name) {
  const QStringView text = Checked(name);
  return !text.isEmpty() && IsNameStart(text.front()) &&
         std::all_of(text.begin() + 1, text.end(), [](QChar c) { return IsNameStart(c) || IsAsciiDigit(c); });
}

bool IsWholeNumber(const QString& text) {
  constexpr int kLongestKey = 18;
  QStringView digits = Checked(text);
  if (digits.startsWith(u'-')) digits = digits.mid(1);
  return !digits.isEmpty() && digits.size() <= kLongestKey &&
         std::all_of(digits.begin(), digits.end(), IsAsciiDigit);
}

QString ValueForStatement(const QString& value) {
  static const QRegularExpression number(QStringLiteral("^-?[0-9]{1,18}(\\.[0-9]{1,18})?$"));
  if (number.match(value).hasMatch()) return value;
  return u'\'' + FixSQLText(value) + u'\'';
}

}  // namespace amb
