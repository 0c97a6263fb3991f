#pragma once
// The sort memory of a list with column headers: a click sorts ascending, and descending when the
// same header is clicked again right after an ascending sort.
#include <QString>

namespace amb {

struct HeaderSort {
  QString Header;  // the header sorted last
  bool Descending = false;

  // The order for a click on `header`, remembered for the next click; true for descending.
  bool Click(const QString& header) {
    Descending = header == Header && !Descending;
    Header = header;
    return Descending;
  }
};

}  // namespace amb
