#pragma once
// The system's own tables in a library (the queue, proxy users, autobuilder, subscriptions and the
// client/matter/group table) and the statements that create, drop and register them in the DM
// data dictionary, in the two statement forms the engines take.
#include <QDate>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

#include "common/sql/OwnTables.h"

namespace amb {

// One column: its pieces of the two create statements (each piece carries its own separator and
// brackets) and the values of its DOCSCOLUMN row.
struct SystemColumn {
  SystemColumn(QString name, QString oraclePiece, QString secondPiece, QString prompt, int cmsType,
               int length, QString foreignTable = {})
      : Name(std::move(name)),
        OraclePiece(std::move(oraclePiece)),
        SecondPiece(std::move(secondPiece)),
        Prompt(std::move(prompt)),
        CmsType(cmsType),
        Length(length),
        ForeignTable(std::move(foreignTable)) {}

  QString Name;
  QString OraclePiece;
  QString SecondPiece;
  QString Prompt;
  int CmsType = 0;  // 4 number, 0 text, 2 date
  int Length = 0;
  QString ForeignTable;  // TREL_CMPG only: the table whose SYSTEM_ID the column holds
};

enum class TableKind { Queue, Proxy, Autobuilder, Subscription, Cmpg };

struct SystemTable {
  TableKind Kind;
  QString Name;
  std::vector<SystemColumn> Columns;     // creation order
  std::vector<QString> DictionaryOrder;  // DOCSCOLUMN row order
  QString IndexColumns;                  // "(A, B)"; the index is made in the second form only
  bool UniqueIndex = false;
};

const SystemTable& TableDefinition(TableKind kind);

// The table as the program makes it (the queue with the columns later versions add), by which a
// table of its name that another made is told from it.
OwnTableShape SystemTableShape(TableKind kind);

// Whether the engine takes the Oracle form of this table's create statement (one line, Oracle
// types, no index). TREL_PROXY takes it on engine 5 only.
bool UsesOracleForm(TableKind kind, int engine);
// Engines 2, 5 and 6 drop with a plain statement, the others with one guarded by sysobjects.
bool UsesPlainDrop(int engine);

QString DropTableStatement(const QString& table, int engine, const QString& owner);
QString CreateTableStatement(const SystemTable& table, bool oracleForm);
QStringList GrantStatements(const QString& table);
QString TableIndexStatement(const SystemTable& table);
// The two indexes on FOLDER_ITEM made with the queue table; `nextColumn` is FOLDER_ITEM.NEXT
// quoted for the engine.
QStringList FolderItemIndexStatements(const QString& nextColumn);
// The index on FOLDER_ITEM by which a folder's items are found by name, as the sort after filing
// looks for a new item's place; made with the queue table on every engine.
QString FolderItemNameIndexStatement();
// The indexes in the run loop's lock order, so that a lock pass reads its batch and not the whole
// queue; both made on every engine, by set-up and by the queue-table upgrade. In the lock-order
// index the table name leads: the document lock asks for one table name, then wants its rows by
// retry count and SID. In the retry-order index the retry count leads, as in the lock's order: the
// lock that also takes folder items asks for two table names, so only this one gives its order.
QString QueueLockOrderIndexName();
QString QueueLockOrderIndexStatement();
QString QueueRetryOrderIndexName();
QString QueueRetryOrderIndexStatement();
// The index by which one item's queue rows are found: the triggers' delete before they queue a
// save, and the run loop's lock, read-back and disposal of an item, ask for its SID (and table
// name); through the lock-order index they would walk every queued row of that table. Made on
// every engine by set-up and by the queue-table upgrade; it goes with the queue table.
QString QueueDocumentIndexName();
QString QueueDocumentIndexStatement();
// The index by which the run finds the queue rows of its own station and the waiting ones
// (LOCKED_BY this station, empty or NULL): its pass's count of waiting work and its release of
// stale locks read those rows, not a backlog another station holds. Made on every engine by set-up
// and by the queue-table upgrade; it goes with the queue table.
QString QueueHolderIndexName();
QString QueueHolderIndexStatement();
// An index the system makes on a platform table: the table's removal never takes it, so the
// library's removal drops it.
struct PlatformIndex {
  QString Table;
  QString Name;
  QString Statement;
};
// Every such index, as the engine takes it: the one on FOLDER_ITEM by properties mark and document, by
// which the folder-item queue trigger lists the documents of a mark on every insert into a folder,
// reading the marked items alone and in document order, where most items carry no mark; the one on
// ACTIVITYLOG by type, user and item, by which a
// creation finds the folders that its user's earlier creations saved and left with their creation
// record, however many folders the library holds, and by which the reads of a folder's own add
// records (its save, its filing) find those in a few rows, however long the folder's history;
// the one on ROOT_OBJECT by display name, by which a public top-level folder is found among every
// public folder of the library; the one on PROFILE by name, by which a top-level folder that is
// not public is found among every folder of the library (these two on Oracle, which compares case,
// by the upper-cased name); and the ones on PROFILE by document type, by author and by matter, by
// which a new folder finds the documents alike in the columns its rule's levels name, however many
// documents the library holds: a level of the client is read through the matter, and a level read
// through a lookup table is found by the profile column the lookup starts from.
std::vector<PlatformIndex> PlatformIndexes(int engine);
// Indexes earlier set-ups made on platform tables that no read needs any longer: an index on a table
// that every user's work writes costs every user. The queue-table upgrade and the library's removal
// drop them where they are.
std::vector<PlatformIndex> RetiredPlatformIndexes();

// TBL_DESCRIPTION: the window title, " created " and the date; the queue table's loses its
// trademark signs. At most 60 characters.
QString TableDescription(TableKind kind, const QString& appTitle, const QDate& today);

QString DeleteTableRowStatement(const QString& table);
QString InsertTableRowStatement(const QString& table, int key, const QString& description);
QString DeleteColumnRowsStatement(const QString& table);
QString InsertColumnRowStatement(const SystemTable& table, const SystemColumn& column, int key,
                                 const QString& owner);

// A copy of a statement for the log.
QString StatementCopy(const QString& statement, bool secondFormCreate = false);

}  // namespace amb
