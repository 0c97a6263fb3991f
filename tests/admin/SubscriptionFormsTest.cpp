/*
 * Drives the subscription window through loading, adding, saving and deleting group and form
 * pairs, and through its columns view for one form. It also tests the free functions that read a
 * form definition's fields, match saved column values to a form, save a form's columns to several
 * libraries and swap rows in. Fixture helpers type into fields the way a user leaves them, read
 * the subscription settings back as sorted lines, and render and select rows of the tree lists.
 * Each test calls Start with its libraries before it builds a window.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "AdminFixture.h"
#include "admin/AdminLibrary.h"
#include "admin/RowSwap.h"
#include "admin/SubscriptionColumns.h"
#include "admin/windows/AmbrellisSubscription.h"
#include "pickers/LookupRequest.h"

using namespace amb;
using namespace amb::test;

namespace {

class SubscriptionFormsTest : public AdminFixture {
 protected:
  // The old text is kept in Remembered before the new text is set, and then the leave handler of
  // whichever field was typed into is called, as when the user tabs away.
  static void Type(AmbrellisSubscription& window, EditField& field, const QString& text) {
    field.Remembered = field.Box->text();
    field.Box->setText(text);
    &field == &window.TextSource ? window.GroupLeft() : window.FormLeft();
  }
  // IFNULL turns a null INT_VAL into an empty column, and simplified() folds the double blank that
  // leaves, so a columns row reads "SEARCH_COLUMNS DEF_PROF:DOCNAME".
  QStringList Settings(const QString& library = kMain) {
    QStringList lines;
    for (const auto& r : Query(library,
                               "SELECT SUB_KEY, IFNULL(INT_VAL, ''), CHAR_VAL FROM DOCSADM.TREL_SETTINGS "
                               "WHERE SECTION_KEY = 'SUBSCRIPTION' ORDER BY SUB_KEY, INT_VAL, CHAR_VAL")
                             .Values)
      lines << QStringList{r[0], r[1], r[2]}.join(u' ').simplified();
    lines.sort();
    return lines;
  }
  // intVal is not quoted, so passing "NULL" stores a null and "12" stores a number.
  void Setting(const QString& library, const QString& subKey, const QString& intVal, const QString& charVal) {
    SqlExec(library,
            QStringLiteral("INSERT INTO DOCSADM.TREL_SETTINGS (MASTER_KEY, SECTION_KEY, SUB_KEY, INT_VAL, "
                           "CHAR_VAL) VALUES ('AMBRELLIS', 'SUBSCRIPTION', '%1', %2, '%3')")
                .arg(subKey, intVal, charVal));
  }
  static QStringList Sorted(QStringList lines) {
    lines.sort();
    return lines;
  }
  // Each row is rendered as first column|second column, with "|x" or "|" added only for items that
  // carry a check state, for example "DOCNAME|Document Name|x".
  static QStringList ListRows(QTreeWidget* list) {
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      const QTreeWidgetItem* item = list->topLevelItem(i);
      QString row = item->text(0) + u'|' + item->text(1);
      if (item->data(0, Qt::CheckStateRole).isValid()) row += item->checkState(0) == Qt::Checked ? "|x" : "|";
      rows << row;
    }
    return rows;
  }
  // Both the current item and the selection are set, so handlers that read either one see the same
  // row.
  static void Select(QTreeWidget* list, int row) {
    list->clearSelection();
    list->setCurrentItem(list->topLevelItem(row));
    list->topLevelItem(row)->setSelected(true);
  }
  // A picker that fails the test if the window ever asks for a lookup.
  LookupPicker NoLookup() {
    return [](LookupRequest&) { ADD_FAILURE() << "no lookup expected"; };
  }
};

TEST_F(SubscriptionFormsTest, PairsAreAddedSavedAgainAndDeleted) {
  Start({{kMain, {}}});
  Setting(kMain, "SEARCH_FORMS", "13", "DEF_PROF");  // CORPORATE
  // The group number 99 belongs to no group, so the row is kept in the table but not shown in the
  // list.
  Setting(kMain, "SEARCH_FORMS", "99", "DEF_PROF");  // no such group: not listed
  // This row has the same sub key under another section and must survive the delete below.
  SqlExec(kMain,
          "INSERT INTO DOCSADM.TREL_SETTINGS (MASTER_KEY, SECTION_KEY, SUB_KEY, INT_VAL, CHAR_VAL) "
          "VALUES ('AMBRELLIS', 'RULE_X', 'SEARCH_FORMS', 13, 'DEF_PROF')");
  std::vector<LookupRequest> lookups;
  // The picker records each request and answers it with one form.
  AmbrellisSubscription window(state, [&](LookupRequest& request) {
    lookups.push_back(request);
    request.AddResult("LITIGATION_PROF");
  });
  window.FormLoad();
  EXPECT_EQ(window.windowTitle(), "Review/Set Subscription Forms in library MAINLIB");
  EXPECT_EQ(ListRows(window.ListResults), QStringList{"CORPORATE|DEF_PROF"});

  window.NewPair();
  // The group is typed as "litig"; the saved row shows it stored under number 12.
  Type(window, window.TextSource, "litig");
  window.LookupForm();
  // The lookup is limited to forms of type P, and its result fills the form field.
  EXPECT_EQ(lookups.at(0).LookupFilter, "FORM_TYPE = 'P'");
  EXPECT_EQ(window.TextTarget.Box->text(), "LITIGATION_PROF");
  window.Save();
  EXPECT_EQ(Settings(), Sorted({"SEARCH_FORMS 12 LITIGATION_PROF", "SEARCH_FORMS 13 DEF_PROF",
                                "SEARCH_FORMS 99 DEF_PROF"}));
  window.Save();  // the shown pair again: still one row
  EXPECT_EQ(Settings().count("SEARCH_FORMS 12 LITIGATION_PROF"), 1);

  window.NewPair();
  // The pair is typed with the form in lower case and is still refused as the existing CORPORATE
  // pair.
  Type(window, window.TextSource, "CORPORATE");
  Type(window, window.TextTarget, "def_prof");
  dialogs.Expect(BoxAnswer::Ok);
  window.Save();
  EXPECT_EQ(
      dialogs.boxes.back().text,
      "Cannot save this item - a Subscription relationship already exists between CORPORATE and DEF_PROF");

  // Row 0 is the CORPORATE pair; the Yes answers the delete question.
  Select(window.ListResults, 0);
  dialogs.Expect(BoxAnswer::Yes);
  window.DeleteSelected();
  EXPECT_EQ(Settings(), Sorted({"SEARCH_FORMS 12 LITIGATION_PROF", "SEARCH_FORMS 99 DEF_PROF"}));
  // The delete leaves rows of other sections alone.
  EXPECT_EQ(Scalar(kMain, "SELECT COUNT(*) FROM DOCSADM.TREL_SETTINGS WHERE SECTION_KEY = 'RULE_X'"), "1");
}

TEST_F(SubscriptionFormsTest, AGroupWithoutNumberIsRefused) {
  Start({{kMain, {}}});
  AmbrellisSubscription window(state, NoLookup());
  window.FormLoad();
  window.NewPair();
  // The texts are set without leaving the fields, so no group number is ever resolved for NOBODY.
  window.TextSource.Box->setText("NOBODY");
  window.TextTarget.Box->setText("DEF_PROF");
  dialogs.Expect(BoxAnswer::Ok);
  window.Save();
  EXPECT_EQ(dialogs.boxes.back().text, "Cannot save this item");
  EXPECT_TRUE(Settings().isEmpty());
}

// The fields a definition offers: the binding names the column, and some fields are never offered.
TEST(FormDefinitionTest, ListedFields) {
  // Only four fields are expected from these ten edits. The unbound edit, the one with Type=1,
  // X12, both fields named E and the one with a blank before "=" are not listed, while XREF and
  // lower-case x12 are. The & in a prompt is dropped.
  const QString real = QStringLiteral(
      "[CMSFORM]\r\nName=F\r\n"
      "[CMSEDIT]\r\nName=EDIT1\r\nPrompt=&Document Name\r\nSQLInfo=DOCNAME\r\nType=0\r\n"
      "[CMSEDIT]\r\nName=AUTHOR_ID\r\nPrompt=Author\r\nSQLInfo=DOCSADM.PEOPLE.;USER_ID\r\n"
      "[CMSEDIT]\r\nName=EDIT3\r\nPrompt=Unbound\r\n"
      "[CMSEDIT]\r\nName=EDIT4\r\nPrompt=Label\r\nSQLInfo=X.Y\r\nType=1\r\n"
      "[CMSEDIT]\r\nName=X12\r\nPrompt=Hidden\r\nSQLInfo=A:B\r\n"
      "[CMSEDIT]\r\nName=XREF\r\nPrompt=Reference\r\nSQLInfo=A:B\r\n"
      "[CMSEDIT]\r\nName=x12\r\nPrompt=Lower\r\nSQLInfo=A:B\r\n"
      "[CMSEDIT]\r\nName=E\r\nPrompt=User\r\nSQLInfo=USER_ID\r\n"
      "[CMSEDIT]\r\nName=E\r\nPrompt=-\r\nSQLInfo=MATTER_ID\r\n"
      "[CMSEDIT]\r\nName =EDIT9\r\nPrompt=Blank before equals\r\nSQLInfo=A.B\r\n");
  const std::vector<FormField> fields = ListedFields(real);
  QStringList listed;
  for (const FormField& f : fields) listed << f.Name + u'|' + f.Prompt;
  EXPECT_EQ(listed,
            (QStringList{"DOCNAME|Document Name", "AUTHOR_ID|Author", "XREF|Reference", "x12|Lower"}));

  // Written-out line ends give the same fields.
  QString written = real;
  // Each line end is replaced by the literal text "\x0D\x0A"; parsing must give the same fields.
  written.replace(QStringLiteral("\r\n"), QStringLiteral("\\x0D\\x0A"));
  std::vector<FormField> same = ListedFields(written);
  QStringList writtenListed;
  for (const FormField& f : same) writtenListed << f.Name + u'|' + f.Prompt;
  EXPECT_EQ(writtenListed, listed);
}

// A value belongs to the form only when the form's name, in any case, comes before a colon. The
// column is trimmed of blanks and of real or written-out line ends, and a longer form name or a
// value with no colon gives an empty column.
TEST(FormDefinitionTest, SavedColumnsBelongToTheirFormOnly) {
  struct Case {
    const char* CharVal;
    const char* Column;
  } cases[] = {{"DEF:AUTHOR_ID", "AUTHOR_ID"},  {"def: TYPIST_ID \r\n", "TYPIST_ID"},
               {"DEFX:AUTHOR_ID", ""},          {"DEF", ""},
               {"DEF:DOCNAME\\x0D", "DOCNAME"}, {"", ""}};
  for (const Case& c : cases)
    EXPECT_EQ(SavedColumn(QLatin1String(c.CharVal), "DEF"), QLatin1String(c.Column)) << c.CharVal;
  const FormField author{"AUTHOR_ID", "Author"};
  // An empty choice list chooses every field, and names match without regard to case.
  EXPECT_TRUE(FieldChosen(author, {}));
  EXPECT_TRUE(FieldChosen(author, {"author"}));
  EXPECT_FALSE(FieldChosen(author, {"TYPIST_ID"}));
}

// Saving a form's columns replaces its rows in each library that has the settings table, and no
// other form's rows: not those of a form whose name begins with it, nor those a "_" would match.
TEST_F(SubscriptionFormsTest, ColumnsSaveToAllLibraries) {
  LibraryTables bare;
  // The third library has no settings table, so the save passes it over.
  bare.Settings = false;
  Start({{kMain, {}}, {kOther, {}}, {"THIRDLIB", bare}});
  Setting(kMain, "SEARCH_FORMS", "12", "DEF_PROF");
  Setting(kMain, "SEARCH_COLUMNS", "NULL", "DEF_PROF:DOCNAME");
  // These two rows belong to forms whose names start with DEF_PROF or would match it with "_" as a
  // wildcard, and they must be left as they are.
  Setting(kMain, "SEARCH_COLUMNS", "NULL", "DEF_PROFX:AUTHOR_ID");
  Setting(kMain, "SEARCH_COLUMNS", "NULL", "DEFAPROF:AUTHOR_ID");
  // In the other library the form name is in lower case; its row is replaced all the same.
  Setting(kOther, "SEARCH_COLUMNS", "NULL", "def_prof:MATTER_ID");
  AmbrellisSubscription window(state, NoLookup());
  window.FormLoad();
  Select(window.ListResults, 0);
  window.SetColumns();
  ASSERT_TRUE(window.ColumnsView());
  EXPECT_EQ(window.windowTitle(), "Review/Set Subscription Columns for form DEF_PROF");
  EXPECT_EQ(window.ButtonExit->text(), "&Close");
  // Only DOCNAME, the column already saved for DEF_PROF in the main library, starts out checked.
  EXPECT_EQ(
      ListRows(window.ListColumns),
      (QStringList{"DOCNAME|Document Name|x", "AUTHOR_ID|Author|", "TYPIST_ID|Typist|", "CLIENT_ID|Client|",
                   "MATTER_ID|Matter|", "TYPE_ID|Document Type|", "DOCNUM|Document Number|"}));
  window.ListColumns->topLevelItem(1)->setCheckState(0, Qt::Checked);
  // The Yes answers the confirmation that comes before the save.
  dialogs.Expect(BoxAnswer::Yes);
  window.Save();
  EXPECT_FALSE(window.ColumnsView());
  // After writing to the other library, the connection is back on the main library.
  EXPECT_EQ(ConnectedLibraryName(state), kMain);
  EXPECT_EQ(Settings(kMain), Sorted({"SEARCH_COLUMNS DEF_PROF:AUTHOR_ID", "SEARCH_COLUMNS DEF_PROF:DOCNAME",
                                     "SEARCH_COLUMNS DEF_PROFX:AUTHOR_ID",
                                     "SEARCH_COLUMNS DEFAPROF:AUTHOR_ID", "SEARCH_FORMS 12 DEF_PROF"}));
  EXPECT_EQ(Settings(kOther),
            Sorted({"SEARCH_COLUMNS DEF_PROF:AUTHOR_ID", "SEARCH_COLUMNS DEF_PROF:DOCNAME"}));
}

// A form name with a character beyond the Basic Multilingual Plane (one character to SQL, two
// UTF-16 units) saves its columns and reads them back, and leaves no rows aside.
TEST_F(SubscriptionFormsTest, AFormNameBeyondTheBasicPlaneSavesAndReadsBack) {
  Start({{kMain, {}}});
  // The form name ends in a character outside the Basic Multilingual Plane.
  const QString form = QStringLiteral("PROF_") + QString::fromUcs4(U"\U0001F4C4");
  Setting(kMain, "SEARCH_COLUMNS", "NULL", form + QStringLiteral(":DOCNAME"));
  EXPECT_TRUE(SaveFormColumns(state, form, {"AUTHOR_ID", "TYPIST_ID"}, {kMain}).isEmpty());
  EXPECT_EQ(Sorted(ReadSavedColumns(state, form)), (QStringList{"AUTHOR_ID", "TYPIST_ID"}));
  EXPECT_EQ(Settings(),
            Sorted({"SEARCH_COLUMNS " + form + ":AUTHOR_ID", "SEARCH_COLUMNS " + form + ":TYPIST_ID"}));
}

// A swap that takes none of the rows written aside has not saved them: the old rows stay live and
// nothing is left aside.
TEST_F(SubscriptionFormsTest, ASwapThatTakesNoRowIsAFailure) {
  Start({{kMain, {}}});
  Setting(kMain, "SEARCH_COLUMNS", "NULL", "DEF_PROF:DOCNAME");
  // The arguments are the sub key, the condition that picks the live rows to replace, and the new
  // rows as SQL literals for INT_VAL and CHAR_VAL.
  RowSwap swap =
      SubscriptionRowSwap("SEARCH_COLUMNS", "CHAR_VAL LIKE 'DEF_PROF:%'", {{"NULL", "'DEF_PROF:AUTHOR_ID'"}});
  // Appending this condition makes the swap-in statement match no row.
  swap.SwapIn += " AND 1 = 0";
  EXPECT_FALSE(ReplaceRows(state, swap));
  EXPECT_EQ(Settings(), QStringList{"SEARCH_COLUMNS DEF_PROF:DOCNAME"});
}

TEST_F(SubscriptionFormsTest, ColumnsViewNeedsADefinitionAndExitGoesBack) {
  Start({{kMain, {}}});
  Setting(kMain, "SEARCH_FORMS", "12", "GONE_FORM");
  Setting(kMain, "SEARCH_FORMS", "13", "DEF_PROF");
  AmbrellisSubscription window(state, NoLookup());
  window.FormLoad();
  // Sorting by the form column puts GONE_FORM in row 1.
  window.SortList(window.ListResults, 1);
  Select(window.ListResults, 1);
  dialogs.Expect(BoxAnswer::Ok);
  window.SetColumns();
  EXPECT_EQ(dialogs.boxes.back().text, "Error: Unable to locate form GONE_FORM in library MAINLIB");
  // With no definition for the form, the window stays on the list view.
  EXPECT_FALSE(window.ColumnsView());
  Select(window.ListResults, 0);
  window.SetColumns();
  EXPECT_TRUE(window.ColumnsView());
  window.Exit();
  EXPECT_FALSE(window.ColumnsView());
  EXPECT_EQ(window.ButtonExit->text(), "E&xit");
  // Neither the failed attempt nor the exit changed any rows.
  EXPECT_EQ(Settings().size(), 2);
}

}  // namespace
