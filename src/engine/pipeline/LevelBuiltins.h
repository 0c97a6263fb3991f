#pragma once
// The head of each template level: its library prefix, its built-in tokens and, at the first
// level, the rule's e-mail address pieces.
#include <QString>

namespace amb {

struct SharedState;
struct DocumentRun;

// Opens level `level` (from 1) of doc.TemplateItems; false when the document's library cannot be
// connected, which ends the document.
bool OpenLevel(SharedState& state, DocumentRun& doc, int level);

// A level value as a folder name: without "%", and a leading "APPS." written "APPS".
QString CleanTemplateToken(const QString& text);

}  // namespace amb
