// The ways in to a file a user names, over the kinds of thing that can stand at its path: each is
// refused before anything waits on it, with a reason and a step, and left as it was.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <functional>

#include "DeviceNode.h"
#include "SocketFile.h"
#include "files/UserFile.h"
#include "files/WholeFile.h"

using namespace amb;

namespace {

// The user nobody, who owns a stranger's link; the superuser alone can give a link to another user.
constexpr uid_t kStranger = 65534;

QByteArray Encoded(const QString& path) {
  return QFile::encodeName(path);
}

// What stands at `path`, as its type bits and, for a regular file, its bytes.
QByteArray Kind(const QString& path) {
  struct stat facts {};
  if (::lstat(Encoded(path).constData(), &facts) != 0) return "nothing";
  QByteArray kind = QByteArray::number(facts.st_mode & S_IFMT);
  if (S_ISREG(facts.st_mode)) {
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) kind += ':' + file.readAll();
  }
  return kind;
}

struct KindCase {
  const char* name;
  std::function<bool(const QString& path, const QString& dir)> make;  // false: cannot be made here
  const char* reason;                                                 // what every way says of it
  bool appendable;  // a character device takes appended lines
};

const KindCase kKinds[] = {
    {"a named pipe",
     [](const QString& p, const QString&) { return ::mkfifo(Encoded(p).constData(), 0600) == 0; },
     "it is a named pipe (FIFO), not a regular file", false},
    {"a character device", [](const QString& p, const QString&) { return test::MakeDeviceNode(p); },
     "it is a character device, not a regular file", true},
    {"a link to a device",
     [](const QString& p, const QString& dir) {
       return test::MakeLinkToDeviceNode(p, dir + QStringLiteral("/null"));
     },
     "it is a character device, not a regular file", true},
    {"a folder", [](const QString& p, const QString&) { return QDir().mkdir(p); }, "Is a directory", false},
    {"a socket", [](const QString& p, const QString&) { return amb::test::MakeSocket(p); },
     "it is a socket, not a regular file", false},
    {"a link loop", [](const QString& p, const QString&) { return QFile::link(p, p); },
     "which cannot be reached", false},
    {"a link to nothing",
     [](const QString& p, const QString& dir) { return QFile::link(dir + QStringLiteral("/gone"), p); },
     "which cannot be reached", false},
};

}  // namespace

// Each way refuses what is no regular file before opening it, says why and what to do, and leaves
// it as it was; the one exception is a device the log may write into (/dev/null throws lines away).
TEST(UserFileTest, EveryWayRefusesWhatIsNoRegularFileAndLeavesItAsItWas) {
  for (const KindCase& c : kKinds) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("file"));
    if (!c.make(path, dir.path())) {
      std::printf("skipped \"%s\": it cannot be made here (%s)\n", c.name, std::strerror(errno));
      continue;
    }
    const QByteArray before = Kind(path);
    const auto names = [&] {
      return QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    };
    const QStringList namesBefore = names();

    FileRefusal read;
    EXPECT_FALSE(OpenToRead(path, &read).IsOpen());
    EXPECT_TRUE(read.reason.contains(QLatin1String(c.reason))) << read.reason.toStdString();
    EXPECT_FALSE(read.step.isEmpty());
    EXPECT_FALSE(read.missing);

    QString reason;
    QString step;
    EXPECT_FALSE(WriteWholeFile(path, "new", &reason, &step));
    EXPECT_TRUE(reason.contains(QLatin1String(c.reason))) << reason.toStdString();
    EXPECT_FALSE(step.isEmpty());

    FileRefusal append;
    const OpenedFile appended = OpenToAppend(path, &append);
    EXPECT_EQ(appended.IsOpen(), c.appendable) << append.reason.toStdString();
    if (!c.appendable) {
      EXPECT_FALSE(append.reason.isEmpty());
      EXPECT_FALSE(append.step.isEmpty()) << append.reason.toStdString();
    }
    EXPECT_EQ(Kind(path), before);
    EXPECT_EQ(names(), namesBefore) << "nothing made beside it";
  }
}

