#pragma once
// A rule's folder template in two forms: the stored text (levels joined by " %\% ", parse counts
// joined by "\") and the chain of levels the editor shows, each level with its parse count.
#include <QString>
#include <vector>

namespace amb {

struct TemplateLevel {
  QString Text;
  QString Tag;  // the level's parse count as text

  bool operator==(const TemplateLevel&) const = default;
};

// The levels of a stored template. Blanks around the separators are optional; a level whose text
// is empty is left out but uses up its parse count.
std::vector<TemplateLevel> TemplateFromStored(const QString& storedTemplate, const QString& parseCounts);

struct StoredTemplate {
  QString Template;
  QString ParseCounts;
};

// The stored form of the levels. Every kept level takes one parse-count slot, also when its count
// is empty, so that the counts stay with their levels when the rule is read back.
StoredTemplate TemplateToStored(const std::vector<TemplateLevel>& levels);

}  // namespace amb
