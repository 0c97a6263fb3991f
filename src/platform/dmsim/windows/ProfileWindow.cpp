/*
 * Shows one document's profile as a read-only two-column table of field names and values, fetched
 * once from ProfileValues while the window is built. A lookup error appears above the table, and
 * whatever values came back are still listed, possibly none. The only button is Close.
 */
#include "platform/dmsim/windows/ProfileWindow.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/dmsim/DocumentSearch.h"

namespace amb::dmsim {

ProfileWindow::ProfileWindow(SimSession& session, const QString& library, int docnumber, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("SimProfileWindow"));
  setWindowTitle(QStringLiteral("Profile of document #%1 in %2").arg(QString::number(docnumber), library));
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  QString error;
  const auto values = ProfileValues(session, library, docnumber, &error);
  if (!error.isEmpty()) {
    auto* message = new QLabel(error, this);
    message->setObjectName(QStringLiteral("LabelError"));
    message->setWordWrap(true);
    // The error is shown as plain text, so characters that look like markup appear as written
    // instead of being taken as rich text.
    message->setTextFormat(Qt::PlainText);
    layout->addWidget(message);
  }
  // There is one row per value pair; with no values the table is empty but still shown.
  auto* table = new QTableWidget(static_cast<int>(values.size()), 2, this);
  table->setObjectName(QStringLiteral("TableProfile"));
  table->setHorizontalHeaderLabels({QStringLiteral("Field"), QStringLiteral("Value")});
  table->verticalHeader()->hide();
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Tab leaves the list for the next control; the arrows move within it.
  table->setTabKeyNavigation(false);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->horizontalHeader()->setStretchLastSection(true);
  for (int row = 0; row < static_cast<int>(values.size()); ++row) {
    table->setItem(row, 0, new QTableWidgetItem(values[row].first));
    table->setItem(row, 1, new QTableWidgetItem(values[row].second));
  }
  // The field column fits its names, and the value column stretches to fill the rest.
  table->resizeColumnToContents(0);
  layout->addWidget(table);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  // The Close button has the reject role, so it emits rejected and closes the window.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  resize(520, 560);
}

}  // namespace amb::dmsim
