#pragma once
// The registration record the monitor reads from this instance's shared block: fixed offsets,
// little-endian 32-bit integers and fixed-width single-byte text fields, as the monitor expects them.
#include <QByteArray>
#include <QString>
#include <cstdint>

namespace amb {

constexpr int kMonitorRecordSize = 399;
constexpr int kMonitorBlockSize = 1024;

struct MonitorRegistration {
  int32_t WParam = 0;
  int32_t ClientId = 0;
  int32_t EngineCode = 0;
  QString Text;
  QString ServerName;
  QString DatabaseName;
  QString SqlLogin;
  QString SqlPassword;
};

// The 399 bytes of the record, in the order the monitor reads them.
QByteArray BuildMonitorRecord(const MonitorRegistration& registration);

// One text field of `width` bytes: the first width - 1 characters, one NUL, blanks up to width.
QByteArray AnsiField(const QString& value, int width);

// The Windows-1252 bytes of a text, one byte per UTF-16 unit; what that code page cannot hold
// becomes "?", as the monitor's side would convert it.
QByteArray AnsiBytes(const QString& value);

}  // namespace amb
