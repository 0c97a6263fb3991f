#pragma once
// Feeding the queue by hand: the documents of a chosen library whose author or typist is one of the
// people the user picks, or all of them, limited to a range of last-edit or last-access dates, are
// counted, confirmed and queued with one INSERT ... SELECT.
#include <QDate>
#include <QString>
#include <optional>

namespace amb {

struct SharedState;
class SetupPickers;

enum class PeopleColumn { None, Author, Typist };

// The handlers of "MNAmbrellisAddDocumentsByAuthor", "MNAmbrellisAddDocumentsByTypist" (Author,
// Typist) and "MNAmbrellisAddAllDocs" (None).
void AddDocumentsToQueue(SharedState& state, SetupPickers& pickers, PeopleColumn people);

// The date limit of the selection, ending in " AND ", for a range whose ends the date-range dialog
// gave (empty when not given): the whole end day is inside. Empty when neither end is given;
// nothing when a given end is no date.
std::optional<QString> DateCondition(int engine, const QString& column, const QString& start,
                                     const QString& end, const QDate& today);

}  // namespace amb
