#pragma once
// A help text that wraps at its words and breaks a word wider than its room where the edge comes,
// so that it never has to be scrolled sideways; in a scroll area a text taller than its room
// scrolls down.
#include <QLabel>

class QTextLayout;

namespace amb {

class HelpTextLabel : public QLabel {
 public:
  HelpTextLabel();

  QSize minimumSizeHint() const override;
  QSize sizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // Lays the text out in lines of `width` pixels; returns the height they take.
  int LayOut(QTextLayout& layout, int width) const;
};

}  // namespace amb
