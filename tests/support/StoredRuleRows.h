#pragma once
// A rule as the editor stores it: the rows of its criteria and of its folder template.
#include <QString>
#include <QStringList>

namespace amb::test {

// The statements that store rule `name` at `position`: criteria on the document type of its name,
// and a template of its name, a folder level and the author.
inline QStringList StoredRuleRows(const QString& name, int position) {
  const QString insert = QStringLiteral(
      "INSERT INTO DOCSADM.TREL_SETTINGS (MASTER_KEY, SECTION_KEY, SUB_KEY, CHAR_VAL, INT_VAL, KEY_TYPE) "
      "VALUES ('AMBRELLIS', '%1', '%2', '%3', %4, 1)");
  return {insert.arg(QStringLiteral("RULE_VALUES"), name, QStringLiteral("%DOCUMENTTYPE.TYPE_ID% = ") + name,
                     QString::number(position)),
          insert.arg(QStringLiteral("RULE_TEMPLATE"), name, name + QStringLiteral(" %\\% %AUTHOR.USER_ID%"),
                     QString::number(position))};
}

}  // namespace amb::test
