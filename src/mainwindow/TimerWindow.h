#pragma once
// The small window that shows the average time per document in its caption while a run works.
#include <QWidget>

namespace amb {

class TimerWindow : public QWidget {
  Q_OBJECT
 public:
  static constexpr const char* kInitialCaption = "Calculating averages...";

  explicit TimerWindow(QWidget* owner = nullptr);
};

}  // namespace amb
