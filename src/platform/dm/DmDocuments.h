#pragma once
// The DM document objects: profiles, folders (a folder is also seen as a profile), their columns,
// lists of parent folders, sub-folders and documents, trustees and effective rights.
//
// Values: a column value is a QVariant; an invalid QVariant is Null, an empty text is empty.
// Save flags are the platform's 16-bit flags word; their meaning belongs to the platform.
#include <QString>
#include <QVariant>
#include <memory>

#include "platform/dm/DmObject.h"
#include "platform/dm/DmSession.h"

namespace amb::dm {

class DmColumns;
class DmColumn;
class DmFolderList;
class DmProfileList;
class DmTrustees;
class DmRights;

using DmColumnsPtr = std::shared_ptr<DmColumns>;
using DmColumnPtr = std::shared_ptr<DmColumn>;
using DmFolderListPtr = std::shared_ptr<DmFolderList>;
using DmProfileListPtr = std::shared_ptr<DmProfileList>;
using DmTrusteesPtr = std::shared_ptr<DmTrustees>;
using DmRightsPtr = std::shared_ptr<DmRights>;

class DmProfile : public DmObject {
 public:
  virtual int Number() const = 0;  // 0 until saved
  virtual DmLibraryPtr Library() = 0;
  virtual QString Name() const = 0;
  virtual QString FormName() const = 0;
  virtual DmColumnsPtr Columns() = 0;
  // 1 when the profile is open for editing.
  virtual int OpenForEdit(int flags) = 0;
  virtual bool Save(int flags) = 0;
  virtual void Close() = 0;
  virtual bool Delete(int flags) = 0;
  // Shows the profile to the user (the platform's profile window).
  virtual void Show(int mode) = 0;
  // Fetched afresh on every call.
  virtual DmFolderListPtr ParentFolders() = 0;
  virtual DmTrusteesPtr Trustees() = 0;
  virtual DmErrorInfo ErrorInfo() const = 0;
};

class DmFolder : public DmObject {
 public:
  virtual int Number() const = 0;  // 0 when the object stands for no saved folder
  virtual DmLibraryPtr Library() = 0;
  virtual QString Name() const = 0;
  virtual void SetName(const QString& name) = 0;
  virtual QString SecondName() const = 0;
  virtual void SetSecondName(const QString& name) = 0;
  virtual bool IsPublic() const = 0;
  virtual void SetPublic(bool on) = 0;
  // The same folder seen through its profile interface.
  virtual DmProfilePtr Profile() = 0;
  virtual DmFolderListPtr SubFolders() = 0;
  virtual DmProfileListPtr Documents() = 0;
  virtual DmTrusteesPtr Trustees() = 0;
  // Adds take effect when the folder is saved.
  virtual bool AddDocument(const DmProfilePtr& document) = 0;
  virtual bool AddSubFolder(const DmFolderPtr& folder) = 0;
  virtual bool RemoveDocument(const DmProfilePtr& document) = 0;
  virtual bool RemoveSubFolder(const DmFolderPtr& folder) = 0;
  virtual bool Save(int flags) = 0;
  virtual DmErrorInfo ErrorInfo() const = 0;
};

class DmColumns : public DmObject {
 public:
  virtual int Count() const = 0;
  virtual DmColumnPtr Item(int index) = 0;            // from 1
  virtual DmColumnPtr Item(const QString& name) = 0;  // nothing for an unknown name
  // Puts the user's saved defaults for the form into the columns.
  virtual void ApplyDefaults() = 0;
};

class DmColumn : public DmObject {
 public:
  virtual QString Name() const = 0;
  virtual QVariant Value() const = 0;
  virtual void SetValue(const QVariant& value) = 0;
  virtual void SetNull() = 0;
  virtual QString ValueAsText() const = 0;
  // The platform's type code (4 numeric, 128 text copied between profiles) and flags word.
  virtual int TypeCode() const = 0;
  virtual int Flags() const = 0;
  // The two-part text attribute "<owner>.PROFILE.<STORAGE>;<owner>.<TABLE>.<COLUMN>": the profile
  // column that holds the value (empty when the profile reaches it through another table), then
  // the table and column the value itself is read from.
  virtual QString SqlInfo() const = 0;
  virtual bool IsValueValid() const = 0;
  virtual bool NeedsValidation() const = 0;
  virtual bool ValidationFlag() const = 0;
  virtual int Validate(int mode, int flags) = 0;
  virtual DmErrorInfo ErrorInfo() const = 0;
};

class DmFolderList : public DmObject {
 public:
  virtual int Count() const = 0;
  virtual DmFolderPtr Item(int index) = 0;  // from 1
  // Ends a loop that removed entries.
  virtual void EndRemoval() = 0;
};

class DmProfileList : public DmObject {
 public:
  virtual int Count() const = 0;
  virtual DmProfilePtr Item(int index) = 0;  // from 1
  virtual void EndRemoval() = 0;
};

class DmTrustees : public DmObject {
 public:
  virtual int Count() const = 0;
  // The user's effective rights on the object, or nothing when the user is unknown.
  virtual DmRightsPtr EffectiveRights(const QString& userId) = 0;
};

class DmRights : public DmObject {
 public:
  virtual int AccessRights() const = 0;
  virtual bool MayModify() const = 0;
};

}  // namespace amb::dm
