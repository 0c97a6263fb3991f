/*
 * Builds the texts a workstation uses to address queue rows: its name as it fits LOCKED_BY, that
 * name as a SQL literal, the condition that picks one item's rows, and the clause for rows this
 * workstation holds. The name and its literal are cached per thread and rebuilt only when the
 * shared state's machine name changes, so every statement of a run uses the same text.
 */
#include "common/library/QueueItem.h"

#include <QCryptographicHash>

#include "common/SharedState.h"
#include "common/library/QueueTableNames.h"
#include "common/sql/SqlLiterals.h"

namespace amb {

namespace {

constexpr int kHashDigits = 8;

// The longest beginning of `text` whose UTF-8 form takes at most `bytes` bytes; a character is
// never cut in half.
QString LeadingBytes(const QString& text, int bytes) {
  QString kept;
  int used = 0;
  for (int i = 0; i < text.size(); ++i) {
    // A high surrogate followed by its partner is taken as one character of two UTF-16 units; a
    // lone one at the end counts alone.
    const int width = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    const QString character = text.mid(i, width);
    used += static_cast<int>(character.toUtf8().size());
    // Stops at the first character that would pass the limit, so everything after it is dropped
    // even if a later character would fit.
    if (used > bytes) break;
    kept += character;
    i += width - 1;
  }
  return kept;
}

}  // namespace

QString QueueStationName(const QString& machineName) {
  // The name as the literal stores it: FixSQLText trims it and turns line breaks to blanks.
  QString name = machineName.trimmed();
  name.replace(u'\r', u' ').replace(u'\n', u' ');
  // Example: for a 40-byte name the tail is "~" and 8 hex digits (9 bytes), so the first 23 bytes
  // are kept, trimmed, then the tail is added, giving at most 32 bytes.
  if (name.toUtf8().size() <= kStationNameWidth) return name;
  const QByteArray hash = QCryptographicHash::hash(name.toUpper().toUtf8(), QCryptographicHash::Sha1);
  const QString tail = u'~' + QString::fromLatin1(hash.toHex().left(kHashDigits)).toUpper();
  return LeadingBytes(name, kStationNameWidth - static_cast<int>(tail.size())).trimmed() + tail;
}

namespace {

// The station's name and its literal, for the machine name they were made of: every queue row the
// run touches names them.
struct StationTexts {
  QString MachineName;
  QString Name;
  QString Literal;
};

const StationTexts& Station(const SharedState& state) {
  thread_local StationTexts kept;
  const QString& machine = state.Program.MachineName;
  // A null name and an empty one compare equal as strings, so the null test is what tells them
  // apart and forces a rebuild.
  if (kept.Name.isNull() || kept.MachineName != machine || kept.MachineName.isNull() != machine.isNull()) {
    const QString name = QueueStationName(machine);
    kept = {machine, name, FixSQLText(name)};
  }
  return kept;
}

}  // namespace

QString StationName(const SharedState& state) {
  return Station(state).Name;
}

QString MachineLiteral(const SharedState& state) {
  return Station(state).Literal;
}

QueueItemKind KindOfTable(const QString& table) {
  return table.compare(QLatin1String("FOLDER_ITEM"), Qt::CaseInsensitive) == 0 ? QueueItemKind::FolderItem
                                                                               : QueueItemKind::Document;
}

bool HeldByThisStation(const SharedState& state, const QString& lockedBy) {
  // An empty holder is never this station, even when the station name is empty too.
  return !lockedBy.isEmpty() && lockedBy.toUpper() == StationName(state).toUpper();
}

QString QueueItemCondition(const SharedState& state, int sid, QueueItemKind kind) {
  QString condition = QStringLiteral("SID = %1").arg(sid);
  // Without the TABLE_NAME column, SID alone picks the rows.
  if (state.Library.QueueTableNameColumn.isEmpty()) return condition;
  if (kind == QueueItemKind::FolderItem) return condition + QStringLiteral(" AND TABLE_NAME = 'FOLDER_ITEM'");
  return condition + QStringLiteral(" AND (TABLE_NAME IS NULL OR TABLE_NAME = '' OR TABLE_NAME = 'PROFILE')");
}

QString HeldHere(const SharedState& state) {
  return QStringLiteral(" AND LOCKED_BY = '%1' AND STATUS IN (%2, %3, %4)")
      .arg(MachineLiteral(state), QString::number(kQueueLocked), QString::number(kQueueClaimed),
           QString::number(kQueueSetAside));
}

bool IsGarrodenClient(const SharedState& state) {
  // Compares the client name's first 13 characters in upper case with a fixed name.
  return state.Program.ClientName.left(13).toUpper() == QLatin1String("GARRODEN VOLK");
}

bool IsClientLibrary(const SharedState& state, const QString& library) {
  return IsGarrodenClient(state) && library.toUpper() == QLatin1String("AMBRELLIS");
}

}  // namespace amb
