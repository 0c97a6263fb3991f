/*
 * Tests the registry key read from an INI file: the fixture writes three key sections, two of them
 * holding values, and each test opens a hive, walks down with OpenSubKey and reads with ReadValue.
 * A key answers nothing until OpenHive succeeds. Files that are absent, unnamed or unreadable hold
 * no keys, and only the unreadable ones are reported by UnusableMachineRegistry. An environment
 * variable names the file CreateTrelRegistryKey uses.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/host/MachineRegistry.h"

namespace amb::host {
namespace {

class MachineRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file = dir.path() + QStringLiteral("/machine.ini");
    QFile ini(file);
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // A quoted value holding a comma, a key with no values and a key under another hive cover
    // quoting, empty keys and keeping hives apart.
    ini.write(
        "[HKEY_LOCAL_MACHINE\\Software\\Hummingbird\\PowerDOCS]\n"
        "CurrentVersion=5.3.1\n"
        "Comment=\"5,3 with a comma\"\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Empty Key]\n"
        "[HKEY_CURRENT_USER\\Console]\n"
        "Colour=7\n");
  }

  // Returns a fresh key opened on the given hive; a failed open is recorded as a test failure, but
  // the key is still returned.
  std::unique_ptr<TrelRegistryKey> Hive(int code) {
    auto key = CreateIniRegistryKey(file);
    EXPECT_TRUE(key->OpenHive(code, QString()));
    return key;
  }

  QTemporaryDir dir;
  QString file;
};

TEST_F(MachineRegistryTest, OpensTheFiveHivesOfThisMachineOnly) {
  auto key = CreateIniRegistryKey(file);
  for (int code = kClassesRoot; code <= kUsers; ++code) EXPECT_TRUE(key->OpenHive(code, QString())) << code;
  EXPECT_FALSE(key->OpenHive(0, QString()));
  EXPECT_FALSE(key->OpenHive(6, QString()));
  // A remote machine name is refused even for a hive that opens locally.
  EXPECT_FALSE(key->OpenHive(kLocalMachine, QStringLiteral("OTHERPC")));
}

TEST_F(MachineRegistryTest, KeyWithoutHiveHoldsNothing) {
  auto key = CreateIniRegistryKey(file);
  EXPECT_EQ(key->OpenSubKey(QStringLiteral("Software")), nullptr);
  EXPECT_FALSE(key->ReadValue(QStringLiteral("CurrentVersion")).isValid());
}

TEST_F(MachineRegistryTest, WalksKeysInAnyLetterCase) {
  auto software = Hive(kLocalMachine)->OpenSubKey(QStringLiteral("SOFTWARE"));
  ASSERT_NE(software, nullptr);
  auto vendor = software->OpenSubKey(QStringLiteral("hummingbird"));
  ASSERT_NE(vendor, nullptr);
  auto client = vendor->OpenSubKey(QStringLiteral("PowerDOCS"));
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(client->ReadValue(QStringLiteral("currentversion")).toString(), QStringLiteral("5.3.1"));
  EXPECT_EQ(client->ReadValue(QStringLiteral("Comment")).toString(), QStringLiteral("5,3 with a comma"));
}

TEST_F(MachineRegistryTest, MissingKeysAndValuesFail) {
  auto machine = Hive(kLocalMachine);
  EXPECT_EQ(machine->OpenSubKey(QStringLiteral("Hardware")), nullptr);
  EXPECT_EQ(machine->OpenSubKey(QString()), nullptr);
  // A failed open leaves the key in use unchanged.
  EXPECT_NE(machine->OpenSubKey(QStringLiteral("Software")), nullptr);
  // The path is walked by chaining the keys each OpenSubKey returns.
  auto client =
      Hive(kLocalMachine)->OpenSubKey(QStringLiteral("Software"))->OpenSubKey(QStringLiteral("Hummingbird"));
  ASSERT_NE(client, nullptr);
  EXPECT_FALSE(client->ReadValue(QStringLiteral("CurrentVersion")).isValid());  // one level too high
  // Values belong to their hive.
  EXPECT_EQ(Hive(kCurrentUser)->OpenSubKey(QStringLiteral("Console"))->ReadValue(QStringLiteral("Colour")),
            QVariant(QStringLiteral("7")));
  // Console exists only in the current user's section, so under the users hive it is not found.
  EXPECT_EQ(Hive(kUsers)->OpenSubKey(QStringLiteral("Console")), nullptr);
}

TEST_F(MachineRegistryTest, KeyWithoutValuesExists) {
  auto software = Hive(kLocalMachine)->OpenSubKey(QStringLiteral("Software"));
  ASSERT_NE(software, nullptr);
  auto empty = software->OpenSubKey(QStringLiteral("Empty Key"));
  ASSERT_NE(empty, nullptr);
  // Reading a value named like the key itself finds nothing, yet the key itself opened.
  EXPECT_FALSE(empty->ReadValue(QStringLiteral("Empty Key")).isValid());
}

TEST_F(MachineRegistryTest, MissingFileHoldsNoValues) {
  auto key = CreateIniRegistryKey(dir.path() + QStringLiteral("/absent.ini"));
  // A missing file still lets the hive open; it simply holds no keys.
  ASSERT_TRUE(key->OpenHive(kLocalMachine, QString()));
  EXPECT_EQ(key->OpenSubKey(QStringLiteral("Software")), nullptr);
  EXPECT_FALSE(key->ReadValue(QStringLiteral("Software")).isValid());
}

// No file, or none named, is a machine without the keys; a file that is there and cannot be read is
// said with what to do, and holds no keys.
TEST_F(MachineRegistryTest, AFileThatCannotBeReadIsSaidAndHoldsNoValues) {
  EXPECT_EQ(UnusableMachineRegistry(file), QString());
  EXPECT_EQ(UnusableMachineRegistry(QString()), QString());
  EXPECT_EQ(UnusableMachineRegistry(dir.path() + QStringLiteral("/absent.ini")), QString());
  const QString pipe = dir.path() + QStringLiteral("/pipe.ini");
  // A named pipe, a link to nothing and a folder are each there yet cannot be read as a file.
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  const QString gone = dir.path() + QStringLiteral("/gone.ini");
  ASSERT_TRUE(QFile::link(dir.path() + QStringLiteral("/nowhere"), gone));
  for (const QString& odd : {pipe, gone, dir.path()}) {
    SCOPED_TRACE(odd.toStdString());
    // The message carries a reason and a step to take, joined by a spaced dash.
    EXPECT_TRUE(UnusableMachineRegistry(odd).contains(QStringLiteral(" - "))) << "a reason and a step";
    auto key = CreateIniRegistryKey(odd);
    ASSERT_TRUE(key->OpenHive(kLocalMachine, QString()));
    EXPECT_EQ(key->OpenSubKey(QStringLiteral("Software")), nullptr);
  }
}

TEST_F(MachineRegistryTest, ConfiguredFileComesFromTheEnvironment) {
  // The previous value is put back at the end when there was one, so later tests see the variable
  // as it was.
  const QByteArray saved = qgetenv("AMBRELLIS_MACHINE_REGISTRY");
  qputenv("AMBRELLIS_MACHINE_REGISTRY", file.toUtf8());
  EXPECT_EQ(MachineRegistryFile(), file);
  auto key = CreateTrelRegistryKey();
  ASSERT_TRUE(key->OpenHive(kCurrentUser, QString()));
  EXPECT_NE(key->OpenSubKey(QStringLiteral("Console")), nullptr);

  qunsetenv("AMBRELLIS_MACHINE_REGISTRY");
  EXPECT_EQ(MachineRegistryFile(), QString());
  // With the variable unset no file is named, so the hive opens but holds no keys.
  auto unconfigured = CreateTrelRegistryKey();
  ASSERT_TRUE(unconfigured->OpenHive(kCurrentUser, QString()));
  EXPECT_EQ(unconfigured->OpenSubKey(QStringLiteral("Console")), nullptr);
  if (!saved.isNull()) qputenv("AMBRELLIS_MACHINE_REGISTRY", saved);
}

}  // namespace
}  // namespace amb::host
