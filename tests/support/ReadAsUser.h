#pragma once
// This thread's file accesses made as the user nobody (or another user given by number), for a test
// run as the superuser that needs a file its user may not read, or one another user made: the other
// threads, and the process's own user, stay as they were.
#include <sys/fsuid.h>
#include <unistd.h>

namespace amb::test {

class FilesAsNobody {
 public:
  static constexpr uid_t kNobody = 65534;
  explicit FilesAsNobody(uid_t user = kNobody) {
    if (::geteuid() != 0) return;
    ::setfsgid(user);  // the group of the same number: nobody's is nogroup (65534)
    ::setfsuid(user);
    // The call answers with the user before it, so asking again tells what took.
    taken_ = static_cast<uid_t>(::setfsuid(user)) == user;
  }
  ~FilesAsNobody() {
    ::setfsuid(::geteuid());
    ::setfsgid(::getegid());
  }
  FilesAsNobody(const FilesAsNobody&) = delete;
  FilesAsNobody& operator=(const FilesAsNobody&) = delete;
  // False where this process cannot act as another user (it is not the superuser).
  bool Taken() const { return taken_; }

 private:
  bool taken_ = false;
};

}  // namespace amb::test
