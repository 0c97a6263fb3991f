#pragma once
// A window placed in twips grows with its text: when the text is larger than the window was designed
// for (a larger font, or a screen of more dots per inch), every control's place, the columns of its
// lists and the window's size grow by as much, so that each caption keeps the room it was designed
// with. At the designed text size nothing moves.
#include <QObject>
#include <QRect>
#include <functional>

class QWidget;

namespace amb {

class TextScaledForm : public QObject {
 public:
  // `form` holds the placed controls (each named, in a parent without a layout) and its font, as it
  // is now, is the one it was designed with. `sizeWindow` sets the window's size after a later change
  // of scale (its owner sizes it once after making this); without it a window of fixed size grows
  // with its controls.
  explicit TextScaledForm(QWidget& form, std::function<void()> sizeWindow = {});

  // How much larger than designed the form's text is, never less than 1.
  double Scale() const { return scale_; }
  int Scaled(int designed) const;
  QPoint Scaled(const QPoint& designed) const;
  QSize Scaled(const QSize& designed) const;
  QRect Scaled(const QRect& designed) const;

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  double TextScale() const;
  void Rescale();
  // Places the controls for the text's scale now; returns how much they grew.
  double ScaleControls();
  void ScaleFixedWindow(double factor);

  QWidget& form_;
  std::function<void()> sizeWindow_;
  double designedPoints_;
  double scale_ = 1;
};

}  // namespace amb
