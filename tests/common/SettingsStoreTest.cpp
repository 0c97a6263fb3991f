#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSettings>
#include <QSysInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "DeviceNode.h"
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

namespace {
// The file's mode bits: the owner's, the group's and others', whoever asks.
QFileDevice::Permissions ModeOf(const QString& path) {
  return QFileInfo(path).permissions() &
         ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
}

QByteArray RandomBytes(int count) {
  QRandomGenerator random(71);
  QByteArray bytes(count, '\0');
  for (char& c : bytes) c = static_cast<char>(random.bounded(256));
  return bytes;
}
}  // namespace

// A settings file that is there but cannot be taken up is neither read as empty nor replaced: the
// keys it holds would give way to defaults. A save to it is refused and said, and the file stays.
TEST(SettingsStoreTest, AFileThatCannotBeReadOrParsedIsKeptAndSaid) {
  const struct {
    const char* name;
    QByteArray text;
    bool unreadable = false;  // the user may not read it
  } cases[] = {
      {"random bytes", RandomBytes(4096)},
      {"cut inside a quoted value", "[MAINLIB]\nRULEA=0\n\n[General]\nPath=\"/home/us"},
      {"cut inside a section line", "[MAINLIB]\nRULEA=0\n\n[Gene"},
      {"not UTF-8", "[MAINLIB]\nRULEA=0\nName=M\xfcller\n"},
      {"a NUL byte", QByteArray("[MAINLIB]\nRULEA=0\0\n", 19)},
      {"unreadable by the user", "[MAINLIB]\nRULEA=0\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.unreadable && ::geteuid() == 0) {
      std::printf("skipped \"%s\": the superuser reads a file of any mode\n", c.name);
      continue;
    }
    QTemporaryDir dir;
    WriteIniAsAnotherProcess(dir, c.text);
    if (c.unreadable) {
      ASSERT_TRUE(QFile(IniFile(dir)).setPermissions(QFileDevice::WriteOwner));
    }
    QStringList reports;
    {
      SettingsStore store(dir.path());
      store.SetSaveFailureReport([&reports](const QString& text) { reports << text; });
      store.SaveSetting(kProductName, QStringLiteral("General"), QStringLiteral("LogMethod"),
                        QStringLiteral("1"));
      EXPECT_FALSE(store.Sync());
    }
    QFile(IniFile(dir)).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(IniOnDisk(dir), c.text);
    ASSERT_EQ(reports.size(), 1) << reports.join(u'\n').toStdString();
    EXPECT_TRUE(reports.first().contains(IniFile(dir))) << reports.first().toStdString();
  }
}

// What is no regular file in the settings file's place is never opened where it would wait (a
// named pipe), never taken as empty, and never replaced by a save (a device, also through a link,
// which would replace the system's /dev/null): it is said, with what to do, and stays what it was.
TEST(SettingsStoreTest, WhatIsNoRegularFileIsNeitherReadNorReplaced) {
  const struct {
    const char* name;
    std::function<bool(const QString& file, const QString& dir)> make;
    const char* said;
  } cases[] = {
      {"a named pipe",
       [](const QString& file, const QString&) {
         return ::mkfifo(QFile::encodeName(file).constData(), 0600) == 0;
       },
       "it is a named pipe (FIFO), not a regular file - Remove it"},
      {"a device", [](const QString& file, const QString&) { return test::MakeDeviceNode(file); },
       "it is a character device, not a regular file - Remove it"},
      {"a link to a device",
       [](const QString& file, const QString& dir) {
         return test::MakeLinkToDeviceNode(file, dir + QStringLiteral("/node"));
       },
       "it is a character device, not a regular file - Remove it"},
      {"a folder", [](const QString& file, const QString&) { return QDir().mkdir(file); }, "Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const QString file = IniFile(dir);
    if (!c.make(file, dir.path())) {
      std::printf("skipped \"%s\": it cannot be made here\n", c.name);
      continue;
    }
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &before), 0);
    QStringList reports;
    {
      SettingsStore store(dir.path());
      store.SetSaveFailureReport([&reports](const QString& text) { reports << text; });
      EXPECT_TRUE(store.Unusable(kProductName).startsWith(QLatin1String(c.said)))
          << store.Unusable(kProductName).toStdString();
      store.SaveSetting(kProductName, QStringLiteral("General"), QStringLiteral("BatchSize"),
                        QStringLiteral("0"));
      EXPECT_FALSE(store.Sync());
    }
    ASSERT_EQ(reports.size(), 1) << reports.join(u'\n').toStdString();
    EXPECT_TRUE(reports.first().contains(QLatin1String(c.said))) << reports.first().toStdString();
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_ino, before.st_ino) << "not replaced";
  }
}

