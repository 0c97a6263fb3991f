#pragma once
// A socket bound at a path, standing in a file's place: no file of data, and nothing to read.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QFile>
#include <QString>
#include <cstring>

namespace amb::test {

// False where the path is too long for a socket's address, or the socket cannot be bound there.
inline bool MakeSocket(const QString& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray name = QFile::encodeName(path);
  if (fd < 0 || static_cast<size_t>(name.size()) >= sizeof address.sun_path) {
    if (fd >= 0) ::close(fd);
    return false;
  }
  std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
  const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return bound;
}

}  // namespace amb::test
