#pragma once
// What the simulated platform's own windows read: the document picker's search of a library's
// profiles (by number, name, author and creation dates) and a profile's values for the read-only
// profile window.
#include <QDate>
#include <QString>
#include <utility>
#include <vector>

#include "platform/dmsim/SimSession.h"

namespace amb::dmsim {

struct DocumentSearchCriteria {
  QString Number;  // a document number, exactly
  QString Name;    // part of the document name, any case
  QString Author;  // part of the author's user id or full name, any case
  QDate CreatedFrom;
  QDate CreatedTo;
};

struct FoundDocument {
  int Docnumber = 0;
  QString Name;
  QString Author;
  QString Created;
};

// Documents (not folders) of the library that meet every criterion given, by number; at most
// `limit` of them. An error (with its text) gives nothing.
std::vector<FoundDocument> SearchDocuments(SimSession& session, const QString& library,
                                           const DocumentSearchCriteria& criteria, int limit, QString* error);

// A profile's columns and their values as text, in the profile's column order; nothing when the
// profile does not exist (with the reason).
std::vector<std::pair<QString, QString>> ProfileValues(SimSession& session, const QString& library,
                                                       int docnumber, QString* error);

}  // namespace amb::dmsim
