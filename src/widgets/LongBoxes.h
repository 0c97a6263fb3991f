#pragma once
// A message box with more text than its screen holds (one paragraph for each of many libraries)
// stays within the screen with its buttons: it shows the first paragraphs, says how many more there
// are, and holds the whole text in its details, which scroll.
class QMessageBox;
class QSize;

namespace amb {

// Shortens the text of `box` to what half of `room` holds, whole paragraphs first, and puts the
// whole text in its details, ahead of any details it had; a box whose text fits is left alone. A
// text the box read as markup is shortened as the words it showed, and shown as plain text.
void KeepLongBoxOnScreen(QMessageBox& box, const QSize& room);

}  // namespace amb
