#pragma once
// Device nodes a test makes in its own folder, standing in for the machine's own: a test that needs a
// device at a path (or a link to one) never names the machine's, which a fault in the program under
// test would write through or replace.
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <QFile>
#include <QString>

namespace amb::test {

// The character devices of the kernel's memory driver, as the machine's own null, zero and full are.
enum class Device { Null = 3, Zero = 5, Full = 7 };

// Makes at `path` a character device that acts as `device` does; false where the machine does not
// let the test make one (a user without the right to make nodes, a file system that holds none).
inline bool MakeDeviceNode(const QString& path, Device device = Device::Null) {
  return ::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0600,
                 makedev(1, static_cast<unsigned>(device))) == 0;
}

// Makes a device node at `node`, in the test's folder, unless one stands there already, and a link
// to it at `link`; false where either cannot be made.
inline bool MakeLinkToDeviceNode(const QString& link, const QString& node, Device device = Device::Null) {
  struct stat facts {};
  const bool there = ::lstat(QFile::encodeName(node).constData(), &facts) == 0 && S_ISCHR(facts.st_mode);
  return (there || MakeDeviceNode(node, device)) && QFile::link(node, link);
}

}  // namespace amb::test
