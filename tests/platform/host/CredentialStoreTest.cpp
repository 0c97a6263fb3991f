// The user's credential store where the machine has none (a headless build machine): reads report
// the store unavailable and writes fail, each with the reason, and neither waits for anything.
#include <gtest/gtest.h>

#include <QByteArray>
#include <utility>
#include <vector>

#include "platform/host/CredentialStore.h"

namespace amb::host {
namespace {

// Hides the session bus for the test's lifetime and puts the environment back afterwards.
class NoSessionBus {
 public:
  NoSessionBus() {
    for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"}) {
      if (qEnvironmentVariableIsSet(name)) saved_.emplace_back(name, qgetenv(name));
      qunsetenv(name);
    }
  }
  ~NoSessionBus() {
    for (const auto& [name, value] : saved_) qputenv(name, value);
  }

 private:
  std::vector<std::pair<const char*, QByteArray>> saved_;
};

TEST(KeychainCredentialStoreTest, WithoutASessionBusNothingIsStoredOrFound) {
  const NoSessionBus noBus;
  KeychainCredentialStore store(QStringLiteral("Ambrellis credential store test"));
  const QString key = QStringLiteral("TRELMONITOR/SQL_LOGIN/MAINLIB");

  QString error;
  EXPECT_FALSE(store.Write(key, QStringLiteral("secret"), &error));
  EXPECT_FALSE(error.isEmpty());
  const CredentialRead read = store.Read(key);
  EXPECT_EQ(read.Status, CredentialStatus::Unavailable);
  EXPECT_FALSE(read.Error.isEmpty());
  EXPECT_TRUE(read.Secret.isEmpty());
}

}  // namespace
}  // namespace amb::host
