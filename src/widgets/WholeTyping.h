#pragma once
// How much of what is typed, pasted, dropped or committed a box with a typing limit keeps: whole
// characters as a reader sees them, and never a change to the text that was there before.
#include <QString>

namespace amb {

// The number of UTF-16 units at the start of `added`, put right after `before`, that a box keeps
// when `room` units are left for them: all of `added` when it fits, else as far as a reader's
// character ends, judged on `before` and `added` together. A mark, joiner, selector or jamo that
// would join a character already there and does not fit adds nothing, so the character stays as it
// was; 0 means the change is refused whole.
qsizetype WholeTypedLength(const QString& before, const QString& added, qsizetype room);

}  // namespace amb
