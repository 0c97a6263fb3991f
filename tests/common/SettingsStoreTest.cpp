#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include "common/SettingsStore.h"

using namespace amb;

TEST(SettingsStoreTest, ValuesAreAddressedByApplicationSectionAndKey) {
  QTemporaryDir dir;
  SettingsStore store(dir.path());
  EXPECT_EQ(
      store.GetSetting(kProductName, QStringLiteral("General"), QStringLiteral("Loop"), QStringLiteral("0")),
      QStringLiteral("0"));

  struct Case {
    QString application, section, key, value;
  } cases[] = {
      {kProductName, QStringLiteral("General"), QStringLiteral("Loop"), QStringLiteral("-1")},
      {kTrelApplication, QStringLiteral("General"), QStringLiteral("Loop"), QStringLiteral("0")},
      {kProductName, QStringLiteral("Save Rules LIB/ONE"), QStringLiteral("a\\b/c d"), QStringLiteral("x")},
      {kProductName, QStringLiteral("LIBRARY"), QStringLiteral("***DEFAULT RULE***"), QStringLiteral("0")},
  };
  for (const Case& c : cases) store.SaveSetting(c.application, c.section, c.key, c.value);
  ASSERT_TRUE(store.Sync());

  SettingsStore reopened(dir.path());
  for (const Case& c : cases)
    EXPECT_EQ(reopened.GetSetting(c.application, c.section, c.key), c.value) << c.section.toStdString();
  EXPECT_EQ(reopened.Keys(kProductName, QStringLiteral("Save Rules LIB/ONE")),
            QStringList{QStringLiteral("a\\b/c d")});

  reopened.DeleteSetting(kProductName, QStringLiteral("General"), QStringLiteral("Loop"));
  EXPECT_EQ(reopened.GetSetting(kProductName, QStringLiteral("General"), QStringLiteral("Loop"),
                                QStringLiteral("d")),
            QStringLiteral("d"));
  EXPECT_EQ(reopened.GetSetting(kTrelApplication, QStringLiteral("General"), QStringLiteral("Loop")),
            QStringLiteral("0"));
  reopened.DeleteSetting(kProductName, QStringLiteral("LIBRARY"));
  EXPECT_TRUE(reopened.Keys(kProductName, QStringLiteral("LIBRARY")).isEmpty());
}

namespace {
QString IniFile(const QTemporaryDir& dir) {
  return dir.path() + u'/' + kProductName + QStringLiteral(".ini");
}

void WriteIniAsAnotherProcess(const QTemporaryDir& dir, const QByteArray& text) {
  QFile file(IniFile(dir));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(text);
}

QByteArray IniOnDisk(const QTemporaryDir& dir) {
  QFile file(IniFile(dir));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
}  // namespace

// The store keeps its files open for the program's life; what another process writes meanwhile must
// still be read, and this store's own writes must not undo the other process's keys.
TEST(SettingsStoreTest, AnotherProcessesWritesAreReadAndKeptBesideOwnWrites) {
  QTemporaryDir dir;
  SettingsStore store(dir.path());
  const QString library = QStringLiteral("MAINLIB");
  const QString unique = QStringLiteral("UniqueNameWarning");
  EXPECT_EQ(store.GetSetting(kProductName, library, unique, QStringLiteral("0")), QStringLiteral("0"));

  WriteIniAsAnotherProcess(dir, "[MAINLIB]\nUniqueNameWarning=-1\n");
  EXPECT_EQ(store.GetSetting(kProductName, library, unique, QStringLiteral("0")), QStringLiteral("-1"));
  EXPECT_EQ(store.Keys(kProductName, library), QStringList{unique});

  WriteIniAsAnotherProcess(dir, "[MAINLIB]\nUniqueNameWarning=-1\nRULEA=0\n");
  store.SaveSetting(kProductName, QStringLiteral("General"), QStringLiteral("Top"), QStringLiteral("120"));
  store.Sync();

  const QByteArray onDisk = IniOnDisk(dir);
  EXPECT_TRUE(onDisk.contains("Top=120")) << onDisk.toStdString();
  EXPECT_TRUE(onDisk.contains("UniqueNameWarning=-1")) << onDisk.toStdString();
  EXPECT_TRUE(onDisk.contains("RULEA=0")) << onDisk.toStdString();
}

TEST(SettingsStoreTest, WritesReachTheFileAtSyncAndWhenTheStoreIsLetGo) {
  QTemporaryDir dir;
  {
    SettingsStore store(dir.path());
    store.SaveSetting(kProductName, QStringLiteral("LIBRARY"), QStringLiteral("RULEA"), QStringLiteral("0"));
    store.Sync();
    EXPECT_TRUE(IniOnDisk(dir).contains("RULEA=0"));
    store.SaveSetting(kProductName, QStringLiteral("LIBRARY"), QStringLiteral("RULEB"), QStringLiteral("-1"));
  }
  EXPECT_TRUE(IniOnDisk(dir).contains("RULEB=-1"));
}

// The store writes its files itself and reads them back itself; the files are those the Qt settings
// class reads and writes, both ways, whatever a key or a value holds.
TEST(SettingsStoreTest, FilesAgreeWithTheQtSettingsClassBothWays) {
  const struct {
    QString section, key, value;
  } cases[] = {
      {QStringLiteral("General"), QStringLiteral("Top"), QStringLiteral("120")},
      {QStringLiteral("MAINLIB"), QStringLiteral("***DEFAULT RULE***"), QStringLiteral("0")},
      {QStringLiteral("Save Rules LIB/ONE"), QStringLiteral("a\\b/c d"), QStringLiteral(" padded ")},
      {QStringLiteral("Lists"), QStringLiteral("comma"), QStringLiteral("a, b;c=d")},
      {QStringLiteral("Quotes"), QStringLiteral("q\"uote"), QStringLiteral("say \"hi\" \\ back\\slash")},
      {QStringLiteral("Controls"), QStringLiteral("breaks"),
       QStringLiteral("one\r\ntwo\tthree\x01"
                      "a\x7f")},
      {QStringLiteral("Typed"), QStringLiteral("at"), QStringLiteral("@Variant(not really)")},
      {QStringLiteral("Typed"), QStringLiteral("invalid"), QStringLiteral("@Invalid()")},
      {QStringLiteral("Wide"), QStringLiteral("Müller東京"), QStringLiteral("Ünïcødé 東京 \U0001F600")},
      {QStringLiteral("Empty"), QStringLiteral("none"), QString()},
  };
  const auto flat = [](const QString& section, const QString& key) {
    QString s = section, k = key;
    s.replace(u'/', u'\x01').replace(u'\\', u'\x02');
    k.replace(u'/', u'\x01').replace(u'\\', u'\x02');
    return s + u'/' + k;
  };
  {
    QTemporaryDir dir;
    {
      SettingsStore store(dir.path());
      for (const auto& c : cases) store.SaveSetting(kProductName, c.section, c.key, c.value);
    }
    QSettings read(IniFile(dir), QSettings::IniFormat);
    for (const auto& c : cases)
      EXPECT_EQ(read.value(flat(c.section, c.key)).toString(), c.value) << c.key.toStdString();
  }
  {
    QTemporaryDir dir;
    {
      QSettings written(IniFile(dir), QSettings::IniFormat);
      for (const auto& c : cases) written.setValue(flat(c.section, c.key), c.value);
    }
    SettingsStore store(dir.path());
    for (const auto& c : cases)
      EXPECT_EQ(store.GetSetting(kProductName, c.section, c.key, QStringLiteral("(none)")), c.value)
          << c.key.toStdString();
  }
}
