#pragma once
// "Add &Query documents to queue": the documents the user picks in the DM document picker that belong
// to a chosen library and are not folders are queued, those already queued left out, and the
// command reports how many it added and how many picks it passed over.
#include <QString>
#include <QStringList>
#include <vector>

namespace amb {

struct SharedState;

// The handler of "MNAmbrellisAddQueryDocuments".
void MNAmbrellisAddQueryDocuments_Click(SharedState& state);

// The numbers as IN lists of at most `limit` numbers each ("1001, 1002, 1005"), in order: Oracle
// takes no more than 1,000 expressions in one list.
QStringList NumberLists(const std::vector<int>& numbers, int limit = 1000);

}  // namespace amb
