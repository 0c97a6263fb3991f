#include "platform/mail/SmtpExchange.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

namespace amb::mail {

namespace {

// How long a wait lasts before the stop and the time limit are looked at again.
constexpr std::chrono::milliseconds kLook(100);

// The exchange's sockets. The client waits for some answers without looking back (the one to the
// message, the one to its goodbye): only a cut connection ends such a wait at once, so the watch cuts
// every socket when the send must end, and every socket opened later.
class Sockets {
 public:
  void Opened(curl_socket_t fd) {
    std::lock_guard<std::mutex> lock(mutex_);
    open_.insert(fd);
    if (cut_) ::shutdown(fd, SHUT_RDWR);
  }
  // The client closes its sockets through here, so a cut never reaches a number the system gave again.
  void Close(curl_socket_t fd) {
    std::lock_guard<std::mutex> lock(mutex_);
    open_.erase(fd);
    ::close(fd);
  }
  void Cut() {
    std::lock_guard<std::mutex> lock(mutex_);
    cut_ = true;
    for (curl_socket_t fd : open_) ::shutdown(fd, SHUT_RDWR);
  }

 private:
  std::mutex mutex_;
  std::set<curl_socket_t> open_;
  bool cut_ = false;
};

int NoteSocket(void* sockets, curl_socket_t fd, curlsocktype) {
  static_cast<Sockets*>(sockets)->Opened(fd);
  return CURL_SOCKOPT_OK;
}

int CloseSocket(void* sockets, curl_socket_t fd) {
  static_cast<Sockets*>(sockets)->Close(fd);
  return 0;
}

// Beside the exchange, in a thread of its own: asks for a stop and looks at the time limit at every
// look, and cuts the connection at the first of them.
class Watch {
 public:
  Watch(Sockets& sockets, int limitSeconds, const std::function<bool()>& stopRequested)
      : sockets_(sockets), deadline_(std::chrono::seconds(limitSeconds)), stopRequested_(stopRequested) {
    thread_ = std::thread([this] { Run(); });
  }
  ~Watch() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;

  bool Stopped() const { return stopped_; }
  bool TimedOut() const { return timedOut_; }
  bool Ended() const { return stopped_ || timedOut_; }

 private:
  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!done_) {
      if (stopRequested_ && stopRequested_()) return End(stopped_);
      if (deadline_.hasExpired()) return End(timedOut_);
      wake_.wait_for(lock, kLook);
    }
  }
  // The reason first: the exchange may end from the cut before this thread goes on.
  void End(std::atomic<bool>& reason) {
    reason = true;
    sockets_.Cut();
  }

  Sockets& sockets_;
  const QDeadlineTimer deadline_;
  const std::function<bool()>& stopRequested_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false;
  std::atomic<bool> stopped_{false};
  std::atomic<bool> timedOut_{false};
  std::thread thread_;
};

// The exchange, a step at a time, until it ends or the watch ends it.
CURLcode Drive(CURLM* multi, const Watch& watch) {
  for (;;) {
    if (watch.Ended()) return CURLE_ABORTED_BY_CALLBACK;
    int running = 0;
    if (curl_multi_perform(multi, &running) != CURLM_OK) return CURLE_FAILED_INIT;
    if (running == 0) {
      CURLcode result = CURLE_FAILED_INIT;
      int left = 0;
      while (const CURLMsg* message = curl_multi_info_read(multi, &left))
        if (message->msg == CURLMSG_DONE) result = message->data.result;
      return result;
    }
    const int lookMs = static_cast<int>(kLook.count());
    if (curl_multi_poll(multi, nullptr, 0, lookMs, nullptr) != CURLM_OK) return CURLE_FAILED_INIT;
  }
}

}  // namespace

ExchangeEnd RunExchange(CURL* curl, int limitSeconds, const std::function<bool()>& stopRequested) {
  CURLM* multi = curl_multi_init();
  if (!multi) return ExchangeEnd{CURLE_OUT_OF_MEMORY};
  Sockets sockets;
  curl_easy_setopt(curl, CURLOPT_SOCKOPTFUNCTION, NoteSocket);
  curl_easy_setopt(curl, CURLOPT_SOCKOPTDATA, &sockets);
  curl_easy_setopt(curl, CURLOPT_CLOSESOCKETFUNCTION, CloseSocket);
  curl_easy_setopt(curl, CURLOPT_CLOSESOCKETDATA, &sockets);
  ExchangeEnd end;
  {
    // The watch lasts until the connection is closed: the client's goodbye waits for an answer too.
    Watch watch(sockets, limitSeconds, stopRequested);
    curl_multi_add_handle(multi, curl);
    end.Code = Drive(multi, watch);
    // A message the server took is sent, whatever becomes of the goodbye.
    if (end.Code != CURLE_OK) {
      end.Stopped = watch.Stopped();
      end.TimedOut = !end.Stopped && watch.TimedOut();
    }
    curl_multi_remove_handle(multi, curl);
    curl_multi_cleanup(multi);
  }
  curl_easy_setopt(curl, CURLOPT_CLOSESOCKETFUNCTION, nullptr);
  curl_easy_setopt(curl, CURLOPT_SOCKOPTFUNCTION, nullptr);
  if (end.Code == CURLE_OPERATION_TIMEDOUT && !end.Stopped) end.TimedOut = true;
  return end;
}

}  // namespace amb::mail
