#pragma once
// Reading a query's rows in full and counting what a change did, for the folder tools, which read
// every row before they run the next statement (the SQL object holds one result at a time).
#include <QString>
#include <QStringList>
#include <vector>

namespace amb {

struct SharedState;

struct QueryRows {
  std::vector<QStringList> Rows;  // every column as text, counted from 0
  bool Failed = false;            // the statement did not run or the database refused it
};

// Runs a query and reads `columns` columns of every row; the result is released.
QueryRows ReadRows(SharedState& state, const QString& statement, int columns);

// The rows whose first column reads as a number other than 0.
std::vector<QStringList> NumberedRows(const QueryRows& read);

// FOLDER_ITEM FI rows matching `condition`, with their libraries' names: PARENT, DOCNUMBER, the
// parent's library, the item's library, NODE_TYPE and SYSTEM_ID.
QString FolderLinkRowsSql(const QString& condition);

// Runs a query for one number; `failed` as above. 0 when there is no row.
double RunCount(SharedState& state, const QString& statement, bool* failed = nullptr);

}  // namespace amb
