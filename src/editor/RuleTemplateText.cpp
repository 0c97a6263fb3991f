/*
 * Converts a folder template between its stored text and the editor's list of levels, pairing the
 * n-th level text with the n-th backslash-separated parse count.
 */
#include "editor/RuleTemplateText.h"

#include <QStringList>

#include "common/TextSemantics.h"
#include "common/rules/RuleRecord.h"

namespace amb {

namespace {

// The separator without blanks: splitting on it and trimming each piece reads the levels whether
// or not blanks surround it.
const QString kBareSeparator = QStringLiteral("%\\%");

// Cuts the text before the first `separator` off `rest`; the whole of `rest` when it has none.
QString TakeUpTo(QString& rest, const QString& separator) {
  const int at = rest.indexOf(separator);
  if (at < 0) {
    const QString all = rest;
    rest.clear();
    return all;
  }
  const QString head = rest.left(at);
  rest = rest.mid(at + separator.size());
  return head;
}

}  // namespace

std::vector<TemplateLevel> TemplateFromStored(const QString& storedTemplate, const QString& parseCounts) {
  std::vector<TemplateLevel> levels;
  QString rest = Trim(storedTemplate);
  QString tags = Trim(parseCounts);
  while (!rest.isEmpty()) {
    const QString text = Trim(TakeUpTo(rest, kBareSeparator));
    rest = Trim(rest);
    // A count is taken for every piece, so an empty level uses up its slot: "A %\% %\% B" with
    // counts "1\2\3" gives A with 1 and B with 3. Once the counts run out, later levels get an
    // empty one.
    const QString tag = TakeUpTo(tags, QStringLiteral("\\"));
    if (!text.isEmpty()) levels.push_back({text, tag});
  }
  return levels;
}

StoredTemplate TemplateToStored(const std::vector<TemplateLevel>& levels) {
  QStringList texts;
  QStringList tags;
  for (const TemplateLevel& level : levels) {
    const QString text = Trim(level.Text);
    // A blank level is dropped together with its count.
    if (text.isEmpty()) continue;
    texts << text;
    tags << level.Tag;
  }
  StoredTemplate stored;
  stored.Template = Trim(texts.join(kTemplateLevelSeparator));
  stored.ParseCounts = Trim(tags.join(u'\\'));
  return stored;
}

}  // namespace amb
