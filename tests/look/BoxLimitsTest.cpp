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
#include "editor/window/DMTemplateText.h"
#include "look/EveryWindow.h"

using namespace amb;
using namespace amb::test;

namespace {

class BoxLimitsTest : public AdminFixture {};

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
  const QString number = Scalar(kMain, QStringLiteral("SELECT MIN(DOCNUMBER) FROM DOCSADM.PROFILE"));
  EveryWindow w(state, *sim->Session(), kMain, kOther, number.toInt());
  ASSERT_TRUE(w.Connected);
  TemplateChain levels = w.editor.TemplateLevels();
  ASSERT_FALSE(levels.empty());
  DMTemplateText level(state, levels, 1);
  ASSERT_TRUE(level.Form_Load());

  QSet<QString> met;
  for (QWidget* window : std::initializer_list<QWidget*>{
           &w.main, &w.lookup, &w.report, &w.proxy, &w.subscription, &w.properties, &w.summary, &w.rules,
           &w.editor, &level, &w.help, &w.columns, &w.chooser, &w.picker, &w.profile}) {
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
