#pragma once
// Another program's SQLite database, in its own journal mode, for the tests of files that are not
// libraries: opening one must leave every byte of it as it was.
#include <sqlite3.h>

#include <QFile>
#include <QString>

namespace amb::test {

// Writes a small database of another program into `file`; false when it could not be made.
inline bool WriteForeignDatabase(const QString& file) {
  sqlite3* db = nullptr;
  bool made = sqlite3_open(QFile::encodeName(file).constData(), &db) == SQLITE_OK &&
              sqlite3_exec(db,
                           "CREATE TABLE contacts (id INTEGER PRIMARY KEY, name TEXT);"
                           "INSERT INTO contacts (name) VALUES ('Ada'), ('Grace');",
                           nullptr, nullptr, nullptr) == SQLITE_OK;
  made = sqlite3_close(db) == SQLITE_OK && made;
  return made;
}

}  // namespace amb::test
