// The statements a library's engine was given, written for the bench and read back.
#include "platform/dmsim/StatementRecording.h"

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

StatementRecorder::StatementRecorder(const QString& path) : file_(path) {
  if (file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) out_.setDevice(&file_);
}

void StatementRecorder::Write(const QString& sql, const std::vector<QVariant>& binds, bool ok, bool program) {
  out_ << sql << ok << program << quint32(binds.size());
  for (const QVariant& value : binds) out_ << value;
  file_.flush();
}

bool ReadStatementRecording(const QString& path, std::vector<LibraryDatabase::RunRecord>* records,
                            QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    *error = file.errorString() + QStringLiteral(": ") + path;
    return false;
  }
  QDataStream in(&file);
  while (!in.atEnd()) {
    LibraryDatabase::RunRecord record;
    quint32 count = 0;
    in >> record.Sql >> record.Ok >> record.Program >> count;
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
