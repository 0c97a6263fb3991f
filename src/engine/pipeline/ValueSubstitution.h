#pragma once
// Puts one document's values into the text of a rule's criteria: every qualifier between two "%"
// becomes the value the document's profile row, or a row it points to, holds for it.
#include <QString>

namespace amb {

struct SharedState;

// InText with its qualifiers replaced; RuleIndex names the rule in the rows it adds to
// RetroactiveQualifiers. Reads and fills QualifierCache and the foreign-column cache.
QString GetSQLValues(SharedState& state, const QString& InText, int Docnumber, int RuleIndex);

// The rule syntax a value would bring into criteria (" AND ", " OR " or an operator); empty when
// it brings none.
QString SyntaxInValue(const QString& value);

}  // namespace amb
