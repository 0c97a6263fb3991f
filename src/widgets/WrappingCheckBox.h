#pragma once
// A check box whose caption wraps onto further lines when it is wider than the box, as the designed
// windows' check boxes do; the whole box takes clicks.
#include <QCheckBox>

namespace amb {

class WrappingCheckBox : public QCheckBox {
 public:
  WrappingCheckBox(const QString& caption, QWidget* parent);

  // In a layout the box may be narrower than its caption on one line: it grows downwards instead.
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool hitButton(const QPoint& pos) const override;

 private:
  // Where the caption stands in a box of `size`: right of the tick box, to the box's right edge.
  QRect CaptionRoom(const QSize& size) const;
  void KeepHeightForWidth();
};

}  // namespace amb
