#pragma once
// A simulated session with its libraries connected as the pickers expect them: the first library
// connected, the log verbose, and helpers that add data-dictionary rows and people.
#include <gtest/gtest.h>

#include "LibraryFixture.h"
#include "common/library/LibraryConnection.h"

namespace amb::test {

inline const QString kMain = QStringLiteral("MAINLIB");
inline const QString kOther = QStringLiteral("OTHERLIB");

// One DOCSCOLUMN row: table, column, key class, type, foreign column, foreign table.
struct DictionaryRow {
  const char* Table;
  const char* Column;
  const char* Key;
  int Type;
  const char* ForeignColumn = "";
  const char* ForeignTable = "";
};

class PickersFixture : public LibraryFixture {
 protected:
  void StartLibraries(Engine engine, Engine other = Engine::SqlServer) {
    StartSession({{kMain, engine}, {kOther, other}});
    state.Program.AppTitle = QStringLiteral("Ambrellis");
    ASSERT_TRUE(ConnectLibrary(state, kMain));
  }

  // Rows are numbered in the order given, after the rows the library was seeded with.
  void AddDictionary(const std::vector<DictionaryRow>& rows, const QString& library = kMain) {
    for (const DictionaryRow& r : rows)
      Exec(library,
           QStringLiteral("INSERT INTO \"DOCSADM\".DOCSCOLUMN (SYSTEM_ID, TBNAME, COLNAME, CMSKEY, "
                          "CMSTYPE, FCOLNAME, FTBNAME) VALUES (%1, '%2', '%3', '%4', %5, '%6', '%7')")
               .arg(QString::number(nextColumnId_++), QLatin1String(r.Table), QLatin1String(r.Column),
                    QLatin1String(r.Key), QString::number(r.Type), QLatin1String(r.ForeignColumn),
                    QLatin1String(r.ForeignTable)));
  }

  // People beyond the seeded ones, "USER01" onwards, SYSTEM_ID 101 onwards.
  void AddPeople(int count, const QString& library = kMain) {
    for (int i = 1; i <= count; ++i)
      Exec(library, QStringLiteral("INSERT INTO \"DOCSADM\".PEOPLE (SYSTEM_ID, USER_ID, FULL_NAME, DISABLED, "
                                   "ALLOW_LOGIN) VALUES (%1, 'USER%2', 'User %2', 'N', 'Y')")
                        .arg(QString::number(100 + i), QString::number(i).rightJustified(2, u'0')));
  }

  int PeopleCount(const QString& library = kMain) {
    return Scalar(library, QStringLiteral("SELECT COUNT(*) FROM \"DOCSADM\".PEOPLE")).toInt();
  }

 private:
  int nextColumnId_ = 9001;
};

}  // namespace amb::test
