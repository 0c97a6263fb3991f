#pragma once
// A rule's folder template made ready for the document in hand: custom link blocks replaced by
// their search results, separators and blanks tidied, the text cut into one item per folder level.
#include <QString>
#include <QStringList>

namespace amb {

struct SharedState;
struct DocumentRun;

// Fills doc.TemplateItems from the rule's trimmed template; false (after the error line) when no
// item is left, which ends the document.
bool PrepareTemplate(SharedState& state, DocumentRun& doc, const QString& ruleTemplate);

// The template with every custom link block "%<" ... ">%" replaced by its search's first value.
QString ResolveCustomLinks(SharedState& state, DocumentRun& doc, QString folderTemplate);

// Trimmed, single blanks, no empty level between two separators, no trailing separator.
QString TidyTemplate(QString folderTemplate);

// The items of a tidied template, in order.
QStringList SplitTemplate(const QString& folderTemplate);

}  // namespace amb
