/*
 * Tests the proxy-user window against a simulated library whose source/target pairs live in
 * DOCSADM.TREL_PROXY. Each test starts with the main library connected, drives the window's
 * methods directly (FormLoad, NewPair, Save, DeleteSelected, SortByColumn) and checks both the
 * table rows, through Pairs, and the list rows, through ListRows. Type imitates a user editing a
 * field: it remembers the old text, sets the new one and calls that field's leave handler, which
 * binds a user or puts the old text back. Picker supplies the lookup callback, records each
 * request and may answer with one name.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

#include "AdminFixture.h"
#include "admin/AdminLibrary.h"
#include "admin/ManageCommands.h"
#include "admin/windows/AmbrellisProxy.h"
#include "pickers/LookupRequest.h"

using namespace amb;
using namespace amb::test;

namespace {

class ProxyUsersTest : public AdminFixture {
 protected:
  // Every test in this file runs against the one main library started here.
  void SetUp() override { Start({{kMain, {}}}); }

  // Types into a field as a user would: focus in, text, focus out.
  static void Type(AmbrellisProxy& window, EditField& field, const QString& text) {
    // Must be set before the new text, because the leave handler restores it when the typed name
    // binds no user (O'Brien falls back to TBROWN below).
    field.Remembered = field.Box->text();
    field.Box->setText(text);
    &field == &window.TextSource ? window.SourceLeft() : window.TargetLeft();
  }
  // A pair row: source, target, rights, type.
  void AddPair(int source, int target, int rights, int type) {
    // The numbers are PEOPLE system ids: the tests expect 21 to show as JSMITH and 22 as MJONES.
    SqlExec(kMain, QStringLiteral("INSERT INTO DOCSADM.TREL_PROXY (PROXY_SOURCE, PROXY_TARGET, ACCESSRIGHTS, "
                                  "PROXY_TYPE) VALUES (%1, %2, %3, %4)")
                       .arg(QString::number(source), QString::number(target), QString::number(rights),
                            QString::number(type)));
  }
  // Sorted rows, so comparisons do not depend on storage order; a row reads as, e.g., "21 22 1 2"
  // (source, target, rights, type).
  QStringList Pairs() {
    QStringList lines;
    for (const auto& r : Query(kMain,
                               "SELECT PROXY_SOURCE, PROXY_TARGET, ACCESSRIGHTS, PROXY_TYPE "
                               "FROM DOCSADM.TREL_PROXY ORDER BY PROXY_SOURCE, PROXY_TARGET, PROXY_TYPE")
                             .Values)
      lines << QStringList{r[0], r[1], r[2], r[3]}.join(u' ');
    return lines;
  }
  static QStringList ListRows(AmbrellisProxy& window) {
    QStringList rows;
    for (int i = 0; i < window.ListResults->topLevelItemCount(); ++i) {
      const QTreeWidgetItem* item = window.ListResults->topLevelItem(i);
      // Builds text such as "JSMITH>MJONES 1": source, target, then rights.
      rows << item->text(0) + u'>' + item->text(1) + u' ' + item->text(2);
    }
    return rows;
  }
  void NoLookup(LookupRequest&) { ADD_FAILURE() << "no lookup expected"; }
  // The answer is captured by value; an empty answer leaves the request without a result, as if
  // the pick had been cancelled.
  LookupPicker Picker(QString answer) {
    return [this, answer](LookupRequest& request) {
      lookups.push_back(request);
      if (!answer.isEmpty()) request.AddResult(answer);
    };
  }
  std::vector<LookupRequest> lookups;
};

TEST_F(ProxyUsersTest, PairsAreAddedTypedOrPickedAndTheirRightsChanged) {
  AmbrellisProxy window(state, Picker("MJONES"));
  window.FormLoad();
  window.NewPair();
  EXPECT_TRUE(window.FrameSource->isEnabled());
  // Lower-case "jsm" still completes to JSMITH, because only one id begins with it.
  Type(window, window.TextSource, "jsm");  // the one id beginning with it
  EXPECT_EQ(window.TextSource.Box->text(), "JSMITH");
  window.LookupTarget();
  EXPECT_EQ(lookups.at(0).LookupTable, "PEOPLE");
  EXPECT_EQ(lookups.at(0).LookupFilter,
            "(DISABLED <> 'Y' OR DISABLED IS NULL) AND (ALLOW_LOGIN IN ('1', 'Y') OR ALLOW_LOGIN IS NULL)");
  EXPECT_EQ(window.TextTarget.Box->text(), "MJONES");
  window.Save();
  // A new pair is saved with rights 1 and type 2.
  EXPECT_EQ(Pairs(), QStringList{"21 22 1 2"});
  EXPECT_EQ(ListRows(window), QStringList{"JSMITH>MJONES 1"});
  EXPECT_FALSE(window.FrameSource->isEnabled());

  // Index 1 gives rights 2; saving updates the existing pair in place instead of adding a second
  // row.
  window.ComboAccessRights->setCurrentIndex(1);
  window.Save();
  EXPECT_EQ(Pairs(), QStringList{"21 22 2 2"});
  EXPECT_EQ(ListRows(window), QStringList{"JSMITH>MJONES 2"});

  // A fresh window reads the table again, which shows that the change was stored.
  AmbrellisProxy reopened(state, Picker({}));
  reopened.FormLoad();
  EXPECT_EQ(ListRows(reopened), QStringList{"JSMITH>MJONES 2"});
}

TEST_F(ProxyUsersTest, SavingReplacesEveryRowOfThePair) {
  // Two type-1 rows of the same pair with different rights; after FormLoad the list shows none of
  // the three rows.
  AddPair(21, 22, 7, 1);
  AddPair(21, 22, 2, 1);
  AddPair(23, 99, 2, 1);  // no such target: not listed
  AmbrellisProxy window(state, Picker({}));
  window.FormLoad();
  EXPECT_EQ(window.ListResults->topLevelItemCount(), 0);
  window.NewPair();
  Type(window, window.TextSource, "JSMITH");
  Type(window, window.TextTarget, "MJONES");
  window.Save();
  // Both 21>22 rows are replaced by one row with rights 1 and type 2, while the 23>99 row stays as
  // it was.
  EXPECT_EQ(Pairs(), (QStringList{"21 22 1 2", "23 99 2 1"}));
}

TEST_F(ProxyUsersTest, RefusedSaves) {
  AddPair(21, 22, 1, 2);
  AmbrellisProxy window(state, Picker({}));
  window.FormLoad();
  struct Case {
    const char* Source;
    const char* Target;
    const char* Box;
  } cases[] = {{"JSMITH", "JSMITH", "Cannot save this item"},
               {"JSMITH", "", "Cannot save this item"},
               {"JSMITH", "MJONES",
                "Cannot save this item - a proxy relationship already exists between JSMITH and MJONES"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Box);
    window.NewPair();
    Type(window, window.TextSource, QLatin1String(c.Source));
    Type(window, window.TextTarget, QLatin1String(c.Target));
    // Each refused save shows exactly one box, so one Ok is queued for each case.
    dialogs.Expect(BoxAnswer::Ok);
    window.Save();
    EXPECT_EQ(dialogs.boxes.back().text, QLatin1String(c.Box));
  }
  EXPECT_EQ(Pairs(), QStringList{"21 22 1 2"});
}

// A name matched by no id, by several, or holding an apostrophe, binds no user and leaves the SQL
// intact.
TEST_F(ProxyUsersTest, TypedNamesBindOneUserOrNone) {
  AmbrellisProxy window(state, Picker({}));
  window.FormLoad();
  window.NewPair();
  Type(window, window.TextSource, "TBROWN");
  Type(window, window.TextSource, "O'Brien");
  EXPECT_EQ(window.TextSource.Box->text(), "TBROWN");
  Type(window, window.TextSource, "%");
  EXPECT_EQ(window.TextSource.Box->text(), "TBROWN");
  // Tag holds the bound user's id, 23 for TBROWN, and it survives both refused names.
  EXPECT_EQ(window.TextSource.Tag, "23");
  // Adding a second id that starts with JSM makes that prefix ambiguous.
  SqlExec(kMain, "INSERT INTO DOCSADM.PEOPLE (SYSTEM_ID, USER_ID) VALUES (25, 'JSMYTHE')");
  dialogs.Expect(BoxAnswer::Ok);
  Type(window, window.TextSource, "JSM");
  EXPECT_EQ(dialogs.boxes.back().text,
            "More than one name begins with JSM - type the whole name or choose it from the list");
  EXPECT_EQ(window.TextSource.Box->text(), "TBROWN");
  EXPECT_EQ(window.TextSource.Tag, "23");
}

TEST_F(ProxyUsersTest, AFailedSaveKeepsThePairAsItWas) {
  AddPair(21, 22, 1, 2);
  AmbrellisProxy window(state, Picker({}));
  window.FormLoad();
  window.ListResults->topLevelItem(0)->setSelected(true);
  window.ShowEditRow();
  window.ComboAccessRights->setCurrentIndex(1);
  // Makes the INSERT fail with error 2627; the save must then leave both the table and the list
  // with rights 1.
  Hooks().FailStatement("INSERT INTO .*TREL_PROXY", 2627, "[DMSIM][SQL]write failed");
  dialogs.Expect(BoxAnswer::Ok);
  window.Save();
  EXPECT_EQ(dialogs.boxes.back().text,
            "Error: Unable to save the proxy relationship between JSMITH and MJONES in library MAINLIB - "
            "nothing was "
            "changed");
  EXPECT_EQ(Pairs(), QStringList{"21 22 1 2"});
  EXPECT_EQ(ListRows(window), QStringList{"JSMITH>MJONES 1"});
}

TEST_F(ProxyUsersTest, DeleteRemovesOnlyTheSelectedPairsAfterAYes) {
  AddPair(21, 22, 1, 2);
  AddPair(23, 24, 2, 2);
  AmbrellisProxy window(state, Picker({}));
  window.FormLoad();
  // Selects the 23>24 row; the list at the end keeps only JSMITH>MJONES.
  window.ListResults->topLevelItem(1)->setSelected(true);
  dialogs.Expect(BoxAnswer::No);
  window.DeleteSelected();
  EXPECT_EQ(Pairs().size(), 2);
  dialogs.Expect(BoxAnswer::Yes);
  window.DeleteSelected();
  EXPECT_EQ(Pairs(), QStringList{"21 22 1 2"});
  EXPECT_EQ(ListRows(window), QStringList{"JSMITH>MJONES 1"});
  window.ListResults->clearSelection();
  // No answer is queued, because an empty selection asks no question.
  window.DeleteSelected();  // nothing selected: no question
}

TEST_F(ProxyUsersTest, InfoPagesAndSortOrder) {
  AddPair(21, 22, 1, 2);
  AddPair(23, 24, 2, 2);
  AmbrellisProxy window(state, Picker({}));
  window.FormLoad();
  // The frame title shows the page number over the page count; PageDown moves to page 2.
  EXPECT_EQ(window.FrameInfo->title(), "1/2");
  window.InfoScroll(Qt::Key_PageDown);
  EXPECT_EQ(window.FrameInfo->title(), "2/2");
  EXPECT_TRUE(window.findChild<QLabel*>("LabelInfo")->text().startsWith("For instance, if 'Quilt'"));
  // The first click on a new column sorts ascending (ALEE before MJONES), and a second click on it
  // reverses the order.
  window.SortByColumn(1);
  EXPECT_EQ(ListRows(window), (QStringList{"TBROWN>ALEE 2", "JSMITH>MJONES 1"}));
  window.SortByColumn(1);
  EXPECT_EQ(ListRows(window), (QStringList{"JSMITH>MJONES 1", "TBROWN>ALEE 2"}));
  window.SortByColumn(0);
  EXPECT_EQ(ListRows(window), (QStringList{"JSMITH>MJONES 1", "TBROWN>ALEE 2"}));
}

TEST_F(ProxyUsersTest, CommandNeedsTheProxyTableAndReconnects) {
  Exec(kMain, "DROP TABLE DOCSADM.TREL_PROXY");
  // Cleared together with the dropped table, so the command's check sees no proxy table.
  state.Library.ProxyTableExists = false;
  dialogs.Expect(BoxAnswer::Ok);
  bool shown = false;
  MNAmbrellisProxy_Click(state, [&] { shown = true; });
  EXPECT_FALSE(shown);
  EXPECT_EQ(dialogs.boxes.back().text,
            "Error: Trel_Proxy table does not exist in library MAINLIB - unable to manage proxies in this "
            "library.");
  EXPECT_EQ(ConnectedLibraryName(state), kMain);
}

// A library that cannot be connected again is tried at most three times; Cancel stops at once.
TEST_F(ProxyUsersTest, ReconnectGivesUpAfterThreeAttempts) {
  // Two Retries, then the third failed attempt shows an Ok-only box, which makes three boxes in
  // all.
  dialogs.Expect(BoxAnswer::Retry);
  dialogs.Expect(BoxAnswer::Retry);
  dialogs.Expect(BoxAnswer::Ok);
  ReconnectLibrary(state, "GONELIB");
  ASSERT_EQ(dialogs.boxes.size(), 3u);
  EXPECT_EQ(dialogs.boxes[0].text, "Error: Unable to connect to library GONELIB");
  EXPECT_EQ(dialogs.boxes[0].buttons, BoxButtons::RetryCancel);
  EXPECT_EQ(dialogs.boxes[2].buttons, BoxButtons::Ok);
  // Cancel on the first box stops at once, adding only one box.
  dialogs.Expect(BoxAnswer::Cancel);
  ReconnectLibrary(state, "GONELIB");
  EXPECT_EQ(dialogs.boxes.size(), 4u);
  EXPECT_TRUE(Logged("Warning: library GONELIB could not be connected again; MAINLIB stays connected"));
  EXPECT_EQ(ConnectedLibraryName(state), kMain);
}

}  // namespace
