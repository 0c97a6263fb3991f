// The statements a library's engine was given, written for the bench and read back.
#include "platform/dmsim/StatementRecording.h"

#include <QCoreApplication>
#include <cstdio>

#include "files/UserFile.h"
#include "files/WholeFile.h"

namespace amb::dmsim {

StatementRecorder* StatementRecorder::FromEnvironment() {
  // Initialised once, on the first call, so the variable is read once and the answer holds for the
  // whole process; the recorder is never deleted.
  static StatementRecorder* const recorder = []() -> StatementRecorder* {
    const QString path = qEnvironmentVariable("AMBRELLIS_DMSIM_RECORD");
    if (path.isEmpty()) return nullptr;
    auto* opened = new StatementRecorder(path);
    // A recorder whose constructor failed has already said why and is not handed out.
    return opened->file_.isOpen() ? opened : nullptr;
  }();
  return recorder;
}

// The recording starts empty, made through the one way a file is replaced, and is then appended to.
// One that cannot be made is said once: the bench would otherwise replay nothing.
StatementRecorder::StatementRecorder(const QString& path) {
  QString reason;
  QString step;
  FileRefusal refusal;
  // Writing an empty whole file creates the recording or empties an earlier one before appending
  // starts.
  if (!WriteWholeFile(path, {}, &reason, &step)) {
    SayNotRecorded(path, step.isEmpty() ? reason : reason + QStringLiteral(" - ") + step);
    return;
  }
  OpenedFile opened = OpenToAppend(path, &refusal);
  if (!opened.IsOpen()) {
    SayNotRecorded(path, refusal.Said());
    return;
  }
  // AutoCloseHandle makes file_ close the descriptor, and Release is called only after file_ has
  // taken it.
  if (!file_.open(opened.Fd(), QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
    SayNotRecorded(path, file_.errorString());
    return;
  }
  opened.Release();
  out_.setDevice(&file_);
}

void StatementRecorder::SayNotRecorded(const QString& path, const QString& why) {
  const QString text =
      QStringLiteral(
          "%1: Warning: The statement recording %2 cannot be written (%3); no statement is recorded\n")
          .arg(QCoreApplication::applicationName(), path, why);
  std::fputs(text.toLocal8Bit().constData(), stderr);
}

void StatementRecorder::Write(const QString& sql, const std::vector<QVariant>& binds, bool ok, bool program) {
  // The field order here is the order ReadStatementRecording reads back: text, ok, program, bind
  // count, then each bind.
  out_ << sql << ok << program << quint32(binds.size());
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
  // Reading stops cleanly only at a record boundary.
  while (!in.atEnd()) {
    LibraryDatabase::RunRecord record;
    quint32 count = 0;
    in >> record.Sql >> record.Ok >> record.Program >> count;
    record.Binds.resize(count);
    for (QVariant& value : record.Binds) in >> value;
    // One status check covers every read of the record: a file cut inside it fails here, that
    // record is not kept, and the records already read stay in *records.
    if (in.status() != QDataStream::Ok) {
      *error = QStringLiteral("the recording %1 ends within a statement").arg(path);
      return false;
    }
    records->push_back(std::move(record));
  }
  return true;
}

}  // namespace amb::dmsim
