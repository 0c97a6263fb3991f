/*
 * Checks the byte layout of the registration record the monitor reads, and the names of the shared
 * blocks that hold it. AnsiField turns text into a fixed-width single-byte field.
 * BuildMonitorRecord lays a MonitorRegistration out as little-endian integers followed by such
 * fields. MonitorBlockName and MonitorBlockKey name each client's block. The expected bytes are
 * built here by hand rather than through the code under test, so every offset is checked against
 * independent values.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "platform/monitor/MonitorBlock.h"
#include "platform/monitor/MonitorRecord.h"

using namespace amb;

namespace {

// Emits the four bytes lowest first; for example 399 (0x18F) gives 8F 01 00 00.
QByteArray Int32Le(uint32_t value) {
  QByteArray bytes;
  for (int i = 0; i < 4; ++i) bytes.append(static_cast<char>((value >> (8 * i)) & 0xFF));
  return bytes;
}

// A field as the monitor reads it: the content, one NUL, blanks up to the width.
QByteArray Field(const QByteArray& content, int width) {
  // Expects content shorter than width; "pw" at width 32 gives 'p', 'w', one NUL and 29 blanks.
  return content + '\0' + QByteArray(width - 1 - content.size(), ' ');
}

}  // namespace

// At most width-1 characters survive, so the NUL always fits. At width 32, 31 or more x's all give
// 31 x's and the NUL with no blank, while 30 x's leave one blank.
TEST(MonitorRecord, TextFieldsKeepWidthMinusOneCharactersThenNulThenBlanks) {
  struct Case {
    QString value;
    int width;
    QByteArray expected;
  } cases[] = {
      {"", 32, QByteArray(1, '\0') + QByteArray(31, ' ')},
      {"SRV01", 32, QByteArray("SRV01") + '\0' + QByteArray(26, ' ')},
      {QString(30, u'x'), 32, QByteArray(30, 'x') + '\0' + ' '},
      {QString(31, u'x'), 32, QByteArray(31, 'x') + '\0'},
      {QString(32, u'x'), 32, QByteArray(31, 'x') + '\0'},
      {QString(40, u'x') + "tail", 32, QByteArray(31, 'x') + '\0'},
      {QString(253, u'L'), 255, QByteArray(253, 'L') + '\0' + ' '},
      {QString(254, u'L'), 255, QByteArray(254, 'L') + '\0'},
      {QString(300, u'L'), 255, QByteArray(254, 'L') + '\0'},
      // Single-byte text in the monitor's code page: Latin-1 letters as they are, the Windows-1252
      // extras in 0x80-0x9F, anything else "?".
      {QString::fromUtf8("Müller"), 8, QByteArray("M\xFCller") + '\0' + ' '},
      {QString::fromUtf8("€5 – “x”"), 10,
       QByteArray("\x80"
                  "5 \x96 \x93x\x94") +
           '\0' + ' '},
      {QString::fromUtf8("Ωπ\u0085"), 5, QByteArray("???") + '\0' + ' '},
  };
  for (const Case& c : cases) {
    const QByteArray field = AnsiField(c.value, c.width);
    // The size is asserted first, so a wrong width stops the case before the byte comparison.
    ASSERT_EQ(field.size(), c.width) << c.value.toStdString();
    EXPECT_EQ(field, c.expected) << c.value.toStdString();
  }
}

TEST(MonitorRecord, RecordLaysOutTheRegistrationAtItsOffsets) {
  MonitorRegistration registration;
  registration.WParam = 120;
  registration.ClientId = 0x12345678;
  registration.EngineCode = -1;
  registration.Text = QStringLiteral("Ambrellis on ") + QString(280, u'N');
  registration.ServerName = QStringLiteral("SQLHOST\\INST");
  registration.DatabaseName = QStringLiteral("DMDB");
  registration.SqlLogin = QStringLiteral("DOCSADM");
  registration.SqlPassword = QStringLiteral("pw");

  const QByteArray record = BuildMonitorRecord(registration);

  // 399 is four 4-byte integers (16), the 255-byte text and four 32-byte fields (128); the first
  // integer holds this size.
  ASSERT_EQ(record.size(), 399);
  EXPECT_EQ(record.mid(0, 4), Int32Le(399));
  EXPECT_EQ(record.mid(4, 4), Int32Le(120));
  // ClientId 0x12345678 is laid out lowest byte first.
  EXPECT_EQ(record.mid(8, 4), QByteArray("\x78\x56\x34\x12"));
  // EngineCode -1 comes out as four 0xFF bytes, its two's-complement value.
  EXPECT_EQ(record.mid(12, 4), QByteArray(4, '\xFF'));
  // The 293-character text is cut to 254 characters: "Ambrellis on " takes 13, which leaves 241
  // N's. The NUL then fills the 255th byte, and no blank follows.
  EXPECT_EQ(record.mid(16, 255), QByteArray("Ambrellis on ") + QByteArray(241, 'N') + '\0');
  EXPECT_EQ(record.mid(271, 32), Field("SQLHOST\\INST", 32));
  EXPECT_EQ(record.mid(303, 32), Field("DMDB", 32));
  EXPECT_EQ(record.mid(335, 32), Field("DOCSADM", 32));
  EXPECT_EQ(record.mid(367, 32), Field("pw", 32));
}

TEST(MonitorBlock, NameCarriesTheClientIdAsEightUpperCaseHexDigits) {
  struct Case {
    int32_t clientId;
    const char* name;
  } cases[] = {
      {0x12ABCD, "Trel_MMFILE_0012ABCD"},
      {0, "Trel_MMFILE_00000000"},
      {-1, "Trel_MMFILE_FFFFFFFF"},
      {0x7FFFFFFF, "Trel_MMFILE_7FFFFFFF"},
  };
  // The -1 case shows the id printed as an unsigned 32-bit value. The key is that name under the
  // temp directory.
  for (const Case& c : cases) {
    EXPECT_EQ(MonitorBlockName(c.clientId), QString::fromLatin1(c.name));
    EXPECT_EQ(MonitorBlockKey(c.clientId), QDir::tempPath() + u'/' + QString::fromLatin1(c.name));
  }
}
