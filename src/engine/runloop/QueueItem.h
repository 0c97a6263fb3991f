#pragma once
// One queued item as the run and the disposal address it. A queue row stands for a document
// (table 'PROFILE', or no table in rows written before the column existed) or for a folder item
// (table 'FOLDER_ITEM'); document numbers and folder-item ids are counted apart and can coincide,
// so a row is addressed by its SID within its kind, never by SID alone.
#include <QString>

namespace amb {

struct SharedState;

enum class QueueItemKind { Document, FolderItem };

struct QueueItem {
  int Sid = 0;
  QString Table;  // upper case as read: "PROFILE", "FOLDER_ITEM" or empty
  QString LockedBy;

  QueueItemKind Kind() const {
    return Table == QLatin1String("FOLDER_ITEM") ? QueueItemKind::FolderItem : QueueItemKind::Document;
  }
};

// This workstation's name as it stands inside the queue statements' literals.
QString MachineLiteral(const SharedState& state);

// The condition that picks the rows of one item: "SID = <sid>", narrowed to the item's kind when the
// library's queue has its TABLE_NAME column.
QString QueueItemCondition(const SharedState& state, int sid, QueueItemKind kind);

// " AND (LOCKED_BY = '<m>' OR LOCKED_BY = '' OR LOCKED_BY IS NULL)": rows no other workstation holds.
QString NotHeldElsewhere(const SharedState& state);

// The client whose library "AMBRELLIS" keeps its folder items its own way.
bool IsGarrodenClient(const SharedState& state);
bool IsClientLibrary(const SharedState& state, const QString& library);

}  // namespace amb
