// The statements a library's engine was given, written for the bench and read back.
#include "platform/dmsim/StatementRecording.h"

#include "common/files/UserFile.h"
#include "common/files/WholeFile.h"

namespace amb::dmsim {

StatementRecorder* StatementRecorder::FromEnvironment() {
  static StatementRecorder* const recorder = []() -> StatementRecorder* {
    const QString path = qEnvironmentVariable("AMBRELLIS_DMSIM_RECORD");
    if (path.isEmpty()) return nullptr;
    auto* opened = new StatementRecorder(path);
    return opened->file_.isOpen() ? opened : nullptr;
  }();
  return recorder;
}

// The recording starts empty, made through the one way a file is replaced, and is then appended to.
StatementRecorder::StatementRecorder(const QString& path) {
  QString reason;
  FileRefusal refusal;
  if (!WriteWholeFile(path, {}, &reason)) return;
  OpenedFile opened = OpenToAppend(path, &refusal);
  if (opened.IsOpen() && file_.open(opened.Fd(), QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
    opened.Release();
    out_.setDevice(&file_);
  }
}

void StatementRecorder::Write(const QString& sql, const std::vector<QVariant>& binds, bool ok) {
  out_ << sql << ok << quint32(binds.size());
  for (const QVariant& value : binds) out_ << value;
  file_.flush();
}

bool ReadStatementRecording(const QString& path, std::vector<LibraryDatabase::RunRecord>* records,
                            QString* error) {
  QFile file;
  if (FileRefusal refusal; !OpenToRead(file, path, &refusal)) {
    *error = refusal.reason + QStringLiteral(": ") + path;
    return false;
  }
  QDataStream in(&file);
  while (!in.atEnd()) {
    LibraryDatabase::RunRecord record;
    quint32 count = 0;
    in >> record.Sql >> record.Ok >> count;
    record.Binds.resize(count);
    for (QVariant& value : record.Binds) in >> value;
    if (in.status() != QDataStream::Ok) {
      *error = QStringLiteral("the recording %1 ends within a statement").arg(path);
      return false;
    }
    records->push_back(std::move(record));
  }
  return true;
}

}  // namespace amb::dmsim
