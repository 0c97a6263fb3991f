/*
 * Builds a modal window that searches one library's documents and turns the rows the user picks
 * into library and number pairs. The constructor lays out the criteria fields, the result tree and
 * OK/Cancel, and wires the Search button to Search. Search reads the fields and asks
 * SearchDocuments for one more than the listing cap, then fills the tree with each document's
 * number stored on its row. Picked is read after exec: it pairs each selected row with the library
 * the last search used, not the one the box shows now.
 */
#include "platform/dmsim/windows/DocumentPickerWindow.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/dmsim/DocumentSearch.h"

namespace amb::dmsim {

namespace {

// This caps the rows listed. Search asks for one more, so that 501 found documents mean some were
// left out and the window says so.
constexpr int kMostResults = 500;

QLineEdit* Field(QWidget* owner, const char* name, const QString& hint = QString()) {
  auto* edit = new QLineEdit(owner);
  edit->setObjectName(QLatin1String(name));
  edit->setPlaceholderText(hint);
  return edit;
}

// An empty text is no date; an unreadable one is an invalid date and an error.
std::optional<QDate> ReadDate(const QString& text) {
  const QString t = text.trimmed();
  // A blank field gives a null QDate, which is a value and not nullopt, so the caller can tell "no
  // bound" apart from "unreadable".
  if (t.isEmpty()) return QDate();
  // The formats are tried in order and the first valid date wins. Text that fits none of them
  // falls through to nullopt.
  for (const char* format : {"yyyy-MM-dd", "M/d/yyyy", "yyyy/M/d"}) {
    const QDate d = QDate::fromString(t, QLatin1String(format));
    if (d.isValid()) return d;
  }
  return std::nullopt;
}

}  // namespace

DocumentPickerWindow::DocumentPickerWindow(SimSession& session, const QString& title, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      session_(session) {
  setObjectName(QStringLiteral("SimDocumentPicker"));
  // An empty title from the caller falls back to the default heading.
  setWindowTitle(title.isEmpty() ? QStringLiteral("Select Documents") : title);
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  library_ = new QComboBox(this);
  library_->setObjectName(QStringLiteral("ComboLibrary"));
  for (const auto& lib : session.Config().Libraries) library_->addItem(lib.Name);
  // On this non-editable box the session's library is selected only if it is among the names;
  // otherwise the first entry stays current.
  library_->setCurrentText(session.CurrentLibrary());
  number_ = Field(this, "TextNumber");
  name_ = Field(this, "TextName");
  author_ = Field(this, "TextAuthor", QStringLiteral("user id or name"));
  from_ = Field(this, "TextCreatedFrom", QStringLiteral("yyyy-mm-dd"));
  to_ = Field(this, "TextCreatedTo", QStringLiteral("yyyy-mm-dd"));
  form->addRow(QStringLiteral("&Library:"), library_);
  form->addRow(QStringLiteral("Document &number:"), number_);
  form->addRow(QStringLiteral("Document n&ame contains:"), name_);
  form->addRow(QStringLiteral("&Author:"), author_);
  form->addRow(QStringLiteral("Created &from:"), from_);
  form->addRow(QStringLiteral("Created &to:"), to_);
  layout->addLayout(form);
  auto* search = new QPushButton(QStringLiteral("&Search"), this);
  search->setObjectName(QStringLiteral("ButtonSearch"));
  // As default button, Search runs when Enter is pressed in any field.
  search->setDefault(true);
  layout->addWidget(search, 0, Qt::AlignRight);
  message_ = new QLabel(this);
  message_->setObjectName(QStringLiteral("LabelMessage"));
  message_->setWordWrap(true);
  layout->addWidget(message_);
  results_ = new QTreeWidget(this);
  results_->setObjectName(QStringLiteral("ListResults"));
  results_->setRootIsDecorated(false);
  results_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  results_->setHeaderLabels({QStringLiteral("Number"), QStringLiteral("Name"), QStringLiteral("Author"),
                             QStringLiteral("Created")});
  results_->header()->setStretchLastSection(false);
  // Each column as wide as its heading and values, the name taking what is left.
  results_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  // All columns fit their contents except the name column, which takes the remaining width; the
  // stretched last section was turned off so Created keeps its fitted width.
  results_->header()->setSectionResizeMode(1, QHeaderView::Stretch);
  layout->addWidget(results_, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->setObjectName(QStringLiteral("Buttons"));
  // Without this, OK could take Enter as auto-default and accept the window when the user meant to
  // search.
  buttons->button(QDialogButtonBox::Ok)->setAutoDefault(false);
  layout->addWidget(buttons);
  connect(search, &QPushButton::clicked, this, &DocumentPickerWindow::Search);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  resize(620, 520);
}

void DocumentPickerWindow::Search() {
  // Both are cleared first, so a failed or rejected search leaves no stale rows or message behind.
  results_->clear();
  message_->clear();
  DocumentSearchCriteria criteria;
  criteria.Number = number_->text();
  criteria.Name = name_->text();
  criteria.Author = author_->text();
  const auto from = ReadDate(from_->text());
  const auto to = ReadDate(to_->text());
  // If either date is unreadable, the search stops here with an empty list.
  if (!from || !to) {
    message_->setText(QStringLiteral("A date is written as yyyy-mm-dd."));
    return;
  }
  criteria.CreatedFrom = *from;
  criteria.CreatedTo = *to;
  QString error;
  // This is recorded before searching, so Picked pairs numbers with the library the rows came
  // from, even if the box changes afterwards.
  searchedLibrary_ = library_->currentText();
  const auto found = SearchDocuments(session_, searchedLibrary_, criteria, kMostResults + 1, &error);
  if (!error.isEmpty()) {
    message_->setText(error);
    return;
  }
  for (size_t i = 0; i < found.size() && i < kMostResults; ++i) {
    const FoundDocument& d = found[i];
    auto* item = new QTreeWidgetItem(results_, {QString::number(d.Docnumber), d.Name, d.Author, d.Created});
    // The number is kept as an int in UserRole, so Picked reads it back without parsing the shown
    // text.
    item->setData(0, Qt::UserRole, d.Docnumber);
  }
  // With 0 found the window says none match, with 501 it says only 500 are listed, and with 1 to
  // 500 it shows no message.
  if (found.empty())
    message_->setText(QStringLiteral("No document meets these criteria."));
  else if (found.size() > kMostResults)
    message_->setText(QStringLiteral("Only the first %1 documents are listed.").arg(kMostResults));
  results_->resizeColumnToContents(0);
}

std::optional<std::vector<std::pair<QString, int>>> DocumentPickerWindow::Picked() const {
  // A cancelled or closed window gives nullopt, while OK with nothing selected gives an empty
  // vector.
  if (result() != QDialog::Accepted) return std::nullopt;
  std::vector<std::pair<QString, int>> picked;
  for (const QTreeWidgetItem* item : results_->selectedItems())
    picked.emplace_back(searchedLibrary_, item->data(0, Qt::UserRole).toInt());
  return picked;
}

}  // namespace amb::dmsim
