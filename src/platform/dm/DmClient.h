#pragma once
// Objects of the DM client itself: its commands, its global object and the browser pair that is
// started at log-on and shut down at program end.
#include <QString>
#include <memory>

#include "platform/dm/DmObject.h"

namespace amb::dm {

inline const QString kRefreshAllViews = QStringLiteral("DOCSOPEN.RefreshAllViews");

class DmClientGlobal : public DmObject {};

class DmClientCommands : public DmObject {
 public:
  // Runs a client command; the result is the platform's (0 when done).
  virtual int RunCommand(const QString& first, const QString& second, const QString& command, int flags,
                         const DmObjectPtr& object) = 0;
};

class DmBrowserHost : public DmObject {
 public:
  virtual void Shutdown() = 0;
};

class DmBrowserObject : public DmObject {
 public:
  virtual int Initialise(const std::shared_ptr<DmBrowserHost>& host,
                         const std::shared_ptr<DmClientGlobal>& global) = 0;
};

using DmClientGlobalPtr = std::shared_ptr<DmClientGlobal>;
using DmClientCommandsPtr = std::shared_ptr<DmClientCommands>;
using DmBrowserHostPtr = std::shared_ptr<DmBrowserHost>;
using DmBrowserObjectPtr = std::shared_ptr<DmBrowserObject>;

}  // namespace amb::dm
