#pragma once
// Creates the DM API's objects by ProgID or by role. The program holds one factory for its run;
// which platform stands behind it (the library simulator on this machine) is chosen when the
// program starts. A creation that fails gives nothing.
#include <QString>
#include <memory>

#include "platform/dm/DmClient.h"
#include "platform/dm/DmDocuments.h"
#include "platform/dm/DmSearch.h"
#include "platform/dm/DmSession.h"
#include "platform/dm/DmSqlObject.h"

namespace amb::dm {

inline const QString kApplicationProgId = QStringLiteral("DOCSObjects.Application");
inline const QString kSqlObjectProgId = QStringLiteral("PCDClient.PCDSQL");

using DmApplicationPtr = std::shared_ptr<DmApplication>;

class DmFactory {
 public:
  virtual ~DmFactory() = default;

  virtual DmApplicationPtr CreateApplication() = 0;
  virtual DmSqlObjectPtr CreateSqlObject() = 0;
  virtual DmBrowserObjectPtr CreateBrowserObject() = 0;
  virtual DmBrowserHostPtr CreateBrowserHost() = 0;
  virtual DmDocumentPickerPtr CreateDocumentPicker() = 0;
  // The client's global objects.
  virtual DmClientCommandsPtr ClientCommands() = 0;
  virtual DmClientGlobalPtr ClientGlobal() = 0;

  // By ProgID, compared without regard to case; nothing for an unknown ProgID.
  DmObjectPtr CreateObject(const QString& progId) {
    if (progId.compare(kApplicationProgId, Qt::CaseInsensitive) == 0) return CreateApplication();
    if (progId.compare(kSqlObjectProgId, Qt::CaseInsensitive) == 0) return CreateSqlObject();
    return nullptr;
  }
};

}  // namespace amb::dm
