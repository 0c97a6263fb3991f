#include <gtest/gtest.h>

#include <QSharedMemory>
#include <QSystemSemaphore>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/monitor/MonitorBlock.h"
#include "platform/monitor/MonitorRecord.h"

using namespace amb;

// The monitor holds the block's lock while it reads; a registration written meanwhile must wait for
// it, or the monitor could copy out half an old record and half a new one.
TEST(MonitorBlock, RecordWaitsForTheLockTheMonitorHolds) {
  const int32_t id = 0x3A5C0001;
  MonitorBlock block;
  ASSERT_TRUE(block.WriteRecord(id, QByteArray(kMonitorRecordSize, 'A')));

  QSharedMemory monitor;
  monitor.setNativeKey(MonitorBlockKey(id));
  ASSERT_TRUE(monitor.attach(QSharedMemory::ReadOnly));
  QSystemSemaphore lock(MonitorBlockLockKey(id), 1, QSystemSemaphore::Open);
  ASSERT_TRUE(lock.acquire());

  std::thread writer([&] { block.WriteRecord(id, QByteArray(kMonitorRecordSize, 'B')); });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const QByteArray whileLocked(static_cast<const char*>(monitor.constData()), kMonitorRecordSize);
  lock.release();
  writer.join();
  const QByteArray afterwards(static_cast<const char*>(monitor.constData()), kMonitorRecordSize);

  EXPECT_EQ(whileLocked, QByteArray(kMonitorRecordSize, 'A'));
  EXPECT_EQ(afterwards, QByteArray(kMonitorRecordSize, 'B'));
}