// A settings file reached through a link that leads nowhere (a roaming folder not mounted, a
// folder gone) is no missing file: its settings are there, only out of reach. It is said, and
// nothing is taken as its defaults nor written where the link leads.
TEST(SettingsStoreTest, ALinkThatLeadsNowhereIsKeptAndSaid) {
  const struct {
    const char* name;
    const char* target;  // under the test's folder
    const char* file;    // a plain file made on the way, if any
  } cases[] = {
      {"a link to a file that is not there", "roaming/settings.ini", nullptr},
      {"a link into a folder that is not there", "gone/roaming/settings.ini", nullptr},
      {"a link through a file", "plain/settings.ini", "plain"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("roaming")));
    if (c.file) {
      QFile plain(dir.filePath(QLatin1String(c.file)));
      ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    }
    const QString target = dir.filePath(QLatin1String(c.target));
    ASSERT_TRUE(QFile::link(target, IniFile(dir)));
    QStringList reports;
    {
      SettingsStore store(dir.path());
      store.SetSaveFailureReport([&reports](const QString& text) { reports << text; });
      const QString unusable = store.Unusable(kProductName);
      EXPECT_TRUE(
          unusable.startsWith(QStringLiteral("it is a link to %1, which cannot be reached: ").arg(target)))
          << unusable.toStdString();
      store.SaveSetting(kProductName, QStringLiteral("General"), QStringLiteral("LogMethod"),
                        QStringLiteral("1"));
      EXPECT_FALSE(store.Sync());
    }
    EXPECT_EQ(reports.size(), 1) << reports.join(u'\n').toStdString();
    EXPECT_TRUE(QFileInfo(IniFile(dir)).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(target));
  }
}

// At its end a copy writes back every option it holds; those it did not change since it read them
// are no change of its, and another copy's change made meanwhile stays.
TEST(SettingsStoreTest, AValueThisCopyDidNotChangeLeavesAnotherCopysChange) {
  QTemporaryDir dir;
  WriteIniAsAnotherProcess(dir, "[%General]\nLogMethod=1\nLoop=0\n");
  SettingsStore store(dir.path());
  const QString general = QStringLiteral("General");
  ASSERT_EQ(store.GetSetting(kProductName, general, QStringLiteral("LogMethod")), QStringLiteral("1"));
  ASSERT_EQ(store.GetSetting(kProductName, general, QStringLiteral("Loop")), QStringLiteral("0"));
  WriteIniAsAnotherProcess(dir, "[%General]\nLogMethod=0\nLoop=0\nBatchSize=7\n");
  // A later look (the run's at a rule's mark) changes nothing the copy shows.
  EXPECT_EQ(store.GetSetting(kProductName, general, QStringLiteral("LogMethod")), QStringLiteral("0"));

  store.SaveSetting(kProductName, general, QStringLiteral("LogMethod"), QStringLiteral("1"));  // as read
  store.SaveSetting(kProductName, general, QStringLiteral("Loop"), QStringLiteral("1"));       // changed
  store.SaveSetting(kProductName, general, QStringLiteral("Top"), QStringLiteral("120"));      // never read
  ASSERT_TRUE(store.Sync());
  EXPECT_EQ(IniOnDisk(dir), QByteArray("[%General]\nBatchSize=7\nLogMethod=0\nLoop=1\nTop=120\n"));

  // Set back to what was read, after a change of its own: a change again.
  store.SaveSetting(kProductName, general, QStringLiteral("Loop"), QStringLiteral("0"));
  ASSERT_TRUE(store.Sync());
  EXPECT_TRUE(IniOnDisk(dir).contains("Loop=0\n"));
}

