#pragma once
// A file system of a test's own for a library's file, mounted for the test and unmounted at its end:
// a small tmpfs that can be filled, or an ext4 image that an error reported on it turns read-only, as
// a failing disk does. Mounting needs the right to; a test whose disk is not mounted skips.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStorageInfo>

namespace amb::test {

class OwnDisk {
 public:
  OwnDisk(const QString& path, bool ext4) : path_(path) {
    QDir().mkpath(path);
    if (ext4) {
      const QString image = path + QStringLiteral(".img");
      mounted_ = QProcess::execute(QStringLiteral("truncate"),
                                   {QStringLiteral("-s"), QStringLiteral("64M"), image}) == 0 &&
                 QProcess::execute(QStringLiteral("mkfs.ext4"),
                                   {QStringLiteral("-q"), QStringLiteral("-F"), image}) == 0 &&
                 QProcess::execute(
                     QStringLiteral("mount"),
                     {QStringLiteral("-o"), QStringLiteral("loop,errors=remount-ro"), image, path}) == 0;
    } else {
      mounted_ = QProcess::execute(QStringLiteral("mount"),
                                   {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                    QStringLiteral("size=64m"), QStringLiteral("tmpfs"), path}) == 0;
    }
  }
  ~OwnDisk() {
    if (mounted_) QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), path_});
  }
  OwnDisk(const OwnDisk&) = delete;
  OwnDisk& operator=(const OwnDisk&) = delete;

  bool Mounted() const { return mounted_; }

  // Takes all but `bytes` of the room left.
  void FillLeaving(qint64 bytes) {
    QFile filler(path_ + QStringLiteral("/filler"));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return;
    const QByteArray block(4096, 'x');
    while (QStorageInfo(path_).bytesAvailable() > bytes + block.size())
      if (filler.write(block) != block.size()) break;
  }

  // Gives back the room FillLeaving took.
  void Unfill() { QFile::remove(path_ + QStringLiteral("/filler")); }

  // The kernel's own test switch of an ext4 file system: an error, after which it is read-only.
  bool TurnReadOnly() {
    QProcess source;
    source.start(QStringLiteral("findmnt"),
                 {QStringLiteral("-n"), QStringLiteral("-o"), QStringLiteral("SOURCE"), path_});
    source.waitForFinished();
    const QString device =
        QFileInfo(QString::fromLocal8Bit(source.readAllStandardOutput()).trimmed()).fileName();
    QFile trigger(QStringLiteral("/sys/fs/ext4/%1/trigger_fs_error").arg(device));
    if (!trigger.open(QIODevice::WriteOnly)) return false;
    return trigger.write("1") == 1;
  }

 private:
  QString path_;
  bool mounted_ = false;
};

}  // namespace amb::test
