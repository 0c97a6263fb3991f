#pragma once
// A rule's security template applied to one item (a document or a folder) of a library.
#include <QString>

namespace amb {

struct SharedState;
struct KnownTrustees;

// Gives item `docnumber` of `documentLibrary` the trustees of `templateText`, merged into those it
// has (replacing them when its document security is off), with its author and typist kept and the
// everyone row where the template grants nobody. A document ("P") gets the template only when rule
// `thisRule` appends trustees; a folder ("F") always. True when the template was applied or had
// nothing to apply; false when the item could not be read or a statement failed, and then the item
// keeps security that is safe (see ItemTrustees.h). The connected library is the same on return.
// `known`: the item's rows as the step just before left them, with its security switched on; they
// stand for the read of its rows and for switching security on again.
bool AddSecurity(SharedState& state, int docnumber, const QString& templateText, int thisRule,
                 const QString& docType, const QString& documentLibrary,
                 const KnownTrustees* known = nullptr);

}  // namespace amb
