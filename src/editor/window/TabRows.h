#pragma once
// A tab strip whose tabs do not fit on one line: the tabs stand in rows of buttons, as many rows as
// their captions need at the text's size, and the pages under them move down when the rows take
// more room than designed. The tab bar itself, hidden, keeps the chosen tab; the chosen tab is the
// rows' one stop for Tab, and the arrows choose the tab beside it. The rows and the pages
// are placed as much larger than designed as the frame's text is.
#include <QList>
#include <QRect>
#include <QWidget>

class QGroupBox;
class QTabBar;
class QToolButton;

namespace amb {

class TabRows : public QWidget {
 public:
  // The rows stand in `place` (in the strip's parent, a frame with a title), at most `perRow` tabs to
  // a row; `pages` lie below them.
  TabRows(QTabBar* bar, int perRow, const QRect& place, QGroupBox* frame);
  // A page below the rows, at its designed place now (a page added again takes its new place).
  void AddPage(QWidget* page);

 protected:
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // How much wider a tab is with its caption in bold, as the chosen tab shows it.
  int BoldExtra(const QToolButton* tab) const;
  // How much larger than designed the frame's text is, never less than 1.
  double Scale() const;
  QRect Scaled(const QRect& designed) const;
  void Arrange();
  void TakeTheTabOnTheChosen();
  bool ChooseBeside(QToolButton* from, int key);

  QTabBar* bar_;
  int perRow_;
  QRect place_;
  QGroupBox* frame_;
  double designedPoints_;
  QList<QToolButton*> tabs_;
  QList<std::pair<QWidget*, QRect>> pages_;
};

}  // namespace amb
