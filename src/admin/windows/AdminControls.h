#pragma once
// Small builders the administration windows share: named controls placed in twips, a report list
// with headers, and the edit field that carries a hidden value beside its text.
#include <QString>
#include <QStringList>
#include <functional>

#include "widgets/ControlBuilders.h"

class QEvent;
class QFont;
class QObject;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRect;
class QTreeWidget;
class QWidget;

namespace amb {

struct LookupRequest;
struct SharedState;

// The windows' font, Arial 8.25.
QFont DialogFont();
QGroupBox* MakeFrame(QWidget* parent, const QString& name, const QRect& place);
// A report list: one row per item, the given headers, several rows selectable, sorted only on request.
QTreeWidget* MakeReportList(QWidget* parent, const QString& name, const QStringList& headers,
                            const QRect& place);

// Shows the lookup window for a request; tests put a scripted picker in its place.
using LookupPicker = std::function<void(LookupRequest&)>;
LookupPicker WindowLookupPicker(SharedState& state, QWidget* owner);

// A text box whose text names a row and whose hidden value is that row's SYSTEM_ID; the text it held
// when it last received the focus is remembered, so a typed name that matches nothing can go back.
struct EditField {
  QLineEdit* Box = nullptr;
  QString Tag;
  QString Remembered;
  void Clear();
};

// Remembers the field's text when it receives the focus and calls `left` when it loses it.
void TrackFocus(QObject* watched, QEvent* event, EditField& field, const std::function<void()>& left);

struct NameTable;

// A name typed into the field, looked up when the field loses the focus: an exact name, or the one
// name beginning with the text, takes its place and gives the field its hidden value; a text that
// matches nothing (or several) brings the remembered text back.
void ApplyTypedName(SharedState& state, const NameTable& table, EditField& field);
// The lookup list over `request`'s table; the chosen name and its SYSTEM_ID fill the field, and a
// name the table no longer holds empties it. Nothing changes when the user chose nothing.
void ApplyLookedUpName(SharedState& state, const LookupPicker& picker, LookupRequest& request,
                       const NameTable& table, EditField& field);

}  // namespace amb
