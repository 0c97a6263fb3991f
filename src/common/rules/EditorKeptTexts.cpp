// The texts of rules rows that the rules editor would store otherwise than they stand.
#include "common/rules/EditorKeptTexts.h"

#include "common/library/SettingsTable.h"
#include "common/rules/RuleRecord.h"

namespace amb {

namespace {

// The editor stores a text on one line, and its text boxes give back the separators of their own
// paragraphs and lines as line breaks, a no-break space as a blank.
QString CodeOf(QChar c) {
  return QStringLiteral("U+") + QString::number(c.unicode(), 16).rightJustified(4, u'0').toUpper();
}

QString CharacterNotKept(const QString& text) {
  for (const QChar c : text) {
    switch (c.unicode()) {
      case 0x000A:
      case 0x000D:
      case 0x2028:
      case 0x2029:
        return QStringLiteral("a line break (%1)").arg(CodeOf(c));
      case 0x00A0:
        return QStringLiteral("a no-break space (U+00A0)");
      case 0xFDD0:
      case 0xFDD1:
        return QStringLiteral("a non-character (%1)").arg(CodeOf(c));
      default:
        break;
    }
  }
  return {};
}

bool EditorWritesText(const QString& section) {
  if (section.compare(kSettingsSection, Qt::CaseInsensitive) == 0) return true;
  const RuleFieldSpec* spec = FindRuleField(section.toUpper());
  return spec && spec->Kind == RuleFieldKind::Text;
}

}  // namespace

QString TextTheEditorWouldChange(const SettingsRowValues& row) {
  if (!EditorWritesText(row[ExchangeColumn::SectionKey].value_or(QString()))) return {};
  for (const ExchangeColumn column : {ExchangeColumn::SubKey, ExchangeColumn::CharVal}) {
    if (const QString found = CharacterNotKept(row[column].value_or(QString())); !found.isEmpty())
      return QStringLiteral("its %1 holds %2").arg(ExchangeColumnName(column), found);
  }
  return {};
}

}  // namespace amb
