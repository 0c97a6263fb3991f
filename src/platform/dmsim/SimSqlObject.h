#pragma once
// The simulated SQL pass-through object. Values it chooses where the platform leaves them open:
// - NULL, a missing row and a column beyond the result read as an empty text (number value 0);
//   after NextRow has given 0 no row is current, so values read empty;
// - RowsAffected: changed rows after INSERT/UPDATE/DELETE, 0 after a query and after a failed
//   statement, -1 after any other statement that succeeded (schema changes, GRANT, SET);
// - dates read as text "yyyy-MM-dd HH:mm:ss";
// - error numbers and texts as SimErrors.h lists them; Execute returns the error number;
// - NextKey counts the library's "SYSTEMKEY" counter, shared by every workstation.
// Statements that change data run in a write transaction that waits for other workstations, so
// a statement that selects and changes rows (the queue lock) never takes a row another one took.
#include <QString>
#include <QVariant>
#include <vector>

#include "platform/dm/DmSqlObject.h"
#include "platform/dmsim/DialectTranslator.h"
#include "platform/dmsim/ResultRows.h"
#include "platform/dmsim/SimSession.h"

namespace amb::dmsim {

class SimSqlObject : public dm::DmSqlObject {
 public:
  explicit SimSqlObject(SimSessionPtr session);

  bool IsAlive() const override { return state_.Alive(); }
  dm::DmErrorInfo LastError() const override { return state_.Error(); }

  void SetToken(const QString& token) override { token_ = token; }
  void SetLibrary(const QString& libraryName) override { library_ = libraryName.trimmed(); }
  int VendorCode() override;

  void ReleaseResults() override;
  int Execute(const QString& statement) override;
  int ErrorNumber() const override { return errorNumber_; }
  QString ErrorText() const override { return errorText_; }
  int RowsAffected() const override { return rowsAffected_; }
  int RowCount() const override { return static_cast<int>(rows_.size()); }
  void SetRow(int row) override;
  QVariant ColumnValue(int column) const override;
  int NextRow() override;
  int ColumnCount() const override { return static_cast<int>(columns_.size()); }
  QString ColumnName(int column) const override;
  int NextKey(const QString& keyName) override;
  dm::StoreFaultInfo LastFault() const override { return fault_; }

 private:
  // The bound library when the object may work, with the failure recorded otherwise.
  std::shared_ptr<LibraryDatabase> Ready();
  // What SQLite ran goes to `ran` where the statement log asks for it (not null).
  bool Run(LibraryDatabase& db, const TranslatedStatement& statement, std::vector<QVariant> binds,
           PreparedSlot* slot, QString* ran);
  bool RunConditional(LibraryDatabase& db, const TranslatedStatement& statement, QString* ran);
  bool RunWrites(LibraryDatabase& db, const TranslatedStatement& statement, std::vector<QVariant> binds,
                 PreparedSlot* slot);
  void Fail(Engine engine, int number, const QString& text);
  void FailFromEngine(Engine engine, const RawResult& result);

  SimObjectState state_;
  QString token_;
  QString library_;
  QStringList columns_;
  ResultRows rows_;
  int current_ = 0;  // from 1; 0 = before the first, RowCount()+1 = past the last
  int rowsAffected_ = 0;
  int errorNumber_ = 0;
  QString errorText_;
  dm::StoreFaultInfo fault_;
};

}  // namespace amb::dmsim
