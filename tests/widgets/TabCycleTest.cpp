// The Tab cycle check itself, tried on the shapes it must catch: a container that takes a stop, a
// list or box that keeps the Tab, a button Tab never reaches, a field Tab brings into a part scrolled
// away without showing it; and a sound window it lets pass.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>

#include "TabCycle.h"
#include "widgets/ControlBuilders.h"

using namespace amb;
using namespace amb::test;

namespace {

// A window with a field, what the case adds, and an OK button, shown with the focus on the field.
struct Window {
  explicit Window(const std::function<void(QWidget&, QVBoxLayout&)>& add) {
    auto* column = new QVBoxLayout(&window);
    auto* field = new QLineEdit(&window);
    field->setObjectName(QStringLiteral("Field"));
    column->addWidget(field);
    add(window, *column);
    auto* ok = new QPushButton(QStringLiteral("OK"), &window);
    ok->setObjectName(QStringLiteral("OK"));
    column->addWidget(ok);
    window.show();
    field->setFocus();
    QApplication::processEvents();
  }
  QWidget window;
};

// A part whose one field stands at the top of a page taller than the part, shown scrolled to the
// page's foot.
QScrollArea* PartScrolledToItsFoot(QScrollArea* area) {
  auto* page = new QWidget;
  page->setMinimumHeight(600);
  auto* hidden = new QLineEdit(page);
  hidden->setObjectName(QStringLiteral("Hidden"));
  area->setFocusPolicy(Qt::NoFocus);
  area->setWidgetResizable(true);
  area->setWidget(page);
  area->setFixedHeight(80);
  QTimer::singleShot(0, area,
                     [area] { area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum()); });
  return area;
}

TEST(TabCycle, NamesEachShapeOfAFaultyCycleAndPassesASoundOne) {
  const struct {
    const char* name;
    std::function<void(QWidget&, QVBoxLayout&)> add;
    QStringList expected;  // a part of each fault named, in order
  } cases[] = {
      {"a sound window", [](QWidget&, QVBoxLayout&) {}, {}},
      {"a scroll area that takes a stop",
       [](QWidget& window, QVBoxLayout& column) {
         auto* area = new QScrollArea(&window);
         area->setObjectName(QStringLiteral("Pane"));
         area->setWidget(new QWidget);
         column.addWidget(area);
       },
       {QStringLiteral("Tab stops at Pane")}},
      {"a scroll area that holds a part and takes no stop",
       [](QWidget& window, QVBoxLayout& column) {
         QScrollArea* area = MakeHoldingArea(&window);
         area->setWidget(new QLineEdit);
         column.addWidget(area);
       },
       {}},
      {"a list that keeps the Tab",
       [](QWidget& window, QVBoxLayout& column) {
         auto* list = new QTableWidget(3, 2, &window);
         list->setObjectName(QStringLiteral("List"));
         column.addWidget(list);
       },
       {QStringLiteral("List keeps the Tab"), QStringLiteral("never reaches OK")}},
      {"a box that types the Tab",
       [](QWidget& window, QVBoxLayout& column) {
         auto* box = new QPlainTextEdit(&window);
         box->setObjectName(QStringLiteral("Box"));
         column.addWidget(box);
       },
       {QStringLiteral("Box keeps the Tab"), QStringLiteral("never reaches OK")}},
      {"a button Tab skips",
       [](QWidget& window, QVBoxLayout& column) {
         auto* skipped = new QPushButton(QStringLiteral("Skipped"), &window);
         skipped->setObjectName(QStringLiteral("Skipped"));
         skipped->setFocusPolicy(Qt::ClickFocus);
         column.addWidget(skipped);
       },
       {QStringLiteral("never reaches Skipped")}},
      {"a part scrolled away that Tab enters from outside",
       [](QWidget& window, QVBoxLayout& column) {
         column.addWidget(PartScrolledToItsFoot(new QScrollArea(&window)));
       },
       {QStringLiteral("Tab from Field takes the focus to Hidden out of sight")}},
      {"a holding part scrolled away that Tab enters from outside",
       [](QWidget& window, QVBoxLayout& column) {
         column.addWidget(PartScrolledToItsFoot(MakeHoldingArea(&window)));
       },
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Window shown(c.add);
    QWidget* before = shown.window.focusWidget();
    const QStringList faults = TabCycleFaults(shown.window);
    ASSERT_EQ(faults.size(), c.expected.size()) << faults.join(u'\n').toStdString();
    for (qsizetype i = 0; i < faults.size(); ++i)
      EXPECT_TRUE(faults[i].contains(c.expected[i])) << faults[i].toStdString();
    EXPECT_EQ(shown.window.focusWidget(), before);
  }
}

}  // namespace
