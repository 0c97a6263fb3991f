// What a scheduler reads on standard error: one line per text, whatever the text holds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QTemporaryFile>
#include <cstdio>

#include "common/StandardError.h"

namespace {

// What WriteStandardError writes for `text`.
QByteArray Written(const QString& text) {
  QTemporaryFile file;
  if (!file.open()) return {};
  std::fflush(stderr);
  const int saved = ::dup(2);
  ::dup2(file.handle(), 2);
  amb::WriteStandardError(text);
  ::dup2(saved, 2);
  ::close(saved);
  file.seek(0);
  return file.readAll();
}

}  // namespace

// A folder or holder name holding a line break would write a line of its own that reads like the
// program's; a right-to-left override would show a line's text other than it is.
TEST(StandardErrorTest, ATextIsOneLineWithBreaksAndFormatCharactersEscaped) {
  const struct {
    QString text;
    QByteArray written;
  } cases[] = {
      {QStringLiteral("Error: Unable to start"), "ambrellis: Error: Unable to start\n"},
      {QStringLiteral("settings in /tmp/a\nambrellis: Warning: forged line"),
       "ambrellis: settings in /tmp/a\\nambrellis: Warning: forged line\n"},
      {QStringLiteral("held by \u202Etxt.exe"), "ambrellis: held by \\x202Etxt.exe\n"},
      {QStringLiteral("red \x1B[31m"), "ambrellis: red \\x1B[31m\n"},
      {QStringLiteral("M\u00fcller, \u6771\u4eac"), "ambrellis: M\xc3\xbcller, \xe6\x9d\xb1\xe4\xba\xac\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written.toStdString());
    EXPECT_EQ(Written(c.text), c.written);
  }
}
