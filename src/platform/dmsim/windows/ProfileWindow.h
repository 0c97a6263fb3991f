#pragma once
// The simulated platform's profile window: one profile's values, read-only.
#include <QDialog>

namespace amb::dmsim {

class SimSession;

class ProfileWindow : public QDialog {
 public:
  ProfileWindow(SimSession& session, const QString& library, int docnumber, QWidget* owner);
};

}  // namespace amb::dmsim
