/*
 * Builds the controls the administration windows share and moves names between an EditField and a
 * name table: typed text is checked when the field loses the focus, and a lookup result is checked
 * before it fills the field.
 */
#include "admin/windows/AdminControls.h"

#include <QEvent>
#include <QFont>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "admin/NameLookup.h"
#include "common/MessageBoxes.h"
#include "common/TextSemantics.h"
#include "pickers/LookupRequest.h"
#include "pickers/windows/TrelLookup.h"

namespace amb {

QFont DialogFont() {
  QFont font(QStringLiteral("Arial"));
  font.setPointSizeF(8.25);
  return font;
}

QGroupBox* MakeFrame(QWidget* parent, const QString& name, const QRect& place) {
  auto* frame = new QGroupBox(parent);
  frame->setObjectName(name);
  frame->setGeometry(place);
  return frame;
}

QTreeWidget* MakeReportList(QWidget* parent, const QString& name, const QStringList& headers,
                            const QRect& place) {
  auto* list = new QTreeWidget(parent);
  list->setObjectName(name);
  list->setGeometry(place);
  list->setHeaderLabels(headers);
  list->setRootIsDecorated(false);
  list->setUniformRowHeights(true);
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Headers stay clickable with sorting off, so a window sorts only when it handles a header click
  // itself.
  list->setSortingEnabled(false);
  list->header()->setSectionsClickable(true);
  list->header()->setStretchLastSection(true);
  list->setContextMenuPolicy(Qt::NoContextMenu);
  // The last column stretches, so only the others get a share: a 300-pixel list with three headers
  // gives columns 0 and 1 100 pixels each.
  const int width = place.width() / static_cast<int>(headers.size());
  for (int c = 0; c + 1 < headers.size(); ++c) list->setColumnWidth(c, width);
  return list;
}

LookupPicker WindowLookupPicker(SharedState& state, QWidget* owner) {
  // The picker keeps a reference to state, so it must not outlive it.
  return [&state, owner](LookupRequest& request) { ShowLookup(state, request, owner); };
}

void EditField::Clear() {
  if (Box) Box->clear();
  Tag.clear();
  Remembered.clear();
}

void TrackFocus(QObject* watched, QEvent* event, EditField& field, const std::function<void()>& left) {
  // Events for other objects are ignored, so one filter can call this once per field.
  if (watched != field.Box) return;
  if (event->type() == QEvent::FocusIn) field.Remembered = field.Box->text();
  if (event->type() == QEvent::FocusOut) left();
}

void ApplyTypedName(SharedState& state, const NameTable& table, EditField& field) {
  const QString text = field.Box->text();
  // Leaving the field empty, or with the text it had on focus, looks nothing up.
  if (text.isEmpty() || text == field.Remembered) return;
  const TypedName typed = FindTyped(state, table, text);
  if (typed.Row.Found()) {
    field.Box->setText(typed.Row.Name);
    field.Tag = typed.Row.SystemId;
    return;
  }
  if (typed.Match == TypedMatch::Several)
    ShowMessage(
        state,
        QStringLiteral("More than one name begins with %1 - type the whole name or choose it from the list")
            .arg(text),
        BoxIcon::Information);
  // Nothing or several names matched: the text goes back to what it was on focus and Tag is left
  // as it was.
  field.Box->setText(field.Remembered);
}

void ApplyLookedUpName(SharedState& state, const LookupPicker& picker, LookupRequest& request,
                       const NameTable& table, EditField& field) {
  picker(request);
  if (request.LookupResultCount == 0 || request.LookupResults.value(1).isEmpty()) return;
  const NamedRow row = FindNamed(state, table, request.LookupResults.value(1));
  // A name the table no longer holds empties the text, and Tag takes whatever SystemId FindNamed
  // returned.
  field.Box->setText(row.Found() ? request.LookupResults.value(1) : QString());
  field.Tag = row.SystemId;
}

}  // namespace amb
