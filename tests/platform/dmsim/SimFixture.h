#pragma once
// A fresh simulated session in a temporary folder per test, logged on, with an SQL object bound
// to the first library (or to the library a test names).
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

#include "platform/dmsim/SimSqlObject.h"
#include "platform/dmsim/Simulator.h"

namespace amb::dmsim::test {

struct Result {
  int Execute = 0;
  int ErrorNumber = 0;
  QString ErrorText;
  int RowsAffected = 0;
  int RowCount = 0;
  std::vector<std::vector<QString>> Rows;  // every value as text
  QStringList Columns;

  QString Value(int row = 0, int column = 0) const {
    return row < static_cast<int>(Rows.size()) && column < static_cast<int>(Rows[row].size())
               ? Rows[row][column]
               : QString();
  }
};

// Runs a statement through the SQL object and reads everything it gives.
inline Result RunStatement(dm::DmSqlObject& sql, const QString& statement) {
  Result r;
  r.Execute = sql.Execute(statement);
  r.ErrorNumber = sql.ErrorNumber();
  r.ErrorText = sql.ErrorText();
  r.RowsAffected = sql.RowsAffected();
  r.RowCount = sql.RowCount();
  for (int c = 1; c <= sql.ColumnCount(); ++c) r.Columns << sql.ColumnName(c);
  for (int row = 1; row <= sql.RowCount(); ++row) {
    sql.SetRow(row);
    std::vector<QString> values;
    for (int c = 1; c <= sql.ColumnCount(); ++c) values.push_back(sql.ColumnValue(c).toString());
    r.Rows.push_back(values);
  }
  sql.SetRow(1);
  return r;
}

class SimFixture : public ::testing::Test {
 protected:
  // Libraries as name and engine; the first is the primary one.
  void StartSession(std::vector<std::pair<QString, Engine>> libraries) {
    ASSERT_TRUE(dir.isValid());
    InitOptions options;
    options.Directory = dir.path() + QStringLiteral("/session");
    options.Libraries = std::move(libraries);
    QString error;
    sessionPath = InitSession(options, &error);
    ASSERT_FALSE(sessionPath.isEmpty()) << error.toStdString();
    sim = Simulator::Open(sessionPath, &error);
    ASSERT_TRUE(sim) << error.toStdString();
    app = sim->CreateApplication();
    app->Logon(0);
    sql = sim->CreateSqlObject();
    sql->SetToken(app->SecurityToken());
    sql->SetLibrary(options.Libraries.front().first);
  }

  void UseLibrary(const QString& name) { sql->SetLibrary(name); }

  Result Run(const QString& statement) { return RunStatement(*sql, statement); }

  // Runs a statement that must succeed and gives its first value.
  QString Scalar(const QString& statement) {
    const Result r = Run(statement);
    EXPECT_EQ(r.Execute, 0) << statement.toStdString() << " -> " << r.ErrorText.toStdString();
    return r.Value();
  }

  QTemporaryDir dir;
  QString sessionPath;
  std::unique_ptr<Simulator> sim;
  dm::DmApplicationPtr app;
  dm::DmSqlObjectPtr sql;
};

inline void PrintTo(const Result& r, std::ostream* os) {
  *os << "execute " << r.Execute << " error " << r.ErrorNumber << " '" << r.ErrorText.toStdString()
      << "' affected " << r.RowsAffected << " rows " << r.RowCount;
}

}  // namespace amb::dmsim::test
