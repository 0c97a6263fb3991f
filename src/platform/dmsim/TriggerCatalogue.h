#pragma once
// The triggers of a simulated library. A trigger the system creates is kept in the catalogue table
// DMSIM_TRIGGERS with the text it was sent and an enabled flag (what sysobjects, OBJECTPROPERTY
// and ALL_TRIGGERS show), and is installed as SQLite row triggers that do what the text says and
// test the flag before they do anything.
//
// Statements: CREATE [OR ALTER] TRIGGER (SQL Server), CREATE [OR REPLACE] TRIGGER (Oracle), DROP
// TRIGGER, ALTER TABLE t ENABLE|DISABLE TRIGGER name|ALL (SQL Server), ALTER TRIGGER name
// ENABLE|DISABLE (Oracle). As the engines answer: SQL Server refuses a second trigger of the same
// name (unless OR ALTER replaces it, keeping the old one when the new one is refused; neither engine
// replaces one of the name on another table) and a column its table lacks, and creates a trigger whose statements name a table that does not exist
// yet; Oracle creates a trigger that does not compile with an error, and that trigger then fails
// whenever it fires.
#include <QString>

#include "platform/dmsim/TranslationSteps.h"

namespace amb::dmsim {

class LibraryDatabase;

// Whether the text is one of the statements above.
bool IsTriggerStatement(const TokenEditor& ed);

// Runs one of them on the library; `ran` gets the SQLite statements (for the statement log).
detail::Outcome RunTriggerStatement(LibraryDatabase& db, const QString& text, QString* ran);

}  // namespace amb::dmsim
