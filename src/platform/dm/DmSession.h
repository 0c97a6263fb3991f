#pragma once
// The DM session objects: the application (ProgID "DOCSObjects.Application"), the session's
// libraries, one library, and the user's properties in a library.
#include <QString>
#include <QVariant>
#include <QtGlobal>
#include <memory>

#include "platform/dm/DmObject.h"

namespace amb::dm {

class DmLibrary;
class DmLibraries;
class DmUserProperties;
class DmUserProperty;
class DmProfile;
class DmFolder;
class DmSearch;

using DmLibraryPtr = std::shared_ptr<DmLibrary>;
using DmLibrariesPtr = std::shared_ptr<DmLibraries>;
using DmUserPropertiesPtr = std::shared_ptr<DmUserProperties>;
using DmUserPropertyPtr = std::shared_ptr<DmUserProperty>;
using DmProfilePtr = std::shared_ptr<DmProfile>;
using DmFolderPtr = std::shared_ptr<DmFolder>;
using DmSearchPtr = std::shared_ptr<DmSearch>;

class DmApplication : public DmObject {
 public:
  // Shows the platform's log-on, parented to the given native window; success shows in the token.
  virtual void Logon(quintptr parentWindow) = 0;
  // Empty (after trimming) while not logged on.
  virtual QString SecurityToken() const = 0;
  virtual DmLibrariesPtr Libraries() = 0;
  virtual DmLibraryPtr CurrentLibrary() = 0;  // nothing when none is current
  virtual DmLibraryPtr PrimaryLibrary() = 0;  // the user's primary library, or nothing
  // The platform's library-selection dialog: the chosen library, nothing on cancel.
  virtual DmLibraryPtr ChooseLibrary() = 0;
};

class DmLibraries : public DmObject {
 public:
  virtual int Count() const = 0;
  virtual DmLibraryPtr Item(int index) = 0;  // from 1; nothing outside 1..Count
};

class DmLibrary : public DmObject {
 public:
  virtual QString Name() const = 0;  // empty means lost
  virtual QString UserId() const = 0;
  virtual QString PrimaryGroup() const = 0;
  virtual QString Description() const = 0;
  virtual bool IsPrimary() const = 0;  // the platform's -1
  virtual bool IsSearchLibrary() const = 0;
  virtual void SetIsSearchLibrary(bool on) = 0;
  virtual DmUserPropertiesPtr UserProperties() = 0;
  virtual void MakeCurrent() = 0;

  // Factories for the library's document objects; nothing when the object cannot be had.
  virtual DmProfilePtr OpenProfile(int docnumber) = 0;
  virtual DmFolderPtr OpenFolder(int docnumber) = 0;
  virtual DmFolderPtr NewFolder() = 0;
  virtual DmProfilePtr NewProfile(const QString& formName) = 0;
  virtual DmSearchPtr NewSearch(const QString& formName) = 0;
};

class DmUserProperties : public DmObject {
 public:
  virtual int Count() const = 0;
  virtual DmUserPropertyPtr Item(int index) = 0;  // from 1
  // Nothing (with LastError set) for a name the library does not know.
  virtual DmUserPropertyPtr Item(const QString& name) = 0;
};

class DmUserProperty : public DmObject {
 public:
  virtual QString Name() const = 0;
  // A Boolean reads as the number -1 (true) or 0 (false); an unset value is an invalid QVariant.
  virtual QVariant Value() const = 0;
  // The value as the platform shows it: "True"/"False" for Booleans, the text otherwise.
  virtual QString ValueText() const = 0;
};

}  // namespace amb::dm
