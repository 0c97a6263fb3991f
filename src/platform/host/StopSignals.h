#pragma once
// The requests to stop that the system sends a process (a session that ends, a service stop, Ctrl+C
// in a terminal): SIGTERM, SIGINT and SIGHUP. Their handler only writes a byte into a pipe; the
// event loop reads it and calls `onStop` there, where the program may do anything.
#include <QObject>
#include <QString>
#include <functional>

class QSocketNotifier;

namespace amb::host {

class StopSignals : public QObject {
 public:
  // Takes the three signals over for the life of this object (see CatchStopSignals); there is one
  // such object at a time.
  explicit StopSignals(std::function<void(int signal)> onStop);
  ~StopSignals() override;
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

 private:
  void Deliver();

  std::function<void(int)> onStop_;
  QSocketNotifier* notifier_ = nullptr;
};

// Takes the three signals over at once, the first thing a process does: a stop that comes before the
// event loop runs waits in the pipe for the StopSignals made later, and FirstStopSignal tells of it
// at once. A signal the process was started with ignored (nohup) is left ignored. Idempotent.
void CatchStopSignals();

// The first stop signal this process received, 0 while none came.
int FirstStopSignal();

// "SIGTERM", "SIGINT" or "SIGHUP"; "signal N" for any other.
QString StopSignalName(int signal);

}  // namespace amb::host
