/*
 * Builds the monitor's registration record as bytes: four little-endian 32-bit numbers, then five
 * fixed-width text fields, each written one byte per UTF-16 unit in Windows-1252 form and padded
 * to its width.
 */
#include "platform/monitor/MonitorRecord.h"

#include <QtEndian>
#include <array>

namespace amb {

namespace {

constexpr int kTextWidth = 255;
constexpr int kShortFieldWidth = 32;

// Windows-1252 puts printable characters where Latin-1 has its C1 controls.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// A unit found in the table becomes 0x80 plus its index (index 3 gives 0x83); any other unit up to
// 0xFF outside 0x80–0x9F keeps its value (0x00E9 gives 0xE9); anything else becomes '?'.
char AnsiByte(char16_t unit) {
  for (size_t i = 0; i < kCp1252High.size(); ++i) {
    if (kCp1252High[i] == unit) return static_cast<char>(0x80 + i);
  }
  const bool c1Control = unit >= 0x80 && unit <= 0x9F;
  if (unit <= 0xFF && !c1Control) return static_cast<char>(unit);
  return '?';
}

void AppendInt32(QByteArray& out, int32_t value) {
  char bytes[4];
  qToLittleEndian<int32_t>(value, bytes);
  out.append(bytes, 4);
}

}  // namespace

QByteArray AnsiBytes(const QString& value) {
  QByteArray out;
  out.reserve(value.size());
  for (QChar c : value) out.append(AnsiByte(c.unicode()));
  return out;
}

// The field always takes exactly `width` bytes: with width 32, at most 31 units, a NUL, then
// blanks; an empty value gives a NUL and 31 blanks.
QByteArray AnsiField(const QString& value, int width) {
  QByteArray field = AnsiBytes(value.left(width - 1));
  field.append('\0');
  field.append(width - field.size(), ' ');
  return field;
}

// Starts with kMonitorRecordSize as its size word; the fields add up to 16 + 255 + 4 × 32 = 399
// bytes.
QByteArray BuildMonitorRecord(const MonitorRegistration& registration) {
  QByteArray record;
  record.reserve(kMonitorRecordSize);
  AppendInt32(record, kMonitorRecordSize);
  AppendInt32(record, registration.WParam);
  AppendInt32(record, registration.ClientId);
  AppendInt32(record, registration.EngineCode);
  record += AnsiField(registration.Text, kTextWidth);
  record += AnsiField(registration.ServerName, kShortFieldWidth);
  record += AnsiField(registration.DatabaseName, kShortFieldWidth);
  record += AnsiField(registration.SqlLogin, kShortFieldWidth);
  record += AnsiField(registration.SqlPassword, kShortFieldWidth);
  return record;
}

}  // namespace amb
