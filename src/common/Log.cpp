#include "common/Log.h"

#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>

#include "common/ErrorCauses.h"
#include "common/MonitorLink.h"
#include "common/SharedState.h"
#include "common/StandardError.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "common/VisibleText.h"
#include "files/UserFile.h"

namespace amb {

namespace {

const QString kErrorTag = QStringLiteral("ERROR:");
const QString kWarningTag = QStringLiteral("WARNING:");

// The first letter of a line in upper case, the common ASCII letters without the Unicode tables.
char16_t UpperLetter(QChar c) {
  const char16_t u = c.unicode();
  if (u >= u'a' && u <= u'z') return static_cast<char16_t>(u - (u'a' - u'A'));
  return u < 0x80 ? u : c.toUpper().unicode();
}

// Length of the leading error or warning tag, 0 when the text has none: most lines are told by their
// first letter alone.
int TagLength(const QString& text) {
  const char16_t letter = text.isEmpty() ? 0 : UpperLetter(text[0]);
  if (letter != kErrorTag[0] && letter != kWarningTag[0]) return 0;
  if (text.left(kErrorTag.size()).toUpper() == kErrorTag) return kErrorTag.size();
  if (text.left(kWarningTag.size()).toUpper() == kWarningTag) return kWarningTag.size();
  return 0;
}

bool TimestampEveryLine(const SharedState& state) {
  return state.Ui && state.Ui->MenuChecked(QStringLiteral("MNTimeStampLogFile"));
}

// What the user can do about a log file the system lets this user not open: the file that is there
// may not be written, or, where none is, its folder lets no file be made.
QString AccessStepFor(const QString& path) {
  struct stat facts {};
  if (::lstat(QFile::encodeName(path).constData(), &facts) == 0)
    return QStringLiteral("let this user write it");
  return QStringLiteral("let this user write in its folder");
}

// What the user can do about a log that cannot be written, by the reason the system gave. A file
// refused where it stands (a stranger's in a folder everybody may write in, a link round in a loop)
// has its own step.
QString NextStepFor(const QString& path, const FileRefusal& fault) {
  const QString elsewhere = QStringLiteral(
      "choose another log folder with the \"..\" button beside Verbose Logging (the setting "
      "LogFile=; README, \"The first hour, by hand\")");
  if (fault.strangers || fault.error == ELOOP)
    return fault.step + QStringLiteral("; its lines go to standard error instead");
  QString first;
  switch (fault.error) {
    case ENOSPC:
    case EDQUOT:
      first = QStringLiteral("free room on its disk");
      break;
    case EFBIG:
      first = QStringLiteral("start the program with a larger file-size limit (ulimit -f)");
      break;
    case EROFS:
      return QStringLiteral("its disk is mounted read-only: ") + elsewhere;
    case ENOTDIR:
      return QStringLiteral("a part of its folder's path is a file, not a folder: ") + elsewhere;
    case ENOENT:
      first = QStringLiteral("make its folder");
      break;
    case EACCES:
    case EPERM:
      first = AccessStepFor(path);
      break;
    case EISDIR:
      first = QStringLiteral("rename the folder that has its name");
      break;
    default:
      return elsewhere;
  }
  return first + QStringLiteral(", or ") + elsewhere;
}

// Nobody reads an unattended run's log while it is written: a log that cannot be written is said on
// standard error once for each file and reason, however often a line still fits in between (a disk
// with room for a short line only). A file refused where it stands (a stranger's link or file in a
// folder everybody may write in, a link round in a loop) would lose every line or take them
// elsewhere: they go to standard error, where the user reads why.
bool WriteToLogFile(SharedState& state, const QString& line) {
  FileRefusal fault;
  QByteArray bytes = line.toUtf8();
  bytes.append("\r\n", 2);
  const QString& path = state.Program.CurrentLogFile;
  if (state.Program.OpenLogFile.Append(path, bytes, &fault)) {
    state.Program.UnwritableLogFile.clear();
    return true;
  }
  state.Program.UnwritableLogFile = path;
  const QString said = path + QStringLiteral(": ") + fault.reason;
  if (!state.Program.SaidLogFaults.contains(said)) {
    state.Program.SaidLogFaults.insert(said);
    WriteStandardError(
        QStringLiteral("the log cannot be written: %1 - %2").arg(said, NextStepFor(path, fault)));
  }
  if (fault.strangers || fault.error == ELOOP) WriteStandardError(line);
  return false;
}

// The day's file name, worked out again only when the day or the log's place changed.
void NameTheDaysFile(SharedState& state, const QDate& day) {
  auto& program = state.Program;
  if (program.LogFilePath.isEmpty()) return;
  if (!program.CurrentLogFile.isEmpty() && day == program.CurrentLogDay &&
      program.LogFilePath == program.CurrentLogBase)
    return;
  program.CurrentLogFile = LogFileName(program.LogFilePath, day);
  program.CurrentLogDay = day;
  program.CurrentLogBase = program.LogFilePath;
}

// Whether the line reached the file: one kept for when the log's place is known did not.
bool AppendLine(SharedState& state, const QString& line) {
  if (state.Program.LogFilePath.isEmpty()) {
    state.Program.PendingLogLines << line;
    return false;
  }
  return WriteToLogFile(state, line);
}

}  // namespace

bool VerboseLogging(const SharedState& state) {
  return state.Ui && state.Ui->VerboseLoggingTicked();
}

QString VisibleLogText(const QString& text) {
  return VisibleText(text);
}

void WritePendingLogLines(SharedState& state) {
  if (state.Program.LogFilePath.isEmpty() || state.Program.PendingLogLines.isEmpty()) return;
  const QStringList lines = std::exchange(state.Program.PendingLogLines, {});
  NameTheDaysFile(state, state.Now().date());
  for (const QString& line : lines) WriteToLogFile(state, line);
  UpdateLogMenus(state);
}

QString LogFileName(const QString& logFilePath, const QDate& day) {
  const QString date = day.toString(QStringLiteral("yyyyMMdd"));
  const int dot = logFilePath.lastIndexOf(u'.');
  if (dot < 0) return logFilePath + u'_' + date + QStringLiteral(".txt");
  return logFilePath.left(dot) + u'_' + date + u'.' + logFilePath.mid(dot + 1);
}

QString LogStamp(const QDateTime& moment) {
  const int hundredths = (moment.time().msec() / 10) % 100;
  return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + u'.' +
         QStringLiteral("%1").arg(hundredths, 2, 10, QLatin1Char('0'));
}

QString ErrorLine(int64_t errNumber, const QString& source, const QString& description) {
  if (errNumber == 0 && source.isEmpty() && description.isEmpty())
    return QStringLiteral("Error: An unknown error occurred");
  QString line = QStringLiteral("Error:");
  if (errNumber != 0) line += QStringLiteral(" #") + QString::number(errNumber);
  if (!source.isEmpty()) line += QStringLiteral(" was generated by ") + source;
  if (!description.isEmpty()) line += QStringLiteral(" [") + description + u']';
  return line;
}

namespace {

// The block's own CR LF line breaks kept, everything else as VisibleLogText shows it.
QString VisibleLogBlock(const QString& block) {
  QStringList lines = block.split(QStringLiteral("\r\n"));
  for (QString& line : lines) line = VisibleLogText(line);
  return lines.join(QStringLiteral("\r\n"));
}

// A line as the log writes and remembers it: line breaks around a text end its line anyway; inside
// it they are shown, never written.
QString LoggedText(const QString& message) {
  return VisibleLogText(Trim(message).trimmed());
}

// One pass over the text for either break: a line not written is read only here.
bool HasLineBreak(QStringView text) {
  return std::any_of(text.begin(), text.end(), [](QChar c) { return c == u'\r' || c == u'\n'; });
}

// The dashed and double lines between steps, the most common lines of all, carry neither a tag nor
// a line break.
bool PlainRule(const QString& message) {
  return message.isSharedWith(DashLine()) || message.isSharedWith(EqualsLine());
}

// With logging off a line without a tag is not written, only remembered for the repeat test. Most
// lines the run reports are such lines: they are remembered as given, without the trim and the scan
// that LoggedText makes, which the repeat test makes only when a line is written. A line with a
// line break inside is remembered as the log would show it, so that the remembered text of a block
// (whose line breaks are kept) is never taken for one of those.
bool RememberedUnwritten(SharedState& state, const QString& message, bool verbose) {
  if (verbose) return false;
  // The very text remembered last (a dashed line after another) was let through before, or is a
  // repeat that would not be written: nothing changes.
  if (message.isSharedWith(state.Program.LastLogText)) return true;
  if (PlainRule(message)) {
    state.Program.LastLogText = message;
    state.Program.LastLogTextAsGiven = true;
    return true;
  }
  const auto first = std::find_if_not(message.begin(), message.end(), [](QChar c) { return c.isSpace(); });
  if (first == message.end()) return true;
  // Only a line that starts with one of the tags' first letters can carry a tag.
  const char16_t letter = UpperLetter(*first);
  if (letter == kErrorTag[0] || letter == kWarningTag[0] || HasLineBreak(message)) return false;
  state.Program.LastLogText = message;
  state.Program.LastLogTextAsGiven = true;
  return true;
}

// The repeat test: the remembered text may be a line remembered as given.
bool RepeatsLastLine(const SharedState& state, const QString& text) {
  const QString& last = state.Program.LastLogText;
  return text == last ||
         (state.Program.LastLogTextAsGiven && !HasLineBreak(last) && text == LoggedText(last));
}

void Remember(SharedState& state, const QString& text) {
  state.Program.LastLogText = text;
  state.Program.LastLogTextAsGiven = false;
}

// `verbose`: what VerboseLogging says, when the caller has just read it.
void WriteLine(SharedState& state, const QString& message, bool always, bool keepLineBreaks = false,
               std::optional<bool> verbose = {}) {
  const auto verboseLogging = [&] {
    if (!verbose) verbose = VerboseLogging(state);
    return *verbose;
  };
  if (!always && !keepLineBreaks && RememberedUnwritten(state, message, verboseLogging())) return;
  const QString trimmed = Trim(message).trimmed();
  QString text = keepLineBreaks ? VisibleLogBlock(trimmed) : VisibleLogText(trimmed);
  if (text.isEmpty() || RepeatsLastLine(state, text)) return;

  const int tag = TagLength(text);
  if (tag == 0 && !always && !verboseLogging()) {
    // Nothing is written, so neither the clock nor the file is consulted: the run loop reports
    // every row, and with logging off this is the common path.
    Remember(state, text);
    return;
  }

  // The local time at the zone's offset as last learned: a line written reads no zone file.
  const QDateTime now = state.LocalNow();
  NameTheDaysFile(state, now.date());
  // The stamp is written only on a tagged line or with "Timestamp LogFile": most lines are neither.
  bool written = false;
  if (TimestampEveryLine(state)) {
    written = AppendLine(state, LogStamp(now) + QStringLiteral("  ") + text);
  } else {
    if (tag > 0) text = text.left(tag) + u' ' + LogStamp(now) + QStringLiteral("  ") + Trim(text.mid(tag));
    written = AppendLine(state, text);
  }
  Remember(state, text);
  // A line written leaves the day's file there: the menus are asked again only when they may not
  // show it yet (a new file, a purge) or the line was not written.
  if (!written || !state.Program.LogMenusShowFile) UpdateLogMenus(state);
}

}  // namespace

void WriteLog(SharedState& state, const QString& message) {
  WriteLine(state, message, false);
}

void WriteLog(SharedState& state, const QString& message, bool verbose) {
  WriteLine(state, message, false, false, verbose);
}

void WriteLogAlways(SharedState& state, const QString& message) {
  WriteLine(state, message, true);
}

void WriteLogBlock(SharedState& state, const QString& block) {
  WriteLine(state, block, false, true);
}

void LogWithDash(SharedState& state, const QString& text) {
  const bool verbose = VerboseLogging(state);
  WriteLog(state, text, verbose);
  WriteLog(state, DashLine(), verbose);
}

void LogError(SharedState& state, int64_t errNumber, const QString& source, const QString& description) {
  const QString line = ErrorLine(errNumber, source, description);
  WriteLog(state, DashLine());
  WriteLog(state, line);
  NoteErrorCause(state, ErrorKind::ErrorBlock, line);
  WriteLog(state, DashLine());
}

void ShowStatus(SharedState& state, const QString& text) {
  const QString trimmed = Trim(text);
  if (trimmed.isEmpty()) return;
  WriteLog(state, trimmed);
  if (state.Ui) state.Ui->SetStatusText(trimmed);
  MonitorHeartbeat(state);
}

void LogDashLine(SharedState& state) {
  WriteLog(state, DashLine());
}

void ShowStatusWithDash(SharedState& state, const QString& text) {
  ShowStatus(state, text);
  LogDashLine(state);
}

void SetTimerCaption(SharedState& state, const QString& caption) {
  const QString trimmed = Trim(caption);
  if (trimmed.isEmpty() || !state.Ui || !state.Ui->TimerVisible()) return;
  state.Ui->SetTimerCaption(trimmed);
  MonitorHeartbeat(state);
}

void UpdateLogMenus(SharedState& state) {
  if (!state.Ui) return;
  const bool exists =
      !state.Program.CurrentLogFile.isEmpty() && QFileInfo::exists(state.Program.CurrentLogFile);
  state.Program.LogMenusShowFile = exists;
  state.Ui->SetMenuEnabled(QStringLiteral("MNAmbrellisPurgeLog"), exists);
  state.Ui->SetMenuEnabled(QStringLiteral("MNAmbrellisViewLog"), exists);
}

void MonitorHeartbeat(SharedState& state) {
  if (state.Monitor) {
    state.Monitor->MonitorHeartbeat();
  } else if (state.Ui) {
    state.Ui->PumpEvents();
  }
}

}  // namespace amb
