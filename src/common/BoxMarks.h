#pragma once
// A stored text as an edit box shows it: every character a box would not show as it stands, or
// would give back as another (a line break, a no-break space, a line separator, a control or format
// character), is shown as a mark the user can see and read back as that character.
#include <QString>

namespace amb {

// The text with each such character as a mark: "⟦CR⟧", "⟦LF⟧", "⟦TAB⟧", "⟦NBSP⟧", "⟦LS⟧", "⟦PS⟧",
// any other as "⟦U+XXXX⟧". An opening bracket "⟦" of the text is marked too, so that every mark
// reads back as what it stands for. A text without such characters is shown as it is.
QString MarkedForBox(const QString& text);

// The text whose marks stand for their characters again; text that is no mark stays as it is.
// UnmarkedFromBox(MarkedForBox(t)) is t for every t.
QString UnmarkedFromBox(const QString& shown);

}  // namespace amb
