#pragma once
// The columns of a profile form as the simulated platform offers them, each bound to where its
// value is stored. Every profile form of a simulated library has these columns.
//
// Column attributes chosen here: type code 0 text, 4 number, 8 date (128 is not used); flags 0
// for a column the user may change, 1 for one the platform keeps (DOCNUM, STATUS, the dates).
// Looked-up columns (AUTHOR_ID, TYPIST_ID, APP_ID, TYPE_ID, CLIENT_ID, MATTER_ID) need validation
// and are valid when their code is found (or empty). An unset value is an empty text; Null is an
// invalid QVariant. "$DEFAULT_RIGHTS" and "SECURITY" both stand for PROFILE.DEFAULT_RIGHTS.
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/dm/DmDocuments.h"
#include "platform/dmsim/DocumentStore.h"

namespace amb::dmsim {

struct ColumnDef {
  const char* Name;
  const char* Storage;      // the PROFILE column, or nullptr (CLIENT_ID is stored through MATTER)
  const char* LookupTable;  // nullptr for plain values
  const char* LookupCode;
  int TypeCode;
  int Flags;
  // The flags word the column reports, when it differs from Flags: the item type and the security
  // flag are stored like any column the user may set, yet the platform keeps them out of the
  // columns that are copied between profiles.
  int ReportedFlags = -1;
};

const std::vector<ColumnDef>& ProfileColumnDefs();
// Where the PROFILE column of each of ProfileColumnDefs stands in a read profile row (-1 where it
// has none), and whether a later column reads the same place; found once.
struct ColumnField {
  int At;
  bool ReadLater;
};
const std::vector<ColumnField>& ProfileColumnFields();

// The positions of the columns the DM objects look at themselves, found once.
struct KnownColumnPositions {
  size_t DocName;
  size_t Client;
  size_t Matter;
};
const KnownColumnPositions& KnownColumns();

// How the columns of one profile or form reach their library: one getter shared by all of them.
using DatabaseSource = std::shared_ptr<const std::function<std::shared_ptr<LibraryDatabase>()>>;

// A column's value: kept by the profile, shared with the column object handed out for it; an unset
// value is an empty text. The value read from the library is kept apart only once the column is set,
// to tell whether it changed, so that the slots of a profile stay within one of the heap's small
// blocks.
class ColumnSlot {
 public:
  ColumnSlot() : value_(EmptyText()) {}
  // For the array of a profile's slots, whose making asks for a copy.
  ColumnSlot(const ColumnSlot& other)
      : value_(other.value_), before_(other.before_ ? std::make_unique<QVariant>(*other.before_) : nullptr) {}
  ColumnSlot& operator=(const ColumnSlot&) = delete;

  const QVariant& Value() const { return value_; }
  void Set(QVariant value) {
    if (!before_) before_ = std::make_unique<QVariant>(std::move(value_));
    value_ = std::move(value);
  }
  // The value as read from the library, or an empty text.
  void Load(QVariant value) {
    value_ = std::move(value);
    before_.reset();
  }
  void LoadEmpty() { Load(EmptyText()); }
  // Whether the value is other than the one it was read with.
  bool Changed() const { return before_ && (value_ != *before_ || value_.isValid() != before_->isValid()); }

 private:
  static const QVariant& EmptyText();

  QVariant value_;
  std::unique_ptr<QVariant> before_;
};

class SimColumn : public dm::DmColumn {
 public:
  SimColumn(const ColumnDef& def, QString owner, DatabaseSource db, std::shared_ptr<ColumnSlot> slot)
      : def_(def), owner_(std::move(owner)), db_(std::move(db)), slot_(std::move(slot)) {}
  // A column of a search form, whose texts the column keeps itself: `info` is the form's SQLInfo
  // text, reported as it stands; its part after the ";" names the table and code column.
  SimColumn(const QString& name, const QString& info, int typeCode, QString owner, DatabaseSource db)
      : owned_{name.toUtf8(), ReadPart(info).section(u'.', 1, 1).toUtf8(),
               ReadPart(info).section(u'.', 2).toUtf8()},
        def_{owned_[0].constData(), nullptr, owned_[1].constData(), owned_[2].constData(), typeCode, 0},
        info_(info),
        owner_(std::move(owner)),
        db_(std::move(db)),
        slot_(std::make_shared<ColumnSlot>()) {}
  SimColumn(const SimColumn&) = delete;
  SimColumn& operator=(const SimColumn&) = delete;

  bool IsAlive() const override { return true; }
  dm::DmErrorInfo LastError() const override { return error_; }
  QString Name() const override { return QLatin1String(def_.Name); }
  QVariant Value() const override { return slot_->Value(); }
  void SetValue(const QVariant& value) override { slot_->Set(value.isValid() ? value : QVariant()); }
  void SetNull() override { slot_->Set(QVariant()); }
  QString ValueAsText() const override { return slot_->Value().toString(); }
  int TypeCode() const override { return def_.TypeCode; }
  int Flags() const override { return def_.ReportedFlags >= 0 ? def_.ReportedFlags : def_.Flags; }
  QString SqlInfo() const override;
  bool IsValueValid() const override;
  bool NeedsValidation() const override { return def_.LookupTable != nullptr; }
  bool ValidationFlag() const override { return Flags() == 0; }
  int Validate(int mode, int flags) override;
  dm::DmErrorInfo ErrorInfo() const override { return error_; }

 private:
  static QString ReadPart(const QString& info) { return info.contains(u';') ? info.section(u';', 1) : info; }

  QByteArray owned_[3];
  ColumnDef def_;
  std::optional<QString> info_;  // set for a search form's column
  QString owner_;
  DatabaseSource db_;
  std::shared_ptr<ColumnSlot> slot_;
  dm::DmErrorInfo error_;
};

// The columns of a profile: their values are kept here, and a column's object is made the first
// time the column is asked for.
class SimColumns : public dm::DmColumns {
 public:
  SimColumns(SimSessionPtr session, QString library, QString formName);

  bool IsAlive() const override { return true; }
  dm::DmErrorInfo LastError() const override { return {}; }
  int Count() const override { return static_cast<int>(ProfileColumnDefs().size()); }
  dm::DmColumnPtr Item(int index) override;
  dm::DmColumnPtr Item(const QString& name) override;
  void ApplyDefaults() override;

  // The position of the column of this name (any case), -1 when there is none.
  static int IndexOf(const QString& name);
  ColumnSlot& Slot(size_t index) { return slots_[index]; }
  const ColumnSlot& Slot(size_t index) const { return slots_[index]; }
  // A column's value as read from the library.
  void Load(size_t index, QVariant value) { Slot(index).Load(std::move(value)); }
  void LoadEmpty(size_t index) { Slot(index).LoadEmpty(); }
  // Whether a column's value is other than the one it was read with.
  bool Changed(size_t index) const { return Slot(index).Changed(); }
  void SetFormName(const QString& formName) { formName_ = formName; }

 private:
  std::shared_ptr<SimColumn> Column(size_t index);

  SimSessionPtr session_;
  QString library_;
  QString formName_;
  std::shared_ptr<ColumnSlot[]> slots_;
  std::vector<std::shared_ptr<SimColumn>> made_;  // empty until a column is asked for, then null until it is
  DatabaseSource db_;
};

}  // namespace amb::dmsim
