#pragma once
// What this version of the program adds to a library beside the queue table, its columns and its
// triggers: indexes on the queue and on the platform's tables, the indexes the rules need, and the
// folder-lock and order-check tables. None of them decides whether a set-up or a trigger build
// succeeds: one that cannot be made is a warning that names it, the database's reason and what the
// library does without it. A run that finds one missing says so, with the step that adds it.
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "common/sql/OwnIndexes.h"

namespace amb {

struct SharedState;

struct LibraryAddition {
  QString Name;                // the index or the table
  QString Table;               // the table an index is on; empty for a table
  QStringList Statements;      // the create, then (for a table) the indexes it needs
  QString WithoutIt;           // what the library does without it
  bool GoesWithQueue = false;  // an index on the queue table, which goes when the table goes
};

// Every addition, in the order it is made, as the engine takes it.
std::vector<LibraryAddition> LibraryAdditions(int engine);

// Makes each addition the connected library lacks, the rules' indexes with them, and drops the
// indexes earlier versions made that no read needs any longer; each that fails is a warning in the
// log. True when nothing failed.
bool MakeLibraryAdditions(SharedState& state);

// A table of an addition's name that the program did not make: its columns, and what the library
// does without the program's own.
struct OtherTable {
  QString Name;
  QStringList Columns;
  QString WithoutIt;
};

// An index of an addition's name that the program did not make, as the catalogue has it.
struct OtherIndex {
  IndexShape Found;
  QString WithoutIt;
};

struct AdditionsFound {
  QStringList Missing;                   // by name, the rules' indexes among them
  std::vector<OtherTable> Others;        // tables made by another under an addition's name
  std::vector<OtherIndex> OtherIndexes;  // indexes made by another under an addition's name
};

// What the connected library lacks of the additions, and the tables another made under their names;
// nothing when it could not be told.
std::optional<AdditionsFound> FindLibraryAdditions(SharedState& state);

// The additions the connected library lacks, by name, the rules' indexes among them; nothing when
// it could not be told.
std::optional<QStringList> MissingLibraryAdditions(SharedState& state);

// What a run says once of a library: each table or index another made under an addition's name, each
// queue trigger's name another uses, and what it lacks; empty when nothing, or when it could not be
// told.
QString LibraryLacksText(SharedState& state);

// What a run says once of a library whose queue or settings table another made under its name, for
// which the run sets the library aside; empty when both are the program's (or could not be told).
QString ForeignWorkTableText(SharedState& state);

// What a run says of a library that lacks some: the names, and the step that adds them without
// touching the queue.
QString MissingAdditionsText(const QString& library, const QStringList& missing);

// Drops every index the program added to the platform's tables (those on the queue go with it, the
// tables with their own removal), the indexes earlier versions made and the rules' indexes; true when
// none of them is left. An index of one of their names that another made is said, kept and added to
// `left`.
bool DropLibraryAdditions(SharedState& state, QStringList* left = nullptr);

}  // namespace amb
