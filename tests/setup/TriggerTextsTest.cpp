// The pieces of the trigger texts that depend on their inputs. What the triggers do, installed in a
// simulated library, is tested with the set-up (QueueTriggersTest); the drop and check statements
// run in the removal and build tests.
#include <gtest/gtest.h>

#include <QStringList>

#include "setup/TriggerTexts.h"

using namespace amb;

namespace {

const QString kAll = QStringLiteral("LOCK_TIME,MACHINE_NAME,TABLE_NAME");

TriggerInputs Inputs(bool insertAndUpdate, const QString& columns = kAll) {
  TriggerInputs in;
  in.InsertAndUpdate = insertAndUpdate;
  in.FolderApplicationId = 2;
  in.Fragments = BuildColumnFragments(columns.split(u',', Qt::SkipEmptyParts));
  in.BuildDateText = QStringLiteral("Aug 05 2020");
  in.Created = QDateTime(QDate(2026, 12, 11), QTime(17, 26, 12));
  return in;
}

TEST(TriggerTexts, FragmentsFollowTheRegisteredColumns) {
  struct Case {
    const char* Columns;
    const char* Extra;
    const char* ProfileValues;
    const char* FolderItemValues;
    bool Filters;
  };
  const Case cases[] = {
      {"LOCK_TIME,MACHINE_NAME,TABLE_NAME", ", LOCK_TIME, MACHINE_NAME, TABLE_NAME", ", NULL, '', 'PROFILE'",
       ", NULL, '', 'FOLDER_ITEM'", true},
      {"TABLE_NAME", ", TABLE_NAME", ", 'PROFILE'", ", 'FOLDER_ITEM'", true},
      {"LOCK_TIME, ,MACHINE_NAME", ", LOCK_TIME, MACHINE_NAME", ", NULL, ''", ", NULL, ''", false},
      {"", "", "", "", false},
  };
  for (const Case& c : cases) {
    const QueueColumnFragments f =
        BuildColumnFragments(QString::fromLatin1(c.Columns).split(u',', Qt::SkipEmptyParts));
    EXPECT_EQ(f.ExtraColumns, QLatin1String(c.Extra)) << c.Columns;
    EXPECT_EQ(f.ProfileValues, QLatin1String(c.ProfileValues)) << c.Columns;
    EXPECT_EQ(f.FolderItemValues, QLatin1String(c.FolderItemValues)) << c.Columns;
    EXPECT_EQ(f.ProfileDeleteFilter,
              c.Filters
                  ? QStringLiteral("AND (TABLE_NAME = 'PROFILE' OR TABLE_NAME = '' OR TABLE_NAME IS NULL) ")
                  : QString())
        << c.Columns;
    EXPECT_EQ(f.FolderItemDeleteFilter,
              c.Filters ? QStringLiteral("AND TABLE_NAME = 'FOLDER_ITEM' ") : QString())
        << c.Columns;
  }
}

// What the library's catalogue keeps of a build and no queue row shows: the program's build date
// and the moment of the build, as the comments of the SQL Server texts write them.
TEST(TriggerTexts, SqlServerTextsCarryTheBuildDateAndTheMomentOfTheBuild) {
  const struct {
    const char* BuildDate;
    QTime Created;
    const char* VersionLine;  // empty: no such line
    const char* CreatedLine;
  } cases[] = {
      {"Aug 05 2020", QTime(17, 26, 12), "/* CREATED WITH VERSION DATED AUG 05 2020 */",
       "/* CREATED ON 2026/12/11 at 05:26:12 PM */"},
      {"", QTime(9, 5, 3), "", "/* CREATED ON 2026/12/11 at 09:05:03 AM */"},
      {"Jan 31 2021", QTime(0, 0, 0), "/* CREATED WITH VERSION DATED JAN 31 2021 */",
       "/* CREATED ON 2026/12/11 at 12:00:00 AM */"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.CreatedLine);
    TriggerInputs in = Inputs(false);
    in.BuildDateText = QString::fromLatin1(c.BuildDate);
    in.Created = QDateTime(QDate(2026, 12, 11), c.Created);
    const QStringList profile = ProfileTriggerText(1, in).split(QStringLiteral("\r\n"));
    EXPECT_EQ(profile.filter(QStringLiteral("CREATED WITH VERSION")),
              in.BuildDateText.isEmpty() ? QStringList() : QStringList{QString::fromLatin1(c.VersionLine)});
    const QStringList folderItem = FolderItemTriggerText(1, in).split(QStringLiteral("\r\n"));
    EXPECT_EQ(folderItem.filter(QStringLiteral("CREATED ON")),
              QStringList{QString::fromLatin1(c.CreatedLine)});
  }
}

// Oracle (2, 5) gets its own texts; every other engine, Sybase (6) and an unknown one included, the
// SQL Server texts. Oracle's condition names the folder application by its whole number.
TEST(TriggerTexts, EachEngineGetsItsDialectsText) {
  TriggerInputs in = Inputs(true);
  in.FolderApplicationId = 1234567;
  for (const int engine : {0, 1, 6, 10, 2, 5}) {
    SCOPED_TRACE(engine);
    const bool oracle = engine == 2 || engine == 5;
    const QString create =
        oracle ? QStringLiteral("CREATE OR REPLACE TRIGGER ") : QStringLiteral("CREATE OR ALTER TRIGGER ");
    EXPECT_TRUE(ProfileTriggerText(engine, in).startsWith(create));
    EXPECT_TRUE(FolderItemTriggerText(engine, in).startsWith(create));
    EXPECT_EQ(ProfileTriggerText(engine, in).contains(QStringLiteral("(NEW.APPLICATION <> 1234567)")),
              oracle);
  }
}

TEST(TriggerTexts, ClientVariantOnlyForTheClientsOwnLibrary) {
  EXPECT_TRUE(IsClientVariant(QStringLiteral("Garroden Volk LLP"), QStringLiteral("ambrellis")));
  EXPECT_TRUE(IsClientVariant(QStringLiteral("GARRODEN VOLK"), QStringLiteral("AMBRELLIS")));
  EXPECT_FALSE(IsClientVariant(QStringLiteral("Garroden Volk"), QStringLiteral("MAINLIB")));
  EXPECT_FALSE(IsClientVariant(QStringLiteral("Garroden Vol"), QStringLiteral("AMBRELLIS")));
  EXPECT_FALSE(IsClientVariant(QStringLiteral("Other firm"), QStringLiteral("AMBRELLIS")));
}

}  // namespace
