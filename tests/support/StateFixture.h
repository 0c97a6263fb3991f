#pragma once
// A fresh shared state per test, wired to a fake main window, scripted dialogs and a settings
// store in a temporary folder.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

#include "FakeUi.h"
#include "ScriptedDialogs.h"
#include "common/SettingsStore.h"
#include "common/SharedState.h"

namespace amb::test {

class StateFixture : public ::testing::Test {
 protected:
  StateFixture() : settings(dir.path() + QStringLiteral("/settings")) {
    state.Ui = &ui;
    state.Dialog = &dialogs;
    state.Settings = &settings;
    state.Program.LogFilePath = dir.path() + QStringLiteral("/Ambrellis_Maintenance.LOG");
  }
  void TearDown() override { EXPECT_TRUE(dialogs.Exhausted()) << "scripted answers left unused"; }

  QString TempPath(const QString& name) const { return dir.path() + u'/' + name; }

  QTemporaryDir dir;
  FakeUi ui;
  ScriptedDialogs dialogs;
  SettingsStore settings;
  SharedState state;
};

}  // namespace amb::test
