#pragma once
// Texts shown as they were typed: the program writes no markup into its labels, boxes and tips, so a
// name from a library or a user that reads like markup ("<b>", "&lt;") is shown letter for letter,
// never as bold, a line break or an entity.
#include <QString>

class QObject;

namespace amb {

// From now on, for as long as `owner` lives, every label of every window, whoever makes it, shows
// its text as plain text.
void ShowLabelsAsTyped(QObject& owner);

// `text` as a tip shows it letter for letter: a text that reads like markup is escaped.
QString TipAsTyped(const QString& text);

}  // namespace amb
