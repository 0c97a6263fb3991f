#include "common/Log.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>

#include "common/MonitorLink.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "common/WholeFile.h"

namespace amb {

namespace {

const QString kErrorTag = QStringLiteral("ERROR:");
const QString kWarningTag = QStringLiteral("WARNING:");

// Length of the leading error or warning tag, 0 when the text has none.
int TagLength(const QString& text) {
  if (text.left(kErrorTag.size()).toUpper() == kErrorTag) return kErrorTag.size();
  if (text.left(kWarningTag.size()).toUpper() == kWarningTag) return kWarningTag.size();
  return 0;
}

bool TimestampEveryLine(const SharedState& state) {
  return state.Ui && state.Ui->MenuChecked(QStringLiteral("MNTimeStampLogFile"));
}

// A line a crash or a full disk left without its line break gets one, so the next line starts
// on its own.
bool EndsTorn(QFile& file) {
  if (file.size() == 0 || !file.seek(file.size() - 1)) return false;
  char last = 0;
  return file.read(&last, 1) == 1 && last != '\n';
}

// Writes the whole line or nothing: a write that fails part-way is cut back off the file.
bool AppendLine(const QString& fileName, const QString& line, QString* reason) {
  QFile file(fileName);
  // Unbuffered: a write that fails part-way is seen at once, and nothing is left to flush before the
  // file is cut back.
  if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
    *reason = file.errorString();
    return false;
  }
  // A device (a pipe, a terminal) has neither an end to look at nor one to cut back to.
  const bool sequential = file.isSequential();
  const qint64 size = sequential ? 0 : file.size();
  QByteArray bytes = (line + QStringLiteral("\r\n")).toUtf8();
  if (!sequential && EndsTorn(file)) bytes.prepend("\r\n");
  // A write that takes part of the line says nothing of why; the next one does.
  if (!sequential && !file.seek(size)) {
    *reason = file.errorString();
    return false;
  }
  if (WriteAllBytes(file.handle(), bytes, reason)) return true;
  file.unsetError();
  if (!sequential) file.resize(size);
  return false;
}

// Nobody reads an unattended run's log while it is written: a log that cannot be written is said
// on standard error, once until it can be written again.
void WriteToLogFile(SharedState& state, const QString& line) {
  QString reason;
  if (AppendLine(state.Program.CurrentLogFile, line, &reason)) {
    state.Program.UnwritableLogFile.clear();
    return;
  }
  if (state.Program.UnwritableLogFile == state.Program.CurrentLogFile) return;
  state.Program.UnwritableLogFile = state.Program.CurrentLogFile;
  std::fprintf(stderr, "ambrellis: the log cannot be written: %s: %s\n",
               qPrintable(state.Program.CurrentLogFile), qPrintable(reason));
  std::fflush(stderr);
}

void AppendLine(SharedState& state, const QString& line) {
  if (state.Program.LogFilePath.isEmpty()) {
    state.Program.PendingLogLines << line;
    return;
  }
  WriteToLogFile(state, line);
}

}  // namespace

bool VerboseLogging(const SharedState& state) {
  return state.Ui && state.Ui->VerboseLoggingTicked();
}

namespace {

// A backslash is an escape's first character: written alone, a value's "\r\n" text would read as a
// line break that was escaped.
bool ShownAsWritten(QChar c) {
  const char16_t u = c.unicode();
  return u >= 0x20 && (u < 0x7F || u > 0x9F) && u != 0x2028 && u != 0x2029 && u != u'\\';
}

}  // namespace

QString VisibleLogText(const QString& text) {
  // Most lines hold nothing to show escaped: they are kept as they are, without a copy.
  if (std::all_of(text.begin(), text.end(), ShownAsWritten)) return text;
  QString visible;
  visible.reserve(text.size());
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u == u'\\') {
      visible += QStringLiteral("\\\\");
    } else if (u == u'\r') {
      visible += QStringLiteral("\\r");
    } else if (u == u'\n') {
      visible += QStringLiteral("\\n");
    } else if (u == u'\t') {
      visible += QStringLiteral("\\t");
    } else if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029) {
      visible += QStringLiteral("\\x") +
                 QString::number(unsigned(u), 16).toUpper().rightJustified(u < 0x100 ? 2 : 4, u'0');
    } else {
      visible += c;
    }
  }
  return visible;
}

void WritePendingLogLines(SharedState& state) {
  if (state.Program.LogFilePath.isEmpty() || state.Program.PendingLogLines.isEmpty()) return;
  const QStringList lines = std::exchange(state.Program.PendingLogLines, {});
  state.Program.CurrentLogFile = LogFileName(state.Program.LogFilePath, state.Now().date());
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

// The first letter of a line in upper case, the common ASCII letters without the Unicode tables.
char16_t UpperLetter(QChar c) {
  const char16_t u = c.unicode();
  if (u >= u'a' && u <= u'z') return static_cast<char16_t>(u - (u'a' - u'A'));
  return u < 0x80 ? u : c.toUpper().unicode();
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
    return true;
  }
  const auto first = std::find_if_not(message.begin(), message.end(), [](QChar c) { return c.isSpace(); });
  if (first == message.end()) return true;
  // Only a line that starts with one of the tags' first letters can carry a tag.
  const char16_t letter = UpperLetter(*first);
  if (letter == kErrorTag[0] || letter == kWarningTag[0] || HasLineBreak(message)) return false;
  state.Program.LastLogText = message;
  return true;
}

// The repeat test: the remembered text may be a line remembered as given.
bool RepeatsLastLine(const SharedState& state, const QString& text) {
  const QString& last = state.Program.LastLogText;
  return text == last || (!HasLineBreak(last) && text == LoggedText(last));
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
    state.Program.LastLogText = text;
    return;
  }

  // The local time at the zone's offset as last learned: a line written reads no zone file.
  const QDateTime now = state.LocalNow();
  const QString stamp = LogStamp(now);
  if (!state.Program.LogFilePath.isEmpty())
    state.Program.CurrentLogFile = LogFileName(state.Program.LogFilePath, now.date());
  if (TimestampEveryLine(state)) {
    AppendLine(state, stamp + QStringLiteral("  ") + text);
  } else {
    if (tag > 0) text = text.left(tag) + u' ' + stamp + QStringLiteral("  ") + Trim(text.mid(tag));
    AppendLine(state, text);
  }
  state.Program.LastLogText = text;
  UpdateLogMenus(state);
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
  WriteLog(state, DashLine());
  WriteLog(state, ErrorLine(errNumber, source, description));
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
