#pragma once
// One exchange with the mail server, driven to its end, its time limit or a stop, whichever comes first.
#include <curl/curl.h>

#include <functional>

namespace amb::mail {

struct ExchangeEnd {
  CURLcode Code = CURLE_FAILED_INIT;
  bool Stopped = false;   // a stop was asked for before the exchange ended
  bool TimedOut = false;  // the time limit came before the exchange ended
};

// Runs the exchange the handle is set up for. `stopRequested` is asked from a thread of its own, about
// ten times a second, while the exchange runs.
ExchangeEnd RunExchange(CURL* curl, int limitSeconds, const std::function<bool()>& stopRequested);

}  // namespace amb::mail
