#pragma once
// The base of every DM API object. The platform's objects are reference counted and can be "lost"
// (the server or the session went away); a lost object stays reachable but answers nothing, so a
// caller treats `!obj || !obj->IsAlive()` the way the system treats an object that is nothing.
// Calls never throw: a failing call returns its empty value and leaves the reason in LastError.
#include <QString>
#include <memory>

namespace amb::dm {

// Why the last call failed when every next statement on the library would fail the same way:
// its store is full, cannot be written any more, is out of reach (gone, or its disk or server does
// not answer), or another program holds it locked past the time a statement waits for it. A wait
// that a stop request cut short is told apart: nobody knows yet what held the library.
enum class StoreFault { None, Full, ReadOnly, Lost, Locked, WaitStopped };

struct StoreFaultInfo {
  StoreFault Kind = StoreFault::None;
  QString Place;   // where the library's data lives: its file, or its server and database
  QString Reason;  // the system's own words for it ("No space left on device")
};

// Number 0 means no error. Source names the component that failed; Text is the platform's message.
struct DmErrorInfo {
  int Number = 0;
  QString Source;
  QString Text;
  // The fault of the library's store behind the error, when the call failed on one.
  StoreFaultInfo Fault;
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
