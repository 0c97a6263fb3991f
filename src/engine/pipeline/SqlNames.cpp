/*
 * Tests text bound for a statement: whether it is a plain identifier, or a whole number of at most
 * 18 digits with an optional minus.
 */
#include "engine/pipeline/SqlNames.h"

#include <QRegularExpression>

#include "common/sql/SqlLiterals.h"

namespace amb {

bool IsPlainName(const QString& name) {
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
  return plain.match(name).hasMatch();
}

bool IsWholeNumber(const QString& text) {
  static const QRegularExpression whole(QStringLiteral("^-?[0-9]{1,18}$"));
  return whole.match(text).hasMatch();
}

// Example: "12.50" goes in bare, while "12." or "1e5" fails the pattern and goes in quoted after
// FixSQLText.
QString ValueForStatement(const QString& value) {
  static const QRegularExpression number(QStringLiteral("^-?[0-9]{1,18}(\\.[0-9]{1,18})?$"));
  if (number.match(value).hasMatch()) return value;
  return u'\'' + FixSQLText(value) + u'\'';
}

}  // namespace amb
