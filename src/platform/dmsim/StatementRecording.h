#pragma once
// The statements a library's engine was given, written to a file with their bound values and whether
// each ran, and read back: the bench runs the program, then runs its statements again as its floor.
#include <QDataStream>
#include <QFile>

#include "platform/dmsim/LibraryDatabase.h"

namespace amb::dmsim {

class StatementRecorder {
 public:
  // The recorder of this process when AMBRELLIS_DMSIM_RECORD names a file, null otherwise. It exists
  // for the bench, which times the program and the same statements run straight into SQLite; it is
  // no switch of the program's.
  static StatementRecorder* FromEnvironment();

  // One statement as run at the top, written at once so that the file is whole however the
  // process ends.
  // `program`: sent by the program through a SQL object, not the DM objects' own work.
  void Write(const QString& sql, const std::vector<QVariant>& binds, bool ok, bool program);

 private:
  explicit StatementRecorder(const QString& path);
  static void SayNotRecorded(const QString& path, const QString& why);
  QFile file_;
  QDataStream out_;
};

// The statements of a recording, in the order they ran; false (with the reason) when it is unreadable.
bool ReadStatementRecording(const QString& path, std::vector<LibraryDatabase::RunRecord>* records,
                            QString* error);

}  // namespace amb::dmsim