// A regular file, or a link the user made to one, is read, appended to and replaced where it lies;
// nothing at the path is told apart from a refusal.
TEST(UserFileTest, ARegularFileAndTheUsersLinkToOneServeEveryWay) {
  QTemporaryDir dir;
  const QString target = dir.filePath(QStringLiteral("target"));
  const QString link = dir.filePath(QStringLiteral("link"));
  QFile made(target);
  ASSERT_TRUE(made.open(QIODevice::WriteOnly));
  made.write("old\n");
  made.close();
  ASSERT_TRUE(QFile::link(target, link));
  for (const QString& path : {target, link}) {
    SCOPED_TRACE(path.toStdString());
    QByteArray bytes;
    FileRefusal refusal;
    ASSERT_TRUE(ReadWholeFile(path, &bytes, &refusal)) << refusal.reason.toStdString();
    EXPECT_EQ(bytes, "old\n");
    QString reason;
    ASSERT_TRUE(WriteWholeFile(path, "new\n", &reason)) << reason.toStdString();
    OpenedFile appended = OpenToAppend(path, &refusal);
    ASSERT_TRUE(appended.IsOpen()) << refusal.reason.toStdString();
    ASSERT_EQ(::write(appended.Fd(), "more\n", 5), 5);
    ASSERT_TRUE(ReadWholeFile(target, &bytes, &refusal));
    EXPECT_EQ(bytes, "new\nmore\n");
    ASSERT_TRUE(WriteWholeFile(target, "old\n", &reason));
  }
  EXPECT_TRUE(QFileInfo(link).isSymLink()) << "the link is written through, not replaced";

  FileRefusal missing;
  EXPECT_FALSE(OpenToRead(dir.filePath(QStringLiteral("none")), &missing).IsOpen());
  EXPECT_TRUE(missing.missing);
  EXPECT_EQ(missing.error, ENOENT);
}

// In a folder others may write in (/tmp, sticky and everybody's; one everybody's without the sticky
// bit; one its group may write in), what another user put under the name of this user's file is not
// taken as this user's, whoever this user is (the superuser too): a stranger's link is not followed,
// and a stranger's file (one made there first, or a hard link to a file of theirs) is neither read,
// appended to, replaced nor removed; what this user or the folder's owner made there serves every way.
TEST(UserFileTest, AStrangersLinkOrFileInASharedFolderIsNotTaken) {
  if (::geteuid() != 0) GTEST_SKIP() << "only the superuser can give a file to another user";
  const struct {
    const char* name;
    mode_t mode;
    const char* said;
  } folders[] = {
      {"sticky, everybody's", 01777, "a folder everybody may write in"},
      {"everybody's", 0777, "a folder everybody may write in"},
      {"its group's", 0770, "a folder its group may write in"},
  };
  enum class Made { Link, HardLink, File };
  const struct {
    const char* name;
    Made made;
    uid_t owner;
    bool taken;
  } cases[] = {
      {"a stranger's link", Made::Link, kStranger, false},
      {"this user's link", Made::Link, ::geteuid(), true},
      {"the folder owner's link", Made::Link, kStranger + 1, true},
      {"a stranger's hard link to a file of theirs", Made::HardLink, kStranger, false},
      {"a stranger's file", Made::File, kStranger, false},
      {"this user's file", Made::File, ::geteuid(), true},
      {"the folder owner's file", Made::File, kStranger + 1, true},
  };
  for (const auto& folder : folders) {
    QTemporaryDir dir;
    const QString shared = dir.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkdir(shared));
    ASSERT_EQ(::chmod(Encoded(shared).constData(), folder.mode), 0);
    ASSERT_EQ(::chown(Encoded(shared).constData(), kStranger + 1, kStranger + 1), 0)
        << "a third user owns it";
    const QString victim = dir.filePath(QStringLiteral("victim"));
    const QString day = shared + QStringLiteral("/day.LOG");
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " in a folder " + folder.name);
      QFile::remove(day);
      QFile::remove(victim);
      const QString target = c.made == Made::File ? day : victim;
      {
        QFile made(target);
        ASSERT_TRUE(made.open(QIODevice::WriteOnly));
        made.write("kept\n");
      }
      ASSERT_EQ(::chmod(Encoded(target).constData(), 0666), 0);
      ASSERT_EQ(::chown(Encoded(target).constData(), c.owner, c.owner), 0);
      if (c.made == Made::Link) {
        ASSERT_TRUE(QFile::link(victim, day));
        ASSERT_EQ(::lchown(Encoded(day).constData(), c.owner, c.owner), 0);
      }
      if (c.made == Made::HardLink) {
        ASSERT_EQ(::link(Encoded(victim).constData(), Encoded(day).constData()), 0);
      }
      const QByteArray before = Kind(day);
      FileRefusal appendRefusal;
      const OpenedFile appended = OpenToAppend(day, &appendRefusal);
      EXPECT_EQ(appended.IsOpen(), c.taken) << appendRefusal.reason.toStdString();
      QString reason;
      QString step;
      EXPECT_EQ(WriteWholeFile(day, "kept\n", &reason, &step), c.taken) << reason.toStdString();
      FileRefusal readRefusal;
      EXPECT_EQ(OpenToRead(day, &readRefusal).IsOpen(), c.taken) << readRefusal.reason.toStdString();
      EXPECT_EQ(LookAtStrangers(day, FileUse::Remove).IsEmpty(), c.taken);
      EXPECT_EQ(Kind(day), before) << "nothing written, nothing in its place";
      EXPECT_EQ(Kind(target), QByteArray::number(S_IFREG) + ":kept\n");
      if (c.taken) continue;
      FileRefusal removeRefusal;
      EXPECT_FALSE(RemoveFile(day, &removeRefusal));
      EXPECT_EQ(Kind(day), before) << "nothing removed";
      EXPECT_FALSE(step.isEmpty());
      for (const FileRefusal& refusal : {appendRefusal, readRefusal, removeRefusal}) {
        EXPECT_TRUE(refusal.strangers);
        const QString who = c.made == Made::Link ? QStringLiteral("that user nobody made in %1, %2")
                                                 : QStringLiteral("it is a file of user nobody in %1, %2");
        EXPECT_TRUE(refusal.reason.contains(who.arg(shared, QLatin1String(folder.said))))
            << refusal.reason.toStdString();
        EXPECT_EQ(refusal.step, c.made == Made::Link
                                    ? QStringLiteral("Remove the link, or use a folder of this user's own")
                                    : QStringLiteral("Have it removed, or use a folder of this user's own"));
      }
    }
    // What this user may remove there goes.
    FileRefusal removeRefusal;
    EXPECT_TRUE(RemoveFile(day, &removeRefusal)) << removeRefusal.reason.toStdString();
    EXPECT_EQ(Kind(day), "nothing");
  }
}

