#pragma once
// The statement pieces the queue-feeding commands share: a waiting document row per selected
// profile, in one set-based INSERT ... SELECT that leaves out documents already queued.
#include <QString>

namespace amb {

struct SharedState;

// "DOCNUMBER NOT IN (...)": the profile is not the subject of a document row of the queue. Folder-item
// rows carry FOLDER_ITEM.SYSTEM_IDs, which say nothing about the document of the same number.
QString NotQueuedCondition(const SharedState& state);

// "INSERT INTO [OWNER].NEEDS_FOLDERING (...) SELECT ... FROM [OWNER].PROFILE WHERE <condition>",
// naming the optional queue columns the connected library's table has.
QString QueueInsertStatement(const SharedState& state, const QString& condition);

}  // namespace amb
