#pragma once
// One queued item as the run and the disposal address it. A queue row stands for a document
// (table 'PROFILE', or no table in rows written before the column existed) or for a folder item
// (table 'FOLDER_ITEM'); document numbers and folder-item ids are counted apart and can coincide,
// so a row is addressed by its SID within its kind, never by SID alone.
#include <QString>

namespace amb {

struct SharedState;

enum class QueueItemKind : quint8 { Document, FolderItem };

// A batch of the whole queue holds one of these for every queued item: its number and its kind, and
// nothing the run does not need.
struct QueueItem {
  int Sid = 0;
  QueueItemKind ItemKind = QueueItemKind::Document;

  QueueItemKind Kind() const { return ItemKind; }
};

// The kind of a row whose TABLE_NAME reads `table`: 'FOLDER_ITEM' in any case is a folder item, any
// other name (or none) a document.
QueueItemKind KindOfTable(const QString& table);

// The width of the queue's LOCKED_BY and MACHINE_NAME columns, in bytes.
constexpr int kStationNameWidth = 32;

// The name a workstation called `machineName` writes into LOCKED_BY. A name that fits the column is
// used as it is; a longer one (common for cloud hosts) keeps its beginning and ends in "~" and eight
// hex digits of a hash of the whole name in upper case, so it is the same in every run and differs
// for names that differ only at their end.
QString QueueStationName(const QString& machineName);

// This workstation's queue name, and that name as it stands inside the statements' literals.
QString StationName(const SharedState& state);
QString MachineLiteral(const SharedState& state);

// True when the row's holder (as read from LOCKED_BY) is this workstation.
bool HeldByThisStation(const SharedState& state, const QString& lockedBy);

// The condition that picks the rows of one item: "SID = <sid>", narrowed to the item's kind when the
// library's queue has its TABLE_NAME column.
QString QueueItemCondition(const SharedState& state, int sid, QueueItemKind kind);

// " AND LOCKED_BY = '<m>' AND STATUS IN (-1, 8, 9)": rows this workstation holds, in its batch or
// claimed by its pipeline. A free row of the same item (one a trigger queued again meanwhile) is
// not among them.
QString HeldHere(const SharedState& state);

// The client whose library "AMBRELLIS" keeps its folder items its own way.
bool IsGarrodenClient(const SharedState& state);
bool IsClientLibrary(const SharedState& state, const QString& library);

}  // namespace amb
