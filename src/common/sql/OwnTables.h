#pragma once
// The tables the program adds to a library, told by their columns from a table someone else made
// under one of their names: the program's own has the columns its create statement makes (and those
// a later version adds), no more and no fewer. A table of another's is never written, completed,
// granted on or dropped; each command that meets one says so once, with what it does without it.
#include <QString>
#include <QStringList>
#include <optional>

namespace amb {

struct SharedState;

enum class TableMaker {
  Missing,  // no table of the name
  Program,  // the program's own
  Other,    // a table of the name that the program did not make
  Unknown,  // the catalogue could not be read
};

struct OwnTableShape {
  QString Name;
  QStringList Columns;       // in upper case, as its create statement makes them
  QStringList LaterColumns;  // those a later version adds to a table made before it
};

// Two of the tables set-up makes, as it makes them, for the commands beside set-up that write them:
// proxy users and the autobuilder's rows.
OwnTableShape ProxyTableShape();
OwnTableShape AutobuilderTableShape();

// The column names of a "CREATE TABLE name (column type, ...)" statement, in upper case.
QStringList CreatedColumns(const QString& createStatement);

// The shape of the table `createStatement` makes.
OwnTableShape ShapeOfCreate(const QString& createStatement);

// Column 1 of every row, trimmed and in upper case; none when the statement failed.
std::optional<QStringList> ReadFirstColumn(SharedState& state, const QString& statement);

// The columns a table of the connected library's owner has, from the database's catalogue, in upper
// case; none when it could not be read, an empty list when there is no such table.
std::optional<QStringList> CatalogueColumns(SharedState& state, const QString& table);

// Who made the connected library's table of that name; `columns` receives the columns found.
TableMaker ProbeTableMaker(SharedState& state, const OwnTableShape& shape, QStringList* columns = nullptr);

// Whether the connected library's table is the program's own, asked once a run and library: the answer
// is kept in field `cacheField` of the library's cache entry ("-1" the program's, "0" not), but for a
// missing table where `askMissingAgain`, which a set-up elsewhere may make while the run goes on.
bool ProgramTableInLibrary(SharedState& state, const OwnTableShape& shape, int cacheField,
                           bool askMissingAgain);

// The warning a command gives once of a table of the program's name that it did not make: `what`
// tells what the command does instead, `withoutIt` (when given) what the library does without the
// program's own, followed by the way to have the program's own: rename or drop that table, then run
// `remedy` (by default the command that re-installs the triggers).
QString OtherTableText(const QString& library, const QString& table, const QStringList& columns,
                       const QString& what, const QString& withoutIt = QString(),
                       const QString& remedy = QString());

}  // namespace amb
