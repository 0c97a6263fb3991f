#pragma once
// A help text that wraps at its words and breaks a word wider than its room where the edge comes,
// so that it never has to be scrolled sideways, but keeps a template token whole: on the line it
// starts on when the line holds it, else on a line of its own (in a room narrower than the token
// its scroll area scrolls sideways); in a scroll area a text taller than its room scrolls down.
#include <QLabel>

class QTextLayout;

namespace amb {

class HelpTextLabel : public QLabel {
  Q_OBJECT

 public:
  HelpTextLabel();

  // The lines the text shows in now, as they stand (what measures texts reads them).
  Q_INVOKABLE QStringList ShownLines() const;

  QSize minimumSizeHint() const override;
  QSize sizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The width of the lines in a room `roomWidth` wide.
  int LineWidth(int roomWidth) const;
  // Lays the text out in lines of `width` pixels; returns the height they take.
  int LayOut(QTextLayout& layout, int width) const;
};

}  // namespace amb
