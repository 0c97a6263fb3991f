// "Query Documents to Add" through the simulated platform's own document picker window: the user
// searches, picks some, none, or closes the window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include "CommandFixture.h"
#include "platform/dmsim/DocumentSearch.h"
#include "platform/dmsim/windows/SimWindows.h"
#include "setup/QueryDocuments.h"

using namespace amb;
using namespace amb::test;

namespace {

// Runs `act` on the picker window once it shows.
void OnPicker(const std::function<void(QDialog&)>& act) {
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!window || window->objectName() != QLatin1String("SimDocumentPicker")) return;
    timer->stop();
    timer->deleteLater();
    act(*window);
  });
  timer->start();
}

void Search(QDialog& window, const QString& name) {
  window.findChild<QLineEdit*>(QStringLiteral("TextName"))->setText(name);
  window.findChild<QPushButton*>(QStringLiteral("ButtonSearch"))->click();
}

void Press(QDialog& window, QDialogButtonBox::StandardButton button) {
  window.findChild<QDialogButtonBox*>(QStringLiteral("Buttons"))->button(button)->click();
}

class PlatformPicker : public CommandFixture {
 protected:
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
  const struct {
    QDialogButtonBox::StandardButton pressed;
    const char* box;
  } cases[] = {
      {QDialogButtonBox::Ok, "No documents were selected"},
      {QDialogButtonBox::Cancel, "0 document(s) added to NEEDS_FOLDERING queue"},
  };
  for (const auto& c : cases) {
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

TEST_F(PlatformPicker, SearchCriteria) {
  dmsim::DocumentSearchCriteria byNumber;
  byNumber.Number = QStringLiteral("102");
  dmsim::DocumentSearchCriteria byAuthorAndName;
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
    for (const auto& d : dmsim::SearchDocuments(*sim->Session(), kMain, c.criteria, 100, &error))
      found.push_back(d.Docnumber);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(found, c.found);
  }
}

}  // namespace
