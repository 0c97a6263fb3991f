// The machine-wide claim on a workstation name, against other processes that lock the same file:
// it keeps them out while this process holds it (however often it was taken), it is refused while
// another process holds it and freed when that process dies, and a folder that cannot hold the
// file is told from a claim held elsewhere.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

#include "LockHolder.h"
#include "platform/host/StationClaim.h"

namespace amb::host {
namespace {

// Whether another process could lock the file now.
bool FreeForAnotherProcess(const QString& path) {
  return test::LockHolder::Free(path);
}

TEST(StationClaimTest, AClaimKeepsOtherProcessesOutUntilItsLastRelease) {
  QTemporaryDir dir;
  StationClaims claims(dir.path());
  const QString path = claims.PathFor(QStringLiteral("WS01"));
  EXPECT_EQ(claims.PathFor(QStringLiteral(" ws01 ")), path) << "letter case and blanks do not count";

  ASSERT_EQ(claims.Take(QStringLiteral("WS01")).Outcome, ClaimOutcome::Taken);
  EXPECT_FALSE(FreeForAnotherProcess(path));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll().startsWith("process " + QByteArray::number(QCoreApplication::applicationPid())))
      << "the holder names itself";
  file.close();

  EXPECT_EQ(claims.Take(QStringLiteral("ws01")).Outcome, ClaimOutcome::Taken) << "taken again here";
  EXPECT_TRUE(claims.Holds(QStringLiteral("WS01")));
  claims.Release(QStringLiteral("WS01"));
  EXPECT_FALSE(FreeForAnotherProcess(path));
  claims.Release(QStringLiteral("WS01"));
  EXPECT_FALSE(claims.Holds(QStringLiteral("WS01")));
  EXPECT_TRUE(FreeForAnotherProcess(path));
  EXPECT_TRUE(ScopedClaim(claims, QStringLiteral("WS02")).Taken()) << "another name is another claim";
}

// A claim named after one piece of work is retired with its file once the work is done; taken twice,
// it stays held until its last retirement.
TEST(StationClaimTest, ARetiredClaimLeavesNoFile) {
  QTemporaryDir dir;
  StationClaims claims(dir.path());
  const QString name = QStringLiteral(".work.1A2B");
  const QString path = claims.PathFor(name);
  ASSERT_EQ(claims.Take(name).Outcome, ClaimOutcome::Taken);
  ASSERT_EQ(claims.Take(name).Outcome, ClaimOutcome::Taken);
  claims.Retire(name);
  EXPECT_TRUE(claims.Holds(name));
  EXPECT_FALSE(FreeForAnotherProcess(path));
  claims.Retire(name);
  EXPECT_FALSE(claims.Holds(name));
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_EQ(claims.Take(name).Outcome, ClaimOutcome::Taken) << "free for the next one";
}

TEST(StationClaimTest, AClaimHeldByAnotherProcessIsRefusedUntilThatProcessDies) {
  QTemporaryDir dir;
  StationClaims claims(dir.path());
  const QString path = claims.PathFor(QStringLiteral("WS01"));
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("process 4242 of user other since 2026-12-13 08:00:00\n");
  }
  test::LockHolder holder(path);
  ASSERT_TRUE(holder.Start());

  const ClaimAnswer refused = claims.Take(QStringLiteral("WS01"));
  EXPECT_EQ(refused.Outcome, ClaimOutcome::HeldElsewhere);
  EXPECT_EQ(refused.Detail, QStringLiteral("process 4242 of user other since 2026-12-13 08:00:00"));
  EXPECT_FALSE(claims.Holds(QStringLiteral("WS01")));
  EXPECT_FALSE(ScopedClaim(claims, QStringLiteral("WS01")).Taken());

  ASSERT_TRUE(holder.Stop());  // nothing of the killed holder's is left to clean up
  EXPECT_EQ(claims.Take(QStringLiteral("WS01")).Outcome, ClaimOutcome::Taken);
}

// A path through a regular file: refused to root as well.
TEST(StationClaimTest, AFolderThatCannotHoldTheFileFailsWithTheReason) {
  QTemporaryDir dir;
  QFile plain(dir.filePath(QStringLiteral("plain-file")));
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();
  StationClaims claims(dir.filePath(QStringLiteral("plain-file/claims")));
  const ClaimAnswer answer = claims.Take(QStringLiteral("WS01"));
  EXPECT_EQ(answer.Outcome, ClaimOutcome::Failed);
  EXPECT_EQ(answer.Detail, QString::fromLocal8Bit(std::strerror(ENOTDIR)));
}

