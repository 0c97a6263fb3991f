#pragma once
// The simulated platform's library-selection window: the session's libraries in a list, one to
// choose; Cancel (or Esc) chooses none.
#include <QDialog>
#include <QStringList>

class QListWidget;

namespace amb::dmsim {

class LibraryChooserWindow : public QDialog {
 public:
  LibraryChooserWindow(const QStringList& libraries, const QString& current, QWidget* owner);
  // The chosen library; empty when the window was cancelled.
  QString Chosen() const;

 private:
  QListWidget* list_ = nullptr;
};

}  // namespace amb::dmsim
