#include "common/sql/SqlLiterals.h"

#include "common/TextSemantics.h"

namespace amb {

QString FixSQLText(const QString& text) {
  QString value = Trim(text);
  if (value.isEmpty()) return QString();
  value.replace(u'\'', QStringLiteral("''"));
  value = Trim(value);
  if (value.isEmpty()) return QString();
  value.replace(u'\r', u' ');
  value.replace(u'\n', u' ');
  return Trim(value);
}

QString EscapeLikeText(const QString& text) {
  if (text.isEmpty()) return text;
  QString escaped = text;
  escaped.replace(u'[', QStringLiteral("[[]"));
  return escaped;
}

}  // namespace amb