// A claim file that another user made and kept to themselves, or lets others only read, stops every
// other user's claim: a holder that could not write its name would leave the refused copies the name
// of the last holder. The answer says whose file it is and what to do about it. Checked as another
// user, which root can be.
TEST(StationClaimTest, AFileAnotherUserKeptToThemselvesNamesItsOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can make a file another user's and act as a third";
  for (const mode_t mode : {0600, 0644}) {
    SCOPED_TRACE(mode);
    QTemporaryDir dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 01777), 0);
    StationClaims claims(dir.path());
    const QByteArray path = QFile::encodeName(claims.PathFor(QStringLiteral("WS01")));
    {
      QFile file(QFile::decodeName(path));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write("process 1 of user someone since 2026-01-01 00:00:00\n");
    }
    constexpr uid_t kOwner = 4242;
    ASSERT_EQ(::chown(path.constData(), kOwner, kOwner), 0);
    ASSERT_EQ(::chmod(path.constData(), mode), 0);

    ASSERT_EQ(::seteuid(65534), 0);
    const ClaimAnswer answer = claims.Take(QStringLiteral("WS01"));
    ASSERT_EQ(::seteuid(0), 0);

    EXPECT_EQ(answer.Outcome, ClaimOutcome::Failed);
    EXPECT_TRUE(answer.Detail.startsWith(
        QString::fromLocal8Bit(std::strerror(EACCES)) +
        QStringLiteral(": the claim file %1 belongs to ").arg(QFile::decodeName(path))))
        << answer.Detail.toStdString();
    EXPECT_TRUE(answer.Detail.contains(QStringLiteral("uid %1").arg(kOwner))) << answer.Detail.toStdString();
    EXPECT_TRUE(answer.Detail.contains(QStringLiteral("must remove it"))) << answer.Detail.toStdString();
  }
}

// Every copy claims in the one folder: a folder that this user may not make files in refuses the
// claim, naming the folder and why, even where the file is there for the taking.
TEST(StationClaimTest, AFolderThisUserMayNotWriteInRefusesTheClaim) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can act as another user";
  QTemporaryDir dir;
  ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
  StationClaims claims(dir.path());
  {
    QFile file(claims.PathFor(QStringLiteral("WS01")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                    QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                    QFileDevice::ReadOther | QFileDevice::WriteOther));
  }

  ASSERT_EQ(::seteuid(65534), 0);
  const ClaimAnswer answer = claims.Take(QStringLiteral("WS01"));
  ASSERT_EQ(::seteuid(0), 0);

  EXPECT_EQ(answer.Outcome, ClaimOutcome::Failed);
  EXPECT_TRUE(answer.Detail.contains(
      QStringLiteral(
          "may not make files in the claim folder %1, which belongs to user root (uid 0) and has mode 755")
          .arg(dir.path())))
      << answer.Detail.toStdString();
  EXPECT_TRUE(answer.Detail.contains(QStringLiteral("AMBRELLIS_CLAIM_DIR"))) << answer.Detail.toStdString();
  EXPECT_FALSE(claims.Holds(QStringLiteral("WS01")));
}

// Work nested in another under the same claim names itself to the copies refused while it lasts (and
// to this copy's stop), and the outer work is named again once it ends; the last release leaves the
// file naming nobody.
TEST(StationClaimTest, NestedWorkNamesItselfWhileItLasts) {
  QTemporaryDir dir;
  StationClaims claims(dir.path());
  const QString path = claims.PathFor(QStringLiteral("WS01"));
  const auto holder = [&] {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QStringLiteral("?");
  };
  ASSERT_EQ(claims.Take(QStringLiteral("WS01"), QStringLiteral("running Custom")).Outcome,
            ClaimOutcome::Taken);
  EXPECT_TRUE(holder().endsWith(QStringLiteral(", running Custom"))) << holder().toStdString();
  ASSERT_EQ(claims.Take(QStringLiteral("WS01"), QStringLiteral("building client workspaces")).Outcome,
            ClaimOutcome::Taken);
  EXPECT_TRUE(holder().endsWith(QStringLiteral(", building client workspaces"))) << holder().toStdString();
  EXPECT_EQ(claims.WorkInHand(), QStringList{QStringLiteral("building client workspaces")});
  claims.Release(QStringLiteral("WS01"));
  EXPECT_TRUE(holder().endsWith(QStringLiteral(", running Custom"))) << holder().toStdString();
  EXPECT_EQ(claims.WorkInHand(), QStringList{QStringLiteral("running Custom")});
  EXPECT_FALSE(FreeForAnotherProcess(path));
  claims.Release(QStringLiteral("WS01"));
  EXPECT_EQ(holder(), QString());
  EXPECT_TRUE(FreeForAnotherProcess(path));

  ASSERT_EQ(claims.Take(QStringLiteral("WS02"), QStringLiteral("running the queue")).Outcome,
            ClaimOutcome::Taken);
  claims.ReleaseAll();
  EXPECT_FALSE(claims.Holds(QStringLiteral("WS02")));
  EXPECT_EQ(claims.WorkInHand(), QStringList());
  QFile emptied(claims.PathFor(QStringLiteral("WS02")));
  ASSERT_TRUE(emptied.open(QIODevice::ReadOnly));
  EXPECT_EQ(emptied.size(), 0) << "a process that ends from within its work leaves no name behind";
}

}  // namespace
}  // namespace amb::host
