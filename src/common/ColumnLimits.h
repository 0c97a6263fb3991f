#pragma once
// Whether a text fits a library's text column as its engine counts, and the limit said in the
// characters a reader counts, for the messages that refuse a text too long to store.
#include <QString>

#include "platform/dm/EngineText.h"

namespace amb {

// The places `text` takes in a column counting in `units`.
qsizetype ColumnPlaces(const QString& text, dm::ColumnUnits units);

// How `text` exceeds `places` places, to follow "... is " in a message: "longer than 61 characters"
// when each character a reader sees takes one place; otherwise the places, what the text takes and
// why, since a reader cannot count the engine's units; empty when the text fits.
QString LongerThanColumn(const QString& text, int places, dm::ColumnUnits units);

}  // namespace amb
