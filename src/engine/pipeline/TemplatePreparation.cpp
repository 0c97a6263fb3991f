/*
 * Turns a rule's folder template into one item per folder level. Custom links are resolved first
 * and blanks are squeezed. Empty levels between separators and trailing separators are dropped.
 * The text is then split at "%\%" or "%/%". PrepareTemplate logs the template, stores the items in
 * the document and marks its template columns unread. The last split is cached for each thread.
 */
#include "engine/pipeline/TemplatePreparation.h"

#include <QStringBuilder>

#include "common/Log.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "engine/pipeline/DocumentRun.h"

namespace amb {

namespace {

const QString kLevel = QStringLiteral("%\\%");
const QString kOtherLevel = QStringLiteral("%/%");

// Removes the first three characters of every `pair` until none is left.
void DropEmptyLevels(QString& text, const QString& pair) {
  // Removing the first separator of the pair keeps the second, so a run of empty levels shrinks to
  // a single separator.
  for (int at = text.indexOf(pair); at >= 0; at = text.indexOf(pair)) text.remove(at, 3);
}

}  // namespace

QString TidyTemplate(QString folderTemplate) {
  folderTemplate = Trim(folderTemplate);
  while (folderTemplate.contains(QLatin1String("  ")))
    folderTemplate.replace(QLatin1String("  "), QLatin1String(" "));
  DropEmptyLevels(folderTemplate, kOtherLevel + u' ' + kOtherLevel);
  DropEmptyLevels(folderTemplate, kLevel + u' ' + kLevel);
  // Repeats while a separator is still at the end, so "A %\% B %/% %\%" ends as "A %\% B".
  while (folderTemplate.endsWith(kLevel) || folderTemplate.endsWith(kOtherLevel))
    folderTemplate = Trim(folderTemplate.left(folderTemplate.size() - 3));
  return folderTemplate;
}

QStringList SplitTemplate(const QString& folderTemplate) {
  QStringList items;
  QString remaining = folderTemplate;
  while (!remaining.isEmpty()) {
    const int a = remaining.indexOf(kLevel) + 1;  // positions from 1, 0 when absent
    const int b = remaining.indexOf(kOtherLevel) + 1;
    QString item;
    // A separator at the very first character counts as absent here, so the whole rest, separator
    // included, becomes one item.
    if (a <= 1 && b <= 1 && !Trim(remaining).isEmpty()) {
      item = Trim(remaining);
      remaining.clear();
    } else if (a > 1 || b > 1) {
      // A "%\%" past the first character wins over "%/%" even when "%/%" comes first: "A %/% B %\%
      // C" gives item "A %/% B", then "C".
      const int at = a > 1 ? a : b;
      item = Trim(remaining.left(at - 1));
      remaining = Trim(remaining.mid(at - 1 + 3));
    } else {
      remaining.clear();
    }
    const QString trimmed = Trim(item);
    // A leftover that is only a separator, or the first two characters of "%\%", is not kept as a
    // level.
    if (!trimmed.isEmpty() && trimmed != kOtherLevel && trimmed != QLatin1String("%\\")) items << item;
  }
  return items;
}

namespace {

// The items of a template whose custom links are resolved. A rule's template gives the same items
// for every document it files, so the last one's items are kept for the next.
QStringList TemplateItemsOf(const QString& linked) {
  static thread_local QString lastTemplate;
  static thread_local QStringList lastItems;
  // isSharedWith is a cheap test for the same string data; the text comparison catches equal
  // copies.
  if (!linked.isSharedWith(lastTemplate) && linked != lastTemplate) {
    lastItems = SplitTemplate(TidyTemplate(linked));
    lastTemplate = linked;
  }
  return lastItems;
}

}  // namespace

bool PrepareTemplate(SharedState& state, DocumentRun& doc, const QString& ruleTemplate) {
  const QString name = state.Rules.RulesArray[static_cast<size_t>(doc.Rule)][RuleName];
  ShowStatus(state, u"Parsing Folder Template for document #" % QString::number(doc.Docnumber) %
                        u" for rule \"" % name % u"\" (" % QString::number(doc.Rule) % u')');
  WriteLog(state, DashLine());
  LogWithDash(state, ruleTemplate);

  // The cache key is the resolved text, so documents whose links resolve alike reuse one split.
  doc.TemplateItems = TemplateItemsOf(ResolveCustomLinks(state, doc, ruleTemplate));
  doc.TemplateColumnsRead = false;
  if (doc.TemplateItems.isEmpty()) {
    WriteLog(state, QStringLiteral("Error: Unable to parse the Folder Template for document #") +
                        QString::number(doc.Docnumber));
    return false;
  }
  doc.ParentFolderNumber = doc.Parent;
  // When there is a parent folder, each nonzero workspace level moves one level deeper; a level of
  // 0 stays 0.
  if (doc.Parent != 0) {
    if (doc.AuthorWSLevel != 0) ++doc.AuthorWSLevel;
    if (doc.TypistWSLevel != 0) ++doc.TypistWSLevel;
  }
  return true;
}

}  // namespace amb