// What stands where the program makes a file for itself and removes it (a database's journal): only
// nothing or a regular file is taken, and only a regular file removed; every other kind, and a link
// to a regular file, is said with what to do, and stays as it was with what it leads to.
TEST(UserFileTest, OnlyARegularFileIsTakenAndRemovedAsTheProgramsOwn) {
  for (const KindCase& c : kKinds) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("file"));
    if (!c.make(path, dir.path())) {
      std::printf("skipped \"%s\": it cannot be made here (%s)\n", c.name, std::strerror(errno));
      continue;
    }
    const QByteArray before = Kind(path);
    EXPECT_FALSE(LookAtOwnFilePlace(path).IsEmpty());
    FileRefusal refusal;
    EXPECT_FALSE(RemoveOwnFile(path, &refusal));
    EXPECT_FALSE(refusal.reason.isEmpty());
    EXPECT_FALSE(refusal.step.isEmpty());
    EXPECT_EQ(Kind(path), before);
  }
  QTemporaryDir dir;
  const QString regular = dir.filePath(QStringLiteral("regular"));
  const QString link = dir.filePath(QStringLiteral("link"));
  QString reason;
  ASSERT_TRUE(WriteWholeFile(regular, "kept", &reason)) << reason.toStdString();
  ASSERT_TRUE(QFile::link(regular, link));
  FileRefusal refusal;
  EXPECT_TRUE(LookAtOwnFilePlace(link).reason.startsWith(QStringLiteral("it is a link to ")));
  EXPECT_FALSE(RemoveOwnFile(link, &refusal));
  EXPECT_EQ(Kind(link), QByteArray::number(S_IFLNK));
  EXPECT_EQ(Kind(regular), QByteArray::number(S_IFREG) + ":kept");
  ASSERT_TRUE(QFile::remove(link));
  EXPECT_TRUE(LookAtOwnFilePlace(regular).IsEmpty());
  EXPECT_TRUE(RemoveOwnFile(regular, &refusal)) << refusal.reason.toStdString();
  EXPECT_EQ(Kind(regular), "nothing");
  EXPECT_TRUE(LookAtOwnFilePlace(regular).IsEmpty()) << "nothing is there";
  EXPECT_TRUE(RemoveOwnFile(regular, &refusal)) << "nothing to remove";
}