// What a copy showed of a key the file did not hold is its default, and a flag it shows in another
// form than the file's is no change either: saved back unchanged, neither goes over another copy's
// value, and only a key the file still lacks takes it. A value the copy itself set does.
TEST(SettingsStoreTest, AValueThisCopyOnlyShowedLeavesAnotherCopysValue) {
  const QString general = QStringLiteral("General");
  const QByteArray changedElsewhere = "[%General]\nLoop=0\nShowTimer=0\n";
  const struct {
    const char* name;
    QByteArray before;     // the file as the copy read it
    const char* shownAs;   // what the copy takes as shown, when not what it read
    const char* saved;     // what the copy saves at its end
    QByteArray meanwhile;  // the file as another copy left it before that save
    const char* expected;  // the key's value once the copy saved; none: the key is not there
  } cases[] = {
      {"the default of a key the file lacked", "[%General]\nLoop=0\n", nullptr, "1", changedElsewhere, "0"},
      {"a flag stored as 1, shown as -1", "[%General]\nShowTimer=1\n", "-1", "-1", changedElsewhere, "0"},
      {"a default in the form the copy stores it", "[%General]\nLoop=0\n", "-1", "-1", changedElsewhere, "0"},
      {"the default of a key the file still lacks", "[%General]\nLoop=0\n", "-1", "-1",
       "[%General]\nLoop=1\n", "-1"},
      {"a change of the copy's own", "[%General]\nLoop=0\n", nullptr, "5", changedElsewhere, "5"},
      // A key the file held when the copy read it, and lacks at its end, was removed by someone.
      {"a key removed by hand, as read", "[%General]\nShowTimer=5\n", nullptr, "5", "[%General]\nLoop=0\n",
       nullptr},
      {"a key removed by hand, as shown", "[%General]\nShowTimer=1\n", "-1", "-1", "[%General]\nLoop=0\n",
       nullptr},
      {"a key removed by hand, then changed by the copy", "[%General]\nShowTimer=1\n", nullptr, "7",
       "[%General]\nLoop=0\n", "7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    WriteIniAsAnotherProcess(dir, c.before);
    SettingsStore store(dir.path());
    store.GetSetting(kProductName, general, QStringLiteral("ShowTimer"), QStringLiteral("1"));
    if (c.shownAs)
      store.TakeAsShown(kProductName, general, QStringLiteral("ShowTimer"), QLatin1String(c.shownAs));
    WriteIniAsAnotherProcess(dir, c.meanwhile);
    store.SaveSetting(kProductName, general, QStringLiteral("ShowTimer"), QLatin1String(c.saved));
    ASSERT_TRUE(store.Sync());
    if (c.expected)
      EXPECT_TRUE(IniOnDisk(dir).contains(QByteArray("ShowTimer=") + c.expected + '\n'))
          << IniOnDisk(dir).data();
    else
      EXPECT_FALSE(IniOnDisk(dir).contains("ShowTimer=")) << IniOnDisk(dir).data();
  }
}

// Something in the place of a save's lock file that is no lock file is nobody's: the save is
// refused at once, saying what the path is and what to do, and made once the path is cleared.
TEST(SettingsStoreTest, ALockPathThatIsNoLockFileIsSaidAtOnceWithItsRemedy) {
  const struct {
    const char* name;
    std::function<void(const QString& lock, const QString& dir)> make;
    const char* said;
  } cases[] = {
      {"a folder", [](const QString& lock, const QString&) { QDir().mkpath(lock); },
       "is a folder) - the file keeps the settings it had. Remove or rename that folder"},
      {"a link that leads nowhere",
       [](const QString& lock, const QString& dir) { QFile::link(dir + QStringLiteral("/gone"), lock); },
       ", which leads nowhere) - the file keeps the settings it had. Remove the link"},
      {"a link to a folder",
       [](const QString& lock, const QString& dir) {
         QDir().mkpath(dir + QStringLiteral("/elsewhere"));
         QFile::link(dir + QStringLiteral("/elsewhere"), lock);
       },
       ") - the file keeps the settings it had. Remove the link"},
      // Opened to read its holder, it would wait for a writer for good.
      {"a named pipe",
       [](const QString& lock, const QString&) { ::mkfifo(QFile::encodeName(lock).constData(), 0600); },
       "is a named pipe (FIFO), no plain file) - the file keeps the settings it had. Remove it"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    WriteIniAsAnotherProcess(dir, "[%General]\nTop=120\n");
    const QString lock = IniFile(dir) + QStringLiteral(".lock");
    c.make(lock, dir.path());
    QStringList reports;
    SettingsStore store(dir.path());
    store.SetSaveFailureReport([&reports](const QString& text) { reports << text; });
    store.SaveSetting(kProductName, QStringLiteral("General"), QStringLiteral("Top"), QStringLiteral("240"));
    QElapsedTimer took;
    took.start();
    EXPECT_FALSE(store.Sync());
    EXPECT_LT(took.elapsed(), 50000) << "a hang guard: nobody is there to wait for";
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports.first().startsWith(
        QStringLiteral("Warning: The settings cannot be saved to %1 (its lock file %2 ")
            .arg(IniFile(dir), lock)))
        << reports.first().toStdString();
    EXPECT_TRUE(reports.first().endsWith(QLatin1String(c.said))) << reports.first().toStdString();
    EXPECT_FALSE(reports.first().contains(QStringLiteral("held by"))) << reports.first().toStdString();
    EXPECT_TRUE(IniOnDisk(dir).contains("Top=120"));

    ASSERT_TRUE(QFileInfo(lock).isDir() && !QFileInfo(lock).isSymLink() ? QDir(lock).removeRecursively()
                                                                        : QFile::remove(lock));
    EXPECT_TRUE(store.Sync());
    EXPECT_TRUE(IniOnDisk(dir).contains("Top=240"));
  }
}

// A save's lock file that nobody holds (a process that died before it named itself in it) is taken
// at once; one a living process holds is waited for, and the refusal names its holder.
TEST(SettingsStoreTest, AnEmptyLockFileIsTakenAndALivingHolderIsNamed) {
  QTemporaryDir dir;
  const QString lock = IniFile(dir) + QStringLiteral(".lock");
  {
    QFile empty(lock);
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
  }
  QStringList reports;
  {
    SettingsStore store(dir.path());
    store.SetSaveFailureReport([&reports](const QString& text) { reports << text; });
    store.SaveSetting(kProductName, QStringLiteral("General"), QStringLiteral("Top"), QStringLiteral("120"));
    EXPECT_TRUE(store.Sync());
  }
  EXPECT_EQ(reports, QStringList());
  EXPECT_TRUE(IniOnDisk(dir).contains("Top=120"));

  if (QProcess::execute(QStringLiteral("flock"), {QStringLiteral("--version")}) != 0)
    GTEST_SKIP() << "no flock here";
  QProcess holder;
  // A process that holds the lock on its own open file, as a copy does, until it ends.
  holder.start(QStringLiteral("sh"),
               {QStringLiteral("-c"), QStringLiteral("exec 9>>\"$0\"; flock 9; exec sleep 60"), lock});
  ASSERT_TRUE(holder.waitForStarted());
  const auto stopHolder = qScopeGuard([&holder] {
    holder.kill();
    holder.waitForFinished();
  });
  while (QProcess::execute(QStringLiteral("flock"), {QStringLiteral("-n"), QStringLiteral("-E"),
                                                     QStringLiteral("3"), lock, QStringLiteral("true")}) != 3)
    ASSERT_EQ(holder.state(), QProcess::Running) << holder.readAllStandardError().toStdString();
  {
    QFile named(lock);
    ASSERT_TRUE(named.open(QIODevice::WriteOnly));
    named.write(QByteArray::number(holder.processId()) + "\nsleep\n" + QSysInfo::machineHostName().toUtf8() +
                '\n');
  }
  {
    SettingsStore store(dir.path());
    store.SetSaveFailureReport([&reports](const QString& text) { reports << text; });
    store.SaveSetting(kProductName, QStringLiteral("General"), QStringLiteral("Top"), QStringLiteral("240"));
    EXPECT_FALSE(store.Sync());
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports.first().contains(
        QStringLiteral("its lock file %1 is held by process %2 on %3")
            .arg(lock, QString::number(holder.processId()), QSysInfo::machineHostName())))
        << reports.first().toStdString();
    EXPECT_TRUE(IniOnDisk(dir).contains("Top=120"));

    // Its holder gone, the file names a process that is no more: the waiting write is saved.
    holder.kill();
    holder.waitForFinished();
    EXPECT_TRUE(store.Sync());
  }
  EXPECT_TRUE(IniOnDisk(dir).contains("Top=240"));
}

