#pragma once
// The SQL pass-through object (ProgID "PCDClient.PCDSQL") and its error interface.
//
// Contract the system relies on:
// - one result at a time; Execute replaces it, ReleaseResults drops it;
// - Execute returns 0 on success and a non-zero value on failure (the error number when it is
//   non-zero); ErrorNumber 0 and 9 count as success for callers;
// - RowCount is known right after Execute; RowsAffected is 0 after a query, the changed rows after
//   INSERT/UPDATE/DELETE and non-zero (-1) after a successful statement that changes the schema;
// - the first row is current after a query; ColumnValue of a NULL column, of a missing row or of a
//   column beyond the result reads as an empty text (its number value is 0);
// - NextRow gives non-zero when a further row became current and 0 when none is left;
// - NextKey("SYSTEMKEY") gives the next value of the library's key counter, 0 on failure.
#include <QString>
#include <QVariant>
#include <memory>

#include "platform/dm/DmObject.h"

namespace amb::dm {

// The error number that means the platform's server interface cannot be loaded.
inline constexpr int kServerInterfaceUnavailable = static_cast<int>(0x80010105u);
// An error number that callers count as success besides 0.
inline constexpr int kSqlBenignError = 9;

// Vendor codes of the library's database engine; any code not named here is SQL Server.
inline constexpr int kVendorNone = 0;  // not reported: the engine is read from REMOTE_LIBRARIES
inline constexpr int kVendorOracle = 2;
inline constexpr int kVendorSystable = 4;  // an engine whose catalogue is "systable"
inline constexpr int kVendorOracleAlt = 5;
inline constexpr int kVendorSybase = 6;
inline bool IsOracleVendor(int code) {
  return code == kVendorOracle || code == kVendorOracleAlt;
}

class DmSqlError {
 public:
  virtual ~DmSqlError() = default;
  // The text of the last failed statement; it may begin with bracketed source tags ("[A][B]text").
  virtual QString ErrorText() const = 0;
};

class DmSqlObject : public DmObject, public DmSqlError {
 public:
  virtual void SetToken(const QString& token) = 0;
  virtual void SetLibrary(const QString& libraryName) = 0;
  virtual int VendorCode() = 0;

  virtual void ReleaseResults() = 0;
  virtual int Execute(const QString& statement) = 0;
  virtual int ErrorNumber() const = 0;
  virtual int RowsAffected() const = 0;
  virtual int RowCount() const = 0;
  virtual void SetRow(int row) = 0;                    // rows counted from 1
  virtual QVariant ColumnValue(int column) const = 0;  // columns counted from 1
  virtual int NextRow() = 0;
  virtual int ColumnCount() const = 0;
  virtual QString ColumnName(int column) const = 0;  // columns counted from 1
  virtual int NextKey(const QString& keyName) = 0;
  // The fault behind the last failure, if it was one every next statement would meet.
  virtual StoreFaultInfo LastFault() const { return {}; }
};

using DmSqlObjectPtr = std::shared_ptr<DmSqlObject>;

}  // namespace amb::dm
