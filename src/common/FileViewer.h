#pragma once
// Showing a file to the user and deleting one after asking: the log and help entries of the main
// window and the rules editor hand these a full path.
#include <QString>

namespace amb {

struct SharedState;

// Shows the file in a desktop program: a path ending in ".HTM" (in any letter case) in the web
// browser, any other in the text viewer; does not wait for the program. A path with no file
// behind it is passed over without a word.
void ViewFile(SharedState& state, const QString& path);

// Shows today's log: the file the log writer last wrote, else the name it gives today's file; a
// message when no log is defined or the file is not there.
void ViewTodaysLog(SharedState& state);

// Deletes the file once the user has said yes to the question.
void PurgeFile(SharedState& state, const QString& path);

}  // namespace amb
