#pragma once
// Carries the monitor link's messages and its shared registration block between this program and
// the monitor program.
namespace amb {

class MonitorTransport {
 public:
  virtual ~MonitorTransport() = default;
};

}  // namespace amb
