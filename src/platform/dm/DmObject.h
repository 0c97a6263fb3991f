#pragma once
// The base of every DM API object. The platform's objects are reference counted and can be "lost"
// (the server or the session went away); a lost object stays reachable but answers nothing, so a
// caller treats `!obj || !obj->IsAlive()` the way the system treats an object that is nothing.
// Calls never throw: a failing call returns its empty value and leaves the reason in LastError.
#include <QString>
#include <memory>

namespace amb::dm {

// Number 0 means no error. Source names the component that failed; Text is the platform's message.
struct DmErrorInfo {
  int Number = 0;
  QString Source;
  QString Text;
  bool IsError() const { return Number != 0; }
};

class DmObject {
 public:
  virtual ~DmObject() = default;
  virtual bool IsAlive() const = 0;
  // The error of the last call on this object that failed (cleared by the next call that succeeds
  // where the role says so; profiles and folders keep theirs until the next save or open).
  virtual DmErrorInfo LastError() const = 0;
};

using DmObjectPtr = std::shared_ptr<DmObject>;

}  // namespace amb::dm
