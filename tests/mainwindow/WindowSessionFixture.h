#pragma once
// The real main window on a simulated DM session: the window is the shared state's UI port, boxes
// are scripted, and the program end records the exit code instead of ending the test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTreeWidget>

#include "FakeViewers.h"
#include "LibraryFixture.h"
#include "common/SettingsStore.h"
#include "common/library/ProgramEnd.h"
#include "mainwindow/DMMain.h"
#include "mainwindow/StartupSequence.h"
#include "platform/host/ProgramLauncher.h"

namespace amb::test {

class NoPrograms : public host::ProgramLauncher {
 public:
  void StartMinimised(const QString&) override {}
};

class WindowSessionFixture : public LibraryFixture {
 protected:
  WindowSessionFixture() : window(state) {
    state.Ui = &window;
    window.CheckLogMethod->setChecked(true);
    state.Program.AppTitle = QStringLiteral("Ambrellis");
    state.Session.EndProcess = [this](int code) { endedWith.push_back(code); };
    state.Session.EndProgramRequested = [this] { EndProgram(state); };
    settings.SaveSetting(kTrelApplication, QStringLiteral("General"), QStringLiteral("RegisterTrelClasses"),
                         QStringLiteral("-1"));
    environment.variables[QStringLiteral("TEMP")] = dir.path();
    environment.programFolder = dir.path();
  }

  // The session exists, but this program run has not started it yet.
  void ForgetSession() {
    state.Session.FusionApp.reset();
    state.Session.LibsObject.reset();
    state.Session.LibraryObject.reset();
    state.Session.SQLObject.reset();
    state.Session.SessionToken.clear();
  }

  bool RunStartup(const QStringList& arguments = {}) {
    StartupServices services{environment, launcher};
    return RunStartupSequence(window, state, services, arguments);
  }

  QTreeWidgetItem* LibraryNode(const QString& name) const {
    for (int i = 0; i < window.TVRules->topLevelItemCount(); ++i)
      if (window.TVRules->topLevelItem(i)->text(0) == name) return window.TVRules->topLevelItem(i);
    return nullptr;
  }
  static QStringList Children(const QTreeWidgetItem* node) {
    QStringList texts;
    for (int i = 0; node && i < node->childCount(); ++i) texts << node->child(i)->text(0);
    return texts;
  }
  static bool Ticked(const QTreeWidgetItem* node) { return node && node->checkState(0) == Qt::Checked; }
  QString Stored(const QString& section, const QString& key) const {
    return settings.GetSetting(kProductName, section, key, QStringLiteral("(none)"));
  }

  // A key pressed in a control of the window, which sees it first.
  static void Type(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                   const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
  }
  static void Release(QWidget* target, Qt::MouseButton button, QPoint at = {5, 5}) {
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(target->mapToGlobal(at)), button,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
  }

  DMMain window;
  ViewerEnvironment environment;
  NoPrograms launcher;
  std::vector<int> endedWith;
};

}  // namespace amb::test
