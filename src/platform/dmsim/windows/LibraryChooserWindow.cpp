/*
 * Shows the given library names in one list and reports the entry that is current when OK or a
 * double-click accepts the window. The constructor preselects the entry matching current, and
 * Chosen reads the current item only once the window was accepted.
 */
#include "platform/dmsim/windows/LibraryChooserWindow.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace amb::dmsim {

LibraryChooserWindow::LibraryChooserWindow(const QStringList& libraries, const QString& current,
                                           QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("SimLibraryChooser"));
  setWindowTitle(QStringLiteral("Select Library"));
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  auto* label = new QLabel(QStringLiteral("&Libraries:"), this);
  layout->addWidget(label);
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("ListLibraries"));
  label->setBuddy(list_);  // without one the label shows its "&" and Alt+L goes nowhere
  list_->addItems(libraries);
  // MatchFixedString compares the whole text without regard to case. With no match the first row
  // is selected; in an empty list nothing becomes current, and Chosen then returns empty.
  const auto matches = list_->findItems(current, Qt::MatchFixedString);
  list_->setCurrentRow(matches.isEmpty() ? 0 : list_->row(matches.first()));
  layout->addWidget(list_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->setObjectName(QStringLiteral("Buttons"));
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // A double-click has already made the clicked item current, so Chosen returns it.
  connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
  resize(320, 240);
}

QString LibraryChooserWindow::Chosen() const {
  // The result is also empty when no item is current.
  if (result() != QDialog::Accepted || !list_->currentItem()) return QString();
  return list_->currentItem()->text();
}

}  // namespace amb::dmsim