// A save keeps what the user made of the file: the mode the user's umask gives a first file, the
// link the file is reached through, and a file made read-only, which is said and kept.
TEST(SettingsStoreTest, ASaveKeepsTheFilesModeLinkAndReadOnlyMark) {
  using P = QFileDevice;
  const P::Permissions kOwner = P::ReadOwner | P::WriteOwner;
  const struct {
    const char* name;
    mode_t umask;
    std::optional<P::Permissions> existing;  // none: no file yet
    bool linked;
    bool saved;
    P::Permissions mode;
  } cases[] = {
      {"first file, umask 077", 077, std::nullopt, false, true, kOwner},
      {"first file, umask 022", 022, std::nullopt, false, true, kOwner | P::ReadGroup | P::ReadOther},
      {"file of mode 0640", 022, kOwner | P::ReadGroup, false, true, kOwner | P::ReadGroup},
      {"file reached through a link", 022, kOwner, true, true, kOwner},
      {"read-only file", 022, P::ReadOwner | P::ReadGroup | P::ReadOther, false, false,
       P::ReadOwner | P::ReadGroup | P::ReadOther},
      {"read-only file through a link", 022, P::ReadOwner, true, false, P::ReadOwner},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const QString target = c.linked ? dir.filePath(QStringLiteral("elsewhere/settings.ini")) : IniFile(dir);
    QDir().mkpath(QFileInfo(target).absolutePath());
    const QByteArray before = "[MAINLIB]\nRULEA=0\n";
    if (c.existing) {
      QFile file(target);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(before);
      file.close();
      ASSERT_TRUE(file.setPermissions(*c.existing));
    }
    if (c.linked) {
      ASSERT_TRUE(QFile::link(target, IniFile(dir)));
    }
    QStringList reports;
    const mode_t previous = ::umask(c.umask);
    {
      SettingsStore store(dir.path());
      store.SetSaveFailureReport([&reports](const QString& text) { reports << text; });
      store.SaveSetting(kProductName, QStringLiteral("General"), QStringLiteral("Top"),
                        QStringLiteral("120"));
      EXPECT_EQ(store.Sync(), c.saved);
    }
    ::umask(previous);
    EXPECT_EQ(QFileInfo(IniFile(dir)).isSymLink(), c.linked);
    EXPECT_EQ(ModeOf(target), c.mode);
    QFile written(target);
    written.setPermissions(written.permissions() | P::ReadOwner);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray after = written.readAll();
    if (c.saved) {
      EXPECT_TRUE(after.contains("Top=120")) << after.toStdString();
      EXPECT_TRUE(reports.isEmpty()) << reports.join(u'\n').toStdString();
    } else {
      EXPECT_EQ(after, before);
      ASSERT_EQ(reports.size(), 1);
      EXPECT_TRUE(reports.first().contains(QStringLiteral("read-only"))) << reports.first().toStdString();
    }
  }
}

