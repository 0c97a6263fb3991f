// "Query Documents to Add" through the simulated platform's own document picker window: the user
// searches, picks some, none, or closes the window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "CommandFixture.h"
#include "ModalWindows.h"
#include "platform/dmsim/DocumentSearch.h"
#include "platform/dmsim/windows/SimWindows.h"
#include "setup/QueryDocuments.h"

using namespace amb;
using namespace amb::test;

namespace {

// Registers act to run when the modal window named SimDocumentPicker opens, so the test drives the
// picker while the command waits on it.
void OnPicker(std::function<void(QDialog&)> act) {
  OnModalWindow(QStringLiteral("SimDocumentPicker"), std::move(act));
}

// Fills the name field and clicks search as a user would; matches appear in ListResults.
void Search(QDialog& window, const QString& name) {
  window.findChild<QLineEdit*>(QStringLiteral("TextName"))->setText(name);
  window.findChild<QPushButton*>(QStringLiteral("ButtonSearch"))->click();
}

// Clicks a standard button of the window's button box; Ok accepts the current selection, Cancel
// closes the window without one.
void Press(QDialog& window, QDialogButtonBox::StandardButton button) {
  window.findChild<QDialogButtonBox*>(QStringLiteral("Buttons"))->button(button)->click();
}

class PlatformPicker : public CommandFixture {
 protected:
  // Three documents 101 to 103 by author 21, the queue installed, and the simulated windows hooked
  // into the session so the command opens the picker window itself; Choose connects MAINLIB.
  void SetUp() override {
    StartLibraries({{kMain, Engine::SqlServer}});
    for (int n : {101, 102, 103}) Document(kMain, n, 21, QString());
    Install(kMain);
    dmsim::InstallSimWindows(sim->Session(), nullptr);
    Choose(kMain);
  }
};

TEST_F(PlatformPicker, PickedDocumentsAreQueued) {
  QStringList listed;
  OnPicker([&](QDialog& window) {
    Search(window, QStringLiteral("doc 10"));
    auto* results = window.findChild<QTreeWidget*>(QStringLiteral("ListResults"));
    for (int i = 0; i < results->topLevelItemCount(); ++i) {
      listed << results->topLevelItem(i)->text(0);
      // Every listed result except 102 is selected, so two of three are picked.
      results->topLevelItem(i)->setSelected(results->topLevelItem(i)->text(0) != QLatin1String("102"));
    }
    Press(window, QDialogButtonBox::Ok);
  });
  dialogs.Expect(BoxAnswer::Ok);
  MNAmbrellisAddQueryDocuments_Click(state);
  EXPECT_EQ(listed, (QStringList{QStringLiteral("101"), QStringLiteral("102"), QStringLiteral("103")}));
  EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("2 document(s) added to NEEDS_FOLDERING queue")});
  EXPECT_EQ(QueuedSids(kMain), (QStringList{QStringLiteral("101"), QStringLiteral("103")}));
}

TEST_F(PlatformPicker, NoPickOrNoChoice) {
  // Ok with nothing selected gets its own box; Cancel counts as a finished pick of zero documents.
  const struct {
    QDialogButtonBox::StandardButton pressed;
    const char* box;
  } cases[] = {
      {QDialogButtonBox::Ok, "No documents were selected"},
      {QDialogButtonBox::Cancel, "0 document(s) added to NEEDS_FOLDERING queue"},
  };
  for (const auto& c : cases) {
    // Boxes are cleared per case so BoxTexts holds only that case's box.
    dialogs.boxes.clear();
    OnPicker([&](QDialog& window) {
      Search(window, QStringLiteral("Doc"));
      Press(window, c.pressed);
    });
    dialogs.Expect(BoxAnswer::Ok);
    MNAmbrellisAddQueryDocuments_Click(state);
    EXPECT_EQ(BoxTexts(), QStringList{QString::fromLatin1(c.box)});
    EXPECT_TRUE(QueuedSids(kMain).isEmpty());
  }
}

TEST_F(PlatformPicker, AnUnreadableCriterionIsToldInTheWindow) {
  QString told;
  int listed = -1;
  OnPicker([&](QDialog& window) {
    // A day.month.year date is refused inside the window: the message names the expected form,
    // nothing is listed, and no box is shown for it.
    window.findChild<QLineEdit*>(QStringLiteral("TextCreatedFrom"))->setText(QStringLiteral("31.12.2020"));
    Search(window, QStringLiteral("Doc"));
    told = window.findChild<QLabel*>(QStringLiteral("LabelMessage"))->text();
    listed = window.findChild<QTreeWidget*>(QStringLiteral("ListResults"))->topLevelItemCount();
    Press(window, QDialogButtonBox::Cancel);
  });
  dialogs.Expect(BoxAnswer::Ok);
  MNAmbrellisAddQueryDocuments_Click(state);
  EXPECT_EQ(told, QStringLiteral("A date is written as yyyy-mm-dd."));
  EXPECT_EQ(listed, 0);
  EXPECT_TRUE(QueuedSids(kMain).isEmpty());
}

TEST_F(PlatformPicker, SearchCriteria) {
  dmsim::DocumentSearchCriteria byNumber;
  byNumber.Number = QStringLiteral("102");
  dmsim::DocumentSearchCriteria byAuthorAndName;
  // A "%" in the name is matched literally, so no document is found.
  byAuthorAndName.Name = QStringLiteral("%");
  const struct {
    dmsim::DocumentSearchCriteria criteria;
    std::vector<int> found;
  } cases[] = {
      {byNumber, {102}},
      // A wildcard typed is a character to find, not a wildcard.
      {byAuthorAndName, {}},
  };
  for (const auto& c : cases) {
    QString error;
    std::vector<int> found;
    // Searches directly with a limit of 100 results; error must stay empty, so an empty result is
    // a real no-match and not a failed search.
    for (const auto& d : dmsim::SearchDocuments(*sim->Session(), kMain, c.criteria, 100, &error))
      found.push_back(d.Docnumber);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(found, c.found);
  }
}

}  // namespace
