// What the user sees of the editor's windows: every rule tab within reach, captions and help pages
// whole, and one button per access key.
#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gmock/gmock.h>

#include "ClippedTexts.h"
#include "EditorFixture.h"
#include "editor/FieldHelpTexts.h"
#include "editor/window/AmbrellisConfiguration.h"
#include "editor/window/DMTemplateText.h"
#include "editor/window/FormHelpText.h"
#include "widgets/ScreenFit.h"

using namespace amb;
using namespace amb::test;

namespace {

class EditorLook : public EditorFixture {
 protected:
  void SetUp() override {
    // The window fits its screen as every window of the program does: a larger text grows it.
    FitWindowsToScreen(fit);
    StartLibraries();
    window = std::make_unique<AmbrellisConfiguration>(state, owner, nullptr);
    window->Form_Load();
    window->TabStripMain->setCurrentIndex(1);
    window->TabStripMain_Click(2);
  }

  QObject fit;

  // A text laid out in a label's own room, wrapped as the label wraps it, fits there.
  static bool Fits(const QLabel* label) {
    const QRect room = label->contentsRect();
    const int flags = static_cast<int>(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
    const QRect needed = label->fontMetrics().boundingRect(room, flags, label->text());
    return needed.width() <= room.width() && needed.height() <= room.height();
  }

  // How wide a label is with its widest template token on a line of its own.
  static int WidestToken(const QLabel& label) {
    static const QRegularExpression token(QStringLiteral("%[A-Za-z_][A-Za-z0-9_.]*%"));
    int widest = 0;
    for (auto match = token.globalMatch(label.text()); match.hasNext();)
      widest = std::max(widest, label.fontMetrics().horizontalAdvance(match.next().captured()));
    return widest + label.width() - label.contentsRect().width() + 2 * label.margin();
  }

  // Brings the page that holds `control` to the front, as the user's clicks on its tabs do.
  void ShowPageOf(const QWidget* control) {
    const QGroupBox* mainPages[] = {window->FrameGeneral, window->FrameRuleMain, window->FrameLibraries};
    for (int i = 0; i < 3; ++i) {
      if (!mainPages[i]->isAncestorOf(control)) continue;
      window->TabStripMain->setCurrentIndex(i);
      window->TabStripMain_Click(i + 1);
    }
    const QGroupBox* rulePages[] = {window->FrameRuleDefinition, window->FrameRuleParameters,
                                    window->FrameRuleTemplate,   window->FrameRuleSecurity,
                                    window->FrameRuleOptions,    window->FrameRuleWorkspace,
                                    window->FrameRuleAutobuilder};
    for (int i = 0; i < 7; ++i)
      if (rulePages[i]->isAncestorOf(control))
        window->findChild<QAbstractButton*>(QStringLiteral("TabStripRulesTab%1").arg(i + 1))->click();
  }

  RecordingOwner owner;
  std::unique_ptr<AmbrellisConfiguration> window;
};

// At the usual text size and at one a quarter larger, where the tabs take a row more and the
// pages move down below them.
TEST_F(EditorLook, EveryRuleTabIsInSightAndShowsItsPage) {
  const QGroupBox* pages[] = {window->FrameRuleDefinition, window->FrameRuleParameters,
                              window->FrameRuleTemplate,   window->FrameRuleSecurity,
                              window->FrameRuleOptions,    window->FrameRuleWorkspace,
                              window->FrameRuleAutobuilder};
  const double usual = window->font().pointSizeF();
  for (const double scale : {1.0, 1.25}) {
    QFont font = window->font();
    font.setPointSizeF(usual * scale);
    window->setFont(font);
    // The tab rows are under a style sheet, which keeps the font they were polished with.
    QWidget* rows = window->findChild<QWidget*>(QStringLiteral("TabStripRulesRows"));
    ASSERT_TRUE(rows);
    QList<QWidget*> styled = rows->findChildren<QWidget*>();
    styled << rows;
    for (QWidget* widget : styled) widget->setFont(font);
    const QRect strip = window->FrameRuleDescription->rect();
    for (int i = 0; i < 7; ++i) {
      SCOPED_TRACE(scale);
      auto* tab = window->findChild<QToolButton*>(QStringLiteral("TabStripRulesTab%1").arg(i + 1));
      ASSERT_TRUE(tab) << i;
      EXPECT_TRUE(tab->isVisible()) << i;
      const QRect at(tab->mapTo(window->FrameRuleDescription, QPoint()), tab->size());
      EXPECT_TRUE(strip.contains(at)) << i;
      // No page covers a tab.
      const QRect inWindow(tab->mapTo(window.get(), QPoint()), tab->size());
      for (const QGroupBox* page : pages) {
        const QRect pageAt(page->mapTo(window.get(), QPoint()), page->size());
        EXPECT_FALSE(pageAt.intersects(inWindow)) << i << ' ' << page->objectName().toStdString();
      }
      tab->click();
      EXPECT_EQ(window->TabStripRules->currentIndex(), i);
      EXPECT_FALSE(pages[i]->isHidden()) << i;
      EXPECT_TRUE(tab->isChecked()) << i;
    }
  }
}

// The rows of rule tabs are one stop for Tab, the chosen tab's, and the arrows choose the tab
// beside it as a click does, the focus going with them.
TEST_F(EditorLook, TheRuleTabsAreOneStopAndTheArrowsChooseAmongThem) {
  window->show();
  const auto tab = [this](int i) {
    return window->findChild<QToolButton*>(QStringLiteral("TabStripRulesTab%1").arg(i + 1));
  };
  tab(0)->click();
  tab(0)->setFocus();
  const struct {
    Qt::Key key;
    int chosen;
  } presses[] = {
      {Qt::Key_Right, 1}, {Qt::Key_Right, 2}, {Qt::Key_Left, 1}, {Qt::Key_Left, 0}, {Qt::Key_Left, 0}};
  for (const auto& press : presses) {
    QTest::keyClick(window->focusWidget(), press.key);
    EXPECT_EQ(window->TabStripRules->currentIndex(), press.chosen);
    EXPECT_EQ(window->focusWidget(), tab(press.chosen));
    for (int i = 0; i < 7; ++i)
      EXPECT_EQ(tab(i)->focusPolicy(), i == press.chosen ? Qt::TabFocus : Qt::NoFocus) << i;
  }
}

TEST_F(EditorLook, CaptionsAndHelpPagesShowWhole) {
  TemplateChain levels{{QStringLiteral("%LIBRARY%"), QStringLiteral("0")}};
  DMTemplateText level(state, levels, 1);
  ASSERT_TRUE(level.Form_Load());
  level.show();
  EXPECT_TRUE(Fits(level.LabelRuleParseCharacters));

  FormHelpText help(state);
  help.Form_Load();
  help.show();
  auto* text = help.findChild<QLabel*>(QStringLiteral("LabelHelpText"));
  ASSERT_TRUE(text);
  for (int page = 1; page <= 2; ++page) {
    EXPECT_LE(text->heightForWidth(text->width()), text->height()) << page;
    help.Form_KeyDown(Qt::Key_PageDown);
  }
}

// Every help text the pages show can be read whole, in the window's own text size and in one a
// quarter larger, given while the window shows and while it is hidden (it shows the text when it
// comes up): a text taller than its frame scrolls down instead of being cut at its edge, a word
// wider than the frame breaks at its edge, and no caption of the page is cut either.
TEST_F(EditorLook, EveryHelpTextCanBeReadWholeAtTheUsualAndALargerTextSize) {
  window->show();
  for (const double scale : {1.0, 1.25}) {
    QFont font = window->font();
    font.setPointSizeF(8 * scale);
    window->setFont(font);
    for (QWidget* control : window->findChildren<QWidget*>()) {
      if (control->objectName().isEmpty() || !FieldHelpText(control->objectName(), {})) continue;
      for (const bool hidden : {false, true}) {
        if (hidden) window->hide();
        ShowPageOf(control);
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(control, &in);
        window->show();
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
        EXPECT_THAT(ClippedTexts(*window), ::testing::IsEmpty())
            << scale << (hidden ? " given while hidden, " : " ") << control->objectName().toStdString();
        // A help wraps within its frame: no line has to be scrolled sideways to be read, but for
        // a template token wider than the frame, which stands whole on a line of its own.
        for (const QLabel* help :
             {window->LabelGeneralHelp, window->LabelRuleHelp, window->LabelLibrariesHelp})
          EXPECT_LE(help->width(), std::max(help->parentWidget()->width(), WidestToken(*help)))
              << scale << ' ' << control->objectName().toStdString() << ' '
              << help->objectName().toStdString();
      }
    }
  }
}

// The rule pages first shown while the window is hidden, as a user who opens the editor on its
// General page and comes back to the Security tab meets them: the help given meanwhile reads whole
// or scrolls.
TEST_F(EditorLook, AHelpGivenWhileTheWindowIsHiddenReadsWholeWhenItComesUp) {
  AmbrellisConfiguration fresh(state, owner, nullptr);
  fresh.Form_Load();
  fresh.show();
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  fresh.hide();
  fresh.TabStripMain->setCurrentIndex(1);
  fresh.TabStripMain_Click(2);
  fresh.findChild<QAbstractButton*>(QStringLiteral("TabStripRulesTab4"))->click();
  QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
  QApplication::sendEvent(fresh.TextFolderSecurity, &in);
  fresh.show();
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  EXPECT_THAT(ClippedTexts(fresh), ::testing::IsEmpty());
}

// A template level longer than the box is not cut to "...": the box scrolls sideways to its end.
TEST_F(EditorLook, ALongTemplateLevelScrollsInsteadOfEndingInDots) {
  window->show();
  window->TabStripRules->setCurrentIndex(2);
  const QString text = QStringLiteral(
      "%DOCUMENTTYPE.TYPE_ID% - %CLIENT.CLIENT_ID.CLIENT_NAME% - "
      "%MATTER.MATTER_ID.MATTER_NAME% - %AUTHOR.USER_ID%");
  auto* level = new QTreeWidgetItem(window->TreeFolderTemplate, QStringList{text});
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  QTreeWidget* tree = window->TreeFolderTemplate;
  EXPECT_GE(tree->visualItemRect(level).width(), tree->fontMetrics().horizontalAdvance(text));
  EXPECT_GT(tree->horizontalScrollBar()->maximum(), 0);
}

// An access key shared by two buttons only moves the focus between them instead of pressing one.
TEST_F(EditorLook, EachAccessKeyOfTheGeneralPagePressesOneButton) {
  QStringList captions;
  for (const QAbstractButton* button : window->FrameGeneral->findChildren<QAbstractButton*>())
    captions << button->text();
  captions << window->ButtonOK->text() << window->ButtonCancel->text();
  QMap<QChar, QStringList> byKey;
  static const QRegularExpression key(QStringLiteral("&([^&])"));
  for (const QString& caption : captions)
    if (const auto match = key.match(caption); match.hasMatch())
      byKey[match.captured(1).at(0).toUpper()] << caption;
  for (auto it = byKey.cbegin(); it != byKey.cend(); ++it)
    EXPECT_EQ(it.value().size(), 1) << it.value().join(QStringLiteral(", ")).toStdString();
}

}  // namespace
