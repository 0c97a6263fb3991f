#pragma once
// A subscription form's display columns: the fields read from the form's DM definition, the
// columns saved for the form (SEARCH_COLUMNS rows of TREL_SETTINGS, "<form>:<column>"), and saving
// the chosen columns into this library or every library. A form without saved columns has every
// field chosen.
#include <QString>
#include <QStringList>
#include <vector>

namespace amb {

struct SharedState;

struct FormField {
  QString Name;  // the column it is listed under
  QString Prompt;
};

// The edit fields of a form definition that are offered as display columns, in definition order.
std::vector<FormField> ListedFields(const QString& definition);
// Whether a field starts ticked: every field when nothing is saved, else the fields whose name or
// prompt (any case) is saved.
bool FieldChosen(const FormField& field, const QStringList& saved);
// The column name a saved row's text carries for `form`; empty when the row belongs to another form.
QString SavedColumn(const QString& charVal, const QString& form);

struct FormDefinitionRead {
  bool Found = false;
  QString Definition;  // trimmed
};
// The form's definition in the connected library.
FormDefinitionRead ReadFormDefinition(SharedState& state, const QString& form);
// The columns saved for the form in the connected library, in the order read.
QStringList ReadSavedColumns(SharedState& state, const QString& form);

// Saves `columns` as the form's rows in each library of `libraries` that can be connected and has
// TREL_SETTINGS, replacing the form's rows there and no other form's. The libraries where the rows
// could not be replaced; the connected library is as before.
QStringList SaveFormColumns(SharedState& state, const QString& form, const QStringList& columns,
                            const QStringList& libraries);

}  // namespace amb