// Two processes sharing the settings folder save one key each at the same moment, round after round:
// each save takes up what the other wrote, and no key is lost.
TEST(SettingsStoreTest, TwoProcessesSavingAtOnceLoseNothing) {
  QTemporaryDir dir;
  {
    // A file of some size, so that reading and writing it takes a while.
    SettingsStore store(dir.path());
    for (int i = 0; i < 2000; ++i)
      store.SaveSetting(kProductName, QStringLiteral("LIBRARY%1").arg(i % 8),
                        QStringLiteral("RULE %1").arg(i), QStringLiteral("-1"));
  }
  constexpr int kRounds = 30;
  QStringList lost;
  for (int round = 0; round < kRounds; ++round) {
    const QString start = QString::number(QDateTime::currentMSecsSinceEpoch() + 250);
    std::vector<std::unique_ptr<QProcess>> workers;
    for (const char* side : {"A", "B"}) {
      auto worker = std::make_unique<QProcess>();
      worker->start(
          QStringLiteral(SETTINGS_SAVE_WORKER),
          {dir.path(), QStringLiteral("R%1%2").arg(QString::number(round), QLatin1String(side)), start});
      workers.push_back(std::move(worker));
    }
    for (auto& worker : workers) {
      ASSERT_TRUE(worker->waitForFinished(30000));
      ASSERT_EQ(worker->exitStatus(), QProcess::NormalExit);
      EXPECT_EQ(worker->exitCode(), 0) << worker->readAllStandardError().toStdString();
    }
    SettingsStore read(dir.path());
    for (const char* side : {"A", "B"}) {
      const QString key = QStringLiteral("R%1%2").arg(QString::number(round), QLatin1String(side));
      if (read.GetSetting(kProductName, QStringLiteral("Keys"), key) != QStringLiteral("-1")) lost << key;
    }
  }
  EXPECT_EQ(lost, QStringList()) << lost.size() << " of " << 2 * kRounds << " keys lost";
  SettingsStore read(dir.path());
  EXPECT_EQ(read.Keys(kProductName, QStringLiteral("LIBRARY3")).size(), 250);
}
