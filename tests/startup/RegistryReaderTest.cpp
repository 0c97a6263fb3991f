/*
 * Reads a registry value by its full path through a factory of key objects, here an INI file that
 * stands in for the machine registry. RecordingKey wraps each key the factory makes and each sub
 * key it opens, so every call the reader makes lands, in order, in one list. The tests check what
 * each path gives back, the calls of one walk, the code each hive name opens, where a walk stops
 * early, and how a value becomes text.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include "common/RegistryReader.h"

namespace amb {
namespace {

// Each section is a key under its hive; a key holding a value of its own name (Vendor, Product)
// lets a value be found at the key's own level, and the empty PatchLevel is a stored empty text.
const char kMachineRegistry[] =
    "[HKEY_LOCAL_MACHINE\\Software\\Hummingbird\\PowerDOCS]\n"
    "CurrentVersion=5.3.1\n"
    "PatchLevel=\n"
    "[HKEY_LOCAL_MACHINE\\Software\\Hummingbird\\Hummingbird DM Extensions API]\n"
    "CurrentVersion=5.2\n"
    "PatchLevel=7\n"
    "[HKEY_LOCAL_MACHINE\\Software\\Vendor]\n"
    "Vendor=read at the key's own level\n"
    "[HKEY_LOCAL_MACHINE\\Software\\Vendor\\Product]\n"
    "Product=named like its key\n"
    "[HKEY_USERS\\Default]\n"
    "Default=users hive\n";

// Passes every call on to the key class of the machine registry and writes it down.
class RecordingKey : public host::TrelRegistryKey {
 public:
  RecordingKey(std::unique_ptr<host::TrelRegistryKey> inner, QStringList* calls)
      : inner_(std::move(inner)), calls_(calls) {}
  bool OpenHive(int hiveCode, const QString& machine) override {
    *calls_ << QStringLiteral("OpenHive %1 '%2'").arg(QString::number(hiveCode), machine);
    return inner_->OpenHive(hiveCode, machine);
  }
  std::unique_ptr<host::TrelRegistryKey> OpenSubKey(const QString& name) const override {
    *calls_ << QStringLiteral("OpenSubKey ") + name;
    auto sub = inner_->OpenSubKey(name);
    // A sub key that does not open gives nullptr as the inner key did; one that opens is wrapped
    // in turn, so calls made on it go to the same list.
    if (!sub) return nullptr;
    return std::make_unique<RecordingKey>(std::move(sub), calls_);
  }
  QVariant ReadValue(const QString& name) const override {
    *calls_ << QStringLiteral("ReadValue ") + name;
    return inner_->ReadValue(name);
  }

 private:
  std::unique_ptr<host::TrelRegistryKey> inner_;
  QStringList* calls_;
};

class RegistryReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file = dir.path() + QStringLiteral("/machine.ini");
    QFile ini(file);
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(kMachineRegistry);
  }

  // A new recording key over a fresh INI key each time the reader asks, all writing into calls;
  // calls is never cleared here, so a test that reads more than once clears it itself.
  RegistryKeyFactory Registry() {
    return [this] { return std::make_unique<RecordingKey>(host::CreateIniRegistryKey(file), &calls); };
  }

  QTemporaryDir dir;
  QString file;
  QStringList calls;
};

TEST_F(RegistryReaderTest, ReadsValuesByFullPath) {
  struct Case {
    const char* path;
    QVariant expected;  // invalid: nothing found
  };
  const Case cases[] = {
      {"HKEY_LOCAL_MACHINE\\Software\\Hummingbird\\PowerDOCS\\CurrentVersion", QStringLiteral("5.3.1")},
      {"hkey_local_machine\\Software\\Hummingbird\\PowerDOCS\\CurrentVersion", QStringLiteral("5.3.1")},
      {"Hkey_Users\\Default\\Default", QStringLiteral("users hive")},
      {"HKLM\\Software\\Hummingbird\\PowerDOCS\\CurrentVersion", {}},
      {"HKEY_LOCAL_MACHINE", {}},
      {"", {}},
      {"HKEY_LOCAL_MACHINE\\Software\\Hummingbird\\PowerDOCS\\Missing", {}},
      {"HKEY_LOCAL_MACHINE\\Software\\Hummingbird\\PowerDOCS\\", {}},
      {"HKEY_LOCAL_MACHINE\\Software\\Vendor\\Product\\", QStringLiteral("named like its key")},
      // The value read one level up stays the answer when the last element finds nothing.
      {"HKEY_LOCAL_MACHINE\\Software\\Vendor\\Missing", QStringLiteral("read at the key's own level")},
      // A stored empty text is a value: it replaces what an earlier element found.
      {"HKEY_LOCAL_MACHINE\\Software\\Hummingbird\\PowerDOCS\\PatchLevel", QString()},
      {"HKEY_LOCAL_MACHINE\\Software\\Hummingbird\\Hummingbird DM Extensions API\\PatchLevel",
       QStringLiteral("7")},
  };
  for (const Case& c : cases) {
    const QVariant value = ReadRegistryValue(QString::fromLatin1(c.path), Registry());
    // Validity and text are both compared: an invalid expected value means nothing found, while
    // the stored empty PatchLevel must come back valid and empty.
    EXPECT_EQ(value.isValid(), c.expected.isValid()) << c.path;
    EXPECT_EQ(value.toString(), c.expected.toString()) << c.path;
  }
}

TEST_F(RegistryReaderTest, WalksEveryElementAsKeyAndAsValue) {
  ReadRegistryValue(QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Hummingbird\\PowerDOCS\\CurrentVersion"),
                    Registry());
  // The hive is opened first, with code 4; then each element, the last one too, is opened as a sub
  // key and then read as a value.
  EXPECT_EQ(calls, (QStringList{
                       "OpenHive 4 ''",
                       "OpenSubKey Software",
                       "ReadValue Software",
                       "OpenSubKey Hummingbird",
                       "ReadValue Hummingbird",
                       "OpenSubKey PowerDOCS",
                       "ReadValue PowerDOCS",
                       "OpenSubKey CurrentVersion",
                       "ReadValue CurrentVersion",
                   }));
}

TEST_F(RegistryReaderTest, HiveNamesGiveTheirCodes) {
  const std::pair<const char*, int> hives[] = {
      {"HKEY_CLASSES_ROOT", 1},  {"HKEY_CURRENT_CONFIG", 2}, {"hkey_current_user", 3},
      {"HKEY_LOCAL_MACHINE", 4}, {"HKEY_USERS", 5},
  };
  for (const auto& [hive, code] : hives) {
    calls.clear();
    ReadRegistryValue(QString::fromLatin1(hive) + QStringLiteral("\\Value"), Registry());
    // Only the first call is checked: the hive name, in any case, picks the code, and the rest of
    // the path does not matter here.
    ASSERT_FALSE(calls.isEmpty()) << hive;
    EXPECT_EQ(calls.first(), QStringLiteral("OpenHive %1 ''").arg(code)) << hive;
  }
  calls.clear();
  // A hive name outside the five reaches no key: not even OpenHive is called.
  ReadRegistryValue(QStringLiteral("HKEY_DYN_DATA\\Value"), Registry());
  EXPECT_TRUE(calls.isEmpty()) << "an unknown hive creates no key object";
}

TEST_F(RegistryReaderTest, StopsWhenTheRestRepeatsTheElement) {
  // The rest after Software is Software again, so the walk ends once the first element is opened
  // and read, without opening it a second time.
  ReadRegistryValue(QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Software"), Registry());
  EXPECT_EQ(calls, (QStringList{"OpenHive 4 ''", "OpenSubKey Software", "ReadValue Software"}));
}

TEST_F(RegistryReaderTest, MissingKeyClassGivesNothing) {
  const QVariant value = ReadRegistryValue(
      QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Hummingbird\\PowerDOCS\\CurrentVersion"),
      [] { return std::unique_ptr<host::TrelRegistryKey>(); });
  EXPECT_FALSE(value.isValid());
}

TEST(RegistryValueTextTest, NumbersAsDigitsMissingAsEmpty) {
  // An invalid value, nothing found, is empty text; an int or a double is written in digits, 7 as
  // "7" and 5.25 as "5.25".
  EXPECT_EQ(RegistryValueText(QVariant()), QString());
  EXPECT_EQ(RegistryValueText(QVariant(QStringLiteral("5.3.1"))), QStringLiteral("5.3.1"));
  EXPECT_EQ(RegistryValueText(QVariant(7)), QStringLiteral("7"));
  EXPECT_EQ(RegistryValueText(QVariant(5.25)), QStringLiteral("5.25"));
}

}  // namespace
}  // namespace amb
