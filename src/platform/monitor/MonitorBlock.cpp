#include "platform/monitor/MonitorBlock.h"

#include <QDir>
#include <QSharedMemory>
#include <QSystemSemaphore>
#include <algorithm>
#include <cstring>

#include "files/UserFile.h"
#include "platform/monitor/MonitorRecord.h"

namespace amb {

QString MonitorBlockName(int32_t clientId) {
  const QString hex = QString::number(static_cast<uint32_t>(clientId), 16).toUpper();
  return QStringLiteral("Trel_MMFILE_") + hex.rightJustified(8, u'0');
}

QString MonitorBlockKey(int32_t clientId) {
  return QDir::tempPath() + u'/' + MonitorBlockName(clientId);
}

QString MonitorBlockLockKey(int32_t clientId) {
  return MonitorBlockKey(clientId) + QStringLiteral(".lock");
}

MonitorBlock::MonitorBlock() = default;

MonitorBlock::~MonitorBlock() = default;

bool MonitorBlock::Attach(int32_t clientId) {
  if (memory_ && memory_->isAttached() && heldClientId_ == clientId) return true;
  const QString key = MonitorBlockKey(clientId);
  // What stands at the key is taken for the block's key file, and removed with the block.
  if (const FileRefusal refusal = LookAtOwnFilePlace(key); !refusal.IsEmpty()) {
    fault_ = QStringLiteral("The monitor's block file %1 cannot be used (%2)").arg(key, refusal.Said());
    memory_.reset();
    return false;
  }
  fault_.clear();
  memory_ = std::make_unique<QSharedMemory>();
  memory_->setNativeKey(key);
  lock_ = std::make_unique<QSystemSemaphore>(MonitorBlockLockKey(clientId), 1, QSystemSemaphore::Open);
  heldClientId_ = clientId;
  if (memory_->attach(QSharedMemory::ReadWrite)) {
    if (memory_->size() >= kMonitorRecordSize) return true;
  } else if (memory_->create(kMonitorBlockSize, QSharedMemory::ReadWrite)) {
    std::memset(memory_->data(), 0, kMonitorBlockSize);
    return true;
  }
  memory_.reset();
  return false;
}

bool MonitorBlock::WriteRecord(int32_t clientId, const QByteArray& record) {
  if (!Attach(clientId)) return false;
  // The monitor reads the block from another process; under the block's lock it sees either the
  // previous record or this one, never half of each.
  if (!lock_->acquire()) return false;
  const qsizetype length = std::min(record.size(), memory_->size());
  std::memcpy(memory_->data(), record.constData(), static_cast<size_t>(length));
  lock_->release();
  return true;
}

}  // namespace amb
