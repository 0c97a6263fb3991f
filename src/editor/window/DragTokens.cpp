/*
 * Starts the editor's drags with a drawn page picture and the token text carried as UTF-8 under
 * the given format, and recognizes a drag by either of the two editor formats.
 */
#include "editor/window/DragTokens.h"

#include <QDrag>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace amb {

namespace {

// A small picture of a form: a page with a few lines on it.
QPixmap DragPicture() {
  QPixmap picture(20, 24);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setPen(Qt::black);
  painter.setBrush(Qt::white);
  painter.drawRect(1, 1, 17, 21);
  for (int y = 6; y < 20; y += 4) painter.drawLine(4, y, 15, y);
  return picture;
}

}  // namespace

void StartTokenDrag(QWidget* source, const QString& format, const QString& text) {
  auto* drag = new QDrag(source);
  auto* data = new QMimeData;
  data->setData(format, text.toUtf8());
  drag->setMimeData(data);
  drag->setPixmap(DragPicture());
  // Blocks until the drop or cancel; copy is the action chosen when the target allows both copy
  // and move.
  drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}

bool IsEditorDrag(const QMimeData* data) {
  return data && (data->hasFormat(kColumnDragFormat) || data->hasFormat(kLevelDragFormat));
}

}  // namespace amb
