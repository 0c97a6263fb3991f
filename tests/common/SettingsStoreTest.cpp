#include <gtest/gtest.h>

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
