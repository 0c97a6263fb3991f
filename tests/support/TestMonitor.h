#pragma once
// A monitor of the tests' own: listens on the channel, records every line it hears, copies the
// registering instance's shared block as it stands when the registration arrives, and answers a
// registration with whatever reply the test sets (nothing when the reply is empty).
#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSharedMemory>
#include <QStringList>
#include <QSystemSemaphore>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "platform/monitor/MonitorBlock.h"

namespace amb::test {

// Pumps events until done() holds; gives up after a generous bound so a fault fails, not hangs.
inline bool PumpUntil(const std::function<bool()>& done) {
  QDeadlineTimer deadline(10000);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

class TestMonitor {
 public:
  explicit TestMonitor(const QString& channelName, QByteArray reply = {}) : reply(std::move(reply)) {
    QLocalServer::removeServer(channelName);
    listening = server_.listen(channelName);
    QObject::connect(&server_, &QLocalServer::newConnection, &server_, [this] {
      while (QLocalSocket* client = server_.nextPendingConnection()) {
        clients_.push_back(client);
        QObject::connect(client, &QLocalSocket::readyRead, client, [this, client] { Read(client); });
      }
    });
  }

  // Waits for the count of lines heard to reach n.
  bool WaitForLines(qsizetype n) {
    return PumpUntil([&] { return lines.size() >= n; });
  }

  // Sends unasked, as a monitor may at any time.
  void SendToAll(const QByteArray& text) {
    for (QLocalSocket* client : clients_) {
      client->write(text);
      client->flush();
    }
  }

  QByteArray reply;
  bool listening = false;
  QStringList lines;
  QByteArray blockAtRegistration;

 private:
  void Read(QLocalSocket* client) {
    while (client->canReadLine()) {
      const QString line = QString::fromLatin1(client->readLine()).chopped(1);
      lines << line;
      const QStringList parts = line.split(u' ');
      if (parts.value(0) != QStringLiteral("Trel_REGISTER_MONITOR")) continue;
      CopyBlock(parts.value(2).toInt());
      if (!reply.isEmpty()) {
        client->write(reply);
        client->flush();
      }
    }
  }

  void CopyBlock(int32_t clientId) {
    QSharedMemory block;
    block.setNativeKey(MonitorBlockKey(clientId));
    blockAtRegistration.clear();
    if (!block.attach(QSharedMemory::ReadOnly)) return;
    QSystemSemaphore lock(MonitorBlockLockKey(clientId), 1, QSystemSemaphore::Open);
    lock.acquire();
    blockAtRegistration = QByteArray(static_cast<const char*>(block.constData()), block.size());
    lock.release();
  }

  QLocalServer server_;
  std::vector<QLocalSocket*> clients_;  // owned by the server
};

}  // namespace amb::test
