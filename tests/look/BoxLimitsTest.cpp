// Every box of every window holds typing to the limit its design gives it, and a box without one
// takes any length: a paste longer than a box's limit keeps the limit.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSet>

#include "LimitedBoxes.h"
#include "admin/AdminFixture.h"
#include "admin/windows/AdminControls.h"
#include "admin/windows/AmbrellisProxy.h"
#include "admin/windows/AmbrellisSubscription.h"
#include "admin/windows/AmbrellisSummary.h"
#include "admin/windows/DMRuleDisplay.h"
#include "admin/windows/TrelOptions.h"
#include "editor/EditorOwner.h"
#include "editor/window/AmbrellisColumns.h"
#include "editor/window/AmbrellisConfiguration.h"
#include "editor/window/DMTemplateText.h"
#include "editor/window/FormHelpText.h"
#include "mainwindow/DMMain.h"
#include "pickers/windows/TrelDBReport.h"
#include "pickers/windows/TrelLookup.h"
#include "platform/dmsim/windows/DocumentPickerWindow.h"
#include "platform/dmsim/windows/LibraryChooserWindow.h"
#include "platform/dmsim/windows/ProfileWindow.h"

using namespace amb;
using namespace amb::test;

namespace {

class BoxLimitsTest : public AdminFixture {};

class QuietOwner : public EditorOwner {
 public:
  void ShowMainWindow() override {}
  void RebuildMainLibraryTree() override {}
};

QString TextOf(const QWidget& box) {
  if (const auto* line = qobject_cast<const QLineEdit*>(&box)) return line->text();
  return qobject_cast<const QPlainTextEdit*>(&box)->toPlainText();
}

// A paste of more than `limit` characters into the emptied box: what it keeps.
qsizetype KeptOfALongPaste(QWidget& box, int limit) {
  if (auto* line = qobject_cast<QLineEdit*>(&box)) {
    line->clear();
  } else {
    qobject_cast<QPlainTextEdit*>(&box)->clear();
  }
  QGuiApplication::clipboard()->setText(QString(limit + 45, u'p'));
  QMetaObject::invokeMethod(&box, "paste");
  return TextOf(box).size();
}

TEST_F(BoxLimitsTest, EveryBoxOfEveryWindowHoldsTheLimitItsDesignGives) {
  Start({{kMain, {}}, {kOther, {}}});
  Profile(kMain, 7, "Lease for Smith");
  SqlExec(kMain, QStringLiteral("INSERT INTO DOCSADM.TREL_SETTINGS (MASTER_KEY, SECTION_KEY, SUB_KEY, "
                                "KEY_TYPE, CHAR_VAL, INT_VAL) VALUES ('AMBRELLIS', 'RULE_TEMPLATE', "
                                "'DEFAULT', 1, '%LIBRARY% %\\% %AUTHOR.USER_ID%', 1)"));
  DMMain main(state);
  LookupRequest request;
  TrelLookup lookup(state, request);
  ReportOptions options;
  TrelDBReport report(state, options);
  AmbrellisProxy proxy(state, WindowLookupPicker(state, nullptr));
  AmbrellisSubscription subscription(state, WindowLookupPicker(state, nullptr));
  TrelOptions properties(state);
  AmbrellisSummary summary(state);
  DMRuleDisplay rules(state);
  ASSERT_TRUE(ConnectLibrary(state, kMain));
  QuietOwner owner;
  AmbrellisConfiguration editor(state, owner, nullptr);
  editor.Form_Load();
  TemplateChain levels = editor.TemplateLevels();
  ASSERT_FALSE(levels.empty());
  DMTemplateText level(state, levels, 1);
  ASSERT_TRUE(level.Form_Load());
  FormHelpText help(state);
  AmbrellisColumns columns(state, editor);
  dmsim::LibraryChooserWindow chooser({kMain, kOther}, kMain, nullptr);
  dmsim::DocumentPickerWindow picker(*sim->Session(), QStringLiteral("Select documents"), nullptr);
  const QString number = Scalar(kMain, QStringLiteral("SELECT MIN(DOCNUMBER) FROM DOCSADM.PROFILE"));
  dmsim::ProfileWindow profile(*sim->Session(), kMain, number.toInt(), nullptr);

  QSet<QString> met;
  for (QWidget* window : std::initializer_list<QWidget*>{&main, &lookup, &report, &proxy, &subscription,
                                                         &properties, &summary, &rules, &editor, &level,
                                                         &help, &columns, &chooser, &picker, &profile}) {
    SCOPED_TRACE(window->objectName().toStdString());
    EXPECT_THAT(LimitFaults(*window), ::testing::IsEmpty());
    for (QWidget* box : TypingBoxesOf(*window)) {
      const int limit = DesignedLimits().value(box->objectName());
      if (!limit) continue;
      met << box->objectName();
      EXPECT_EQ(KeptOfALongPaste(*box, limit), limit) << box->objectName().toStdString();
    }
  }
  // A name the design gives that no window has is a box renamed or gone.
  QStringList unmet;
  for (const QString& name : DesignedLimits().keys())
    if (!met.contains(name)) unmet << name;
  EXPECT_THAT(unmet, ::testing::IsEmpty());
}

}  // namespace
