#pragma once
// The simulated platform's document picker: search a library's documents by number, name, author
// and creation dates, pick any number of them from the results. OK gives the picks (possibly none),
// Cancel gives nothing.
#include <QDialog>
#include <optional>
#include <utility>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QTreeWidget;

namespace amb::dmsim {

class SimSession;

class DocumentPickerWindow : public QDialog {
 public:
  DocumentPickerWindow(SimSession& session, const QString& title, QWidget* owner);
  // Runs the search with the criteria typed; a criterion that cannot be read is told in the window.
  void Search();
  std::optional<std::vector<std::pair<QString, int>>> Picked() const;

 private:
  SimSession& session_;
  QComboBox* library_ = nullptr;
  QLineEdit* number_ = nullptr;
  QLineEdit* name_ = nullptr;
  QLineEdit* author_ = nullptr;
  QLineEdit* from_ = nullptr;
  QLineEdit* to_ = nullptr;
  QLabel* message_ = nullptr;
  QTreeWidget* results_ = nullptr;
  QString searchedLibrary_;
};

}  // namespace amb::dmsim
