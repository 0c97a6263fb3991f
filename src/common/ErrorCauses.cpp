// Keeping and naming the first cause of each kind of error a run meets.
#include "common/ErrorCauses.h"

#include "common/SharedState.h"
#include "common/library/LibraryFacts.h"
#include "common/library/LibraryFaults.h"

namespace amb {

namespace {

const char* KindText(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::FailedStatement:
      return "The first failed statement";
    case ErrorKind::FilingError:
      return "The first filing error";
    case ErrorKind::ErrorBlock:
      return "The first error reported by its source";
  }
  return "";
}

// Where the cause was met: its rule, document and library, as far as each was in hand.
QString Place(const ErrorCause& cause) {
  QStringList parts;
  parts << (cause.Rule.isEmpty() ? QStringLiteral("outside the rules")
                                 : QStringLiteral("rule ") + cause.Rule);
  if (cause.Docnumber != 0) parts << QStringLiteral("document #%1").arg(cause.Docnumber);
  QString place = parts.join(QStringLiteral(", "));
  if (!cause.Library.isEmpty()) place += QStringLiteral(" in library ") + cause.Library;
  return place;
}

// A library that did not answer, or whose store failed for good, is said in a line of its own, and
// everything after it in that library fails for that one reason: its causes are not named again.
bool LibrarySaidAtFault(const SharedState& state, const QString& library) {
  if (library.isEmpty()) return false;
  return state.Library.SilentLibraries.contains(library, Qt::CaseInsensitive) ||
         FaultOfLibrary(state, library) != nullptr;
}

}  // namespace

void NoteErrorCause(SharedState& state, ErrorKind kind, const QString& cause) {
  ErrorCause& first = state.Run.FirstErrorCauses[static_cast<size_t>(kind)];
  // A cause met in a library later said at fault gives way to the next one.
  if ((first.Known && !LibrarySaidAtFault(state, first.Library)) || ConnectedLibraryFaulted(state)) return;
  first.Known = true;
  first.Cause = cause;
  first.Rule = state.Run.RuleInHand;
  first.Docnumber = state.Run.DocumentInHand;
  first.Library = ConnectedLibraryName(state);
}

void ForgetErrorCauses(SharedState& state) {
  state.Run.FirstErrorCauses = {};
}

QStringList ErrorCauseLines(const SharedState& state) {
  QStringList lines;
  for (size_t kind = 0; kind < state.Run.FirstErrorCauses.size(); ++kind) {
    const ErrorCause& cause = state.Run.FirstErrorCauses[kind];
    if (!cause.Known || LibrarySaidAtFault(state, cause.Library)) continue;
    lines << QStringLiteral("Warning: %1 (%2): %3")
                 .arg(QLatin1String(KindText(static_cast<ErrorKind>(kind))), Place(cause), cause.Cause);
  }
  return lines;
}

}  // namespace amb
