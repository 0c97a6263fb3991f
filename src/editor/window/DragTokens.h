#pragma once
// The drags between the editor's windows: a column token from the picker, or a template level
// within the template tree. The token itself travels in the editor's DragValue; the drag's data
// says what kind of drag it is.
#include <QString>

class QMimeData;
class QWidget;

namespace amb {

inline const QString kColumnDragFormat = QStringLiteral("application/x-ambrellis-column");
inline const QString kLevelDragFormat = QStringLiteral("application/x-ambrellis-level");

// Drags `text` from `source` with the editor's drag picture; returns once it is dropped or cancelled.
void StartTokenDrag(QWidget* source, const QString& format, const QString& text);
// A drag of the editor's own, which the editor's drop targets take.
bool IsEditorDrag(const QMimeData* data);

}  // namespace amb
