/*
 * Queues documents of a chosen library into NEEDS_FOLDERING by hand. AddDocumentsToQueue runs an
 * AddDocuments inside a LibraryCommand. Its Run picks the library, then the authors or typists
 * when a column was asked for, then a date range. From these it builds one WHERE condition, used
 * first for a COUNT(*) on PROFILE that the user must confirm and then for the queue insert.
 * DateCondition turns the dialog's ends into the leading part of that condition. A cancel, failure
 * or zero count before the confirmation ends the run with nothing inserted.
 */
#include "setup/AddDocuments.h"

#include <QStringList>

#include "common/Log.h"
#include "common/MessageBoxes.h"
#include "common/SharedState.h"
#include "common/StatusLine.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryConnection.h"
#include "common/library/LibraryFacts.h"
#include "common/library/QueueTableNames.h"
#include "common/library/SessionGuard.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"
#include "platform/dm/DmSqlObject.h"
#include "setup/LibraryCommand.h"
#include "setup/QueueInsert.h"
#include "setup/SetupPickers.h"

namespace amb {

namespace {

const QDate kEarliestStart(1990, 1, 1);
const QDate kLastDay(9999, 12, 31);

// None gives an empty name, which Run, PickDates and Condition read as all documents: no people
// lookup and no people clause.
QString ColumnName(PeopleColumn people) {
  switch (people) {
    case PeopleColumn::Author:
      return QStringLiteral("AUTHOR");
    case PeopleColumn::Typist:
      return QStringLiteral("TYPIST");
    case PeopleColumn::None:
      break;
  }
  return {};
}

// Text that NormaliseDate cannot bring to the yyyy/MM/dd form gives nothing, and DateCondition
// then rejects the whole range.
std::optional<QDate> ReadDate(const QString& text) {
  const std::optional<QString> normalised = NormaliseDate(text);
  if (!normalised) return std::nullopt;
  return QDate::fromString(*normalised, QStringLiteral("yyyy/MM/dd"));
}

// The chosen people's user ids as a list of literals; empty when none was chosen.
QString PeopleList(const LookupRequest& lookup) {
  QStringList ids;
  // Results are read from index 1 up to and including LookupResultCount, and blank ids are
  // skipped. Two non-blank picks therefore give two quoted literals joined by a comma and a space.
  for (int i = 1; i <= lookup.LookupResultCount; ++i) {
    const QString id = FixSQLText(lookup.LookupResults.value(i));
    if (!id.isEmpty()) ids << QStringLiteral("'%1'").arg(id);
  }
  return ids.join(QStringLiteral(", "));
}

class AddDocuments {
 public:
  AddDocuments(SharedState& state, SetupPickers& pickers, PeopleColumn people)
      : state_(state), pickers_(pickers), column_(ColumnName(people)) {}

  // The order matters: the library must be connected before people and dates are picked, and the
  // count must be confirmed before anything is inserted.
  void Run() {
    SetStatusCaption(state_, column_.isEmpty()
                                 ? QStringLiteral("Selecting library to process")
                                 : QStringLiteral("Selecting library to process documents for ") + column_);
    if (!SelectLibrary(state_) || QueueTableMissing(state_)) return;
    library_ = ConnectedLibraryName(state_);
    ShowBusy(state_, true);
    MonitorHeartbeat(state_);
    // A people run with no one chosen ends here without a message.
    if (!column_.isEmpty() && !PickPeople()) return;
    const std::optional<QString> dates = PickDates();
    if (!dates) return;
    // The condition is built once, so the count the user confirms and the insert select by the
    // same clause.
    const QString condition = Condition(*dates);
    ShowStatus(state_,
               column_.isEmpty()
                   ? QStringLiteral("Preparing to add all documents in library %1 to NEEDS_FOLDERING queue")
                         .arg(library_)
                   : QStringLiteral("Preparing to add documents in library %1 to NEEDS_FOLDERING queue by %2")
                         .arg(library_, column_));
    WriteLog(state_, DashLine());
    const std::optional<int> counted =
        RunForCount(state_, QStringLiteral("SELECT COUNT(*) FROM [OWNER].PROFILE WHERE ") + condition);
    if (!counted) {
      ReportFailure(
          state_,
          QStringLiteral("Unable to count the documents to add to NEEDS_FOLDERING in library ") + library_);
      return;
    }
    const int count = *counted;
    // A zero count is logged and shown, and nothing is inserted.
    if (count == 0) {
      const QString none =
          QStringLiteral("There are no documents to add to NEEDS_FOLDERING in library ") + library_;
      LogWithDash(state_, none);
      ShowMessage(state_, none, BoxIcon::Information);
      return;
    }
    if (ShowMessage(
            state_,
            QStringLiteral("You are about to add %1 document(s) to the NEEDS_FOLDERING table in library %2. "
                           "Are you sure you wish to continue?")
                .arg(FormatWhole(count), library_),
            BoxIcon::Question, BoxButtons::YesNo) != BoxAnswer::Yes)
      return;
    ShowStatus(state_, QStringLiteral("Adding %1 document(s) to the NEEDS_FOLDERING table in library %2")
                           .arg(FormatWhole(count), library_));
    WriteLog(state_, DashLine());
    bool failed = false;
    // The number reported afterwards is RunChange's result, not the count the user confirmed.
    const int added = RunChange(state_, QueueInsertStatement(state_, condition), &failed);
    if (failed) {
      ReportFailure(
          state_,
          QStringLiteral("Unable to add the documents to the NEEDS_FOLDERING table in library ") + library_);
      return;
    }
    ReportOutcome(state_, QStringLiteral("%1 document(s) added to the NEEDS_FOLDERING table in library %2")
                              .arg(FormatWhole(added), library_));
  }

 private:
  bool PickPeople() {
    SetStatusCaption(state_, QStringLiteral("Displaying PEOPLE lookup"));
    LookupRequest lookup;
    lookup.LookupTable = QStringLiteral("PEOPLE");
    lookup.LookupMultiSelect = true;
    lookup.LookupReturnText = true;
    pickers_.Lookup(lookup);
    people_ = PeopleList(lookup);
    // people_ is left non-empty only on success, which Condition relies on for its IN list.
    return !people_.isEmpty();
  }

  // The date limit, or nothing when the user cancelled or gave no date.
  std::optional<QString> PickDates() {
    ReportOptions options;
    QString caption =
        QStringLiteral("Options for adding documents to Ambrellis queue in library ") + library_;
    if (!column_.isEmpty()) caption += QStringLiteral(" for ") + column_;
    pickers_.DateRange(caption, options);
    // A dialog that was not accepted ends the run before any SQL is run.
    if (!options.ReportAccepted) {
      ShowMessage(state_, QStringLiteral("Report Canceled"), BoxIcon::Information);
      return std::nullopt;
    }
    // When the dialog gave neither date, the limit is an empty string rather than nothing, so
    // every date passes and the run goes on. Nothing comes back only when a given end is no date,
    // and that case is reported below.
    std::optional<QString> dates =
        DateCondition(state_.Library.DatabaseEngine, options.ReportDateColumn, options.ReportStartDate,
                      options.ReportEndDate, state_.Now().date());
    if (!dates) {
      const QString text =
          QStringLiteral("Error: The date range %1 - %2 is not valid - no documents were added to the queue")
              .arg(options.ReportStartDate, options.ReportEndDate);
      LogWithDash(state_, text);
      ShowMessage(state_, text, BoxIcon::Exclamation);
    }
    return dates;
  }

  QString Condition(const QString& dates) const {
    // dates is either empty or ends in " AND ", so it can be prefixed straight onto the status
    // clause. For example, empty dates make the condition start with "STATUS <> ".
    QString condition =
        dates + QStringLiteral("STATUS <> %1 AND ").arg(kDocumentTransferred) + NotQueuedCondition(state_) +
        QStringLiteral(
            " AND APPLICATION <> (SELECT SYSTEM_ID FROM [OWNER].APPS WHERE APPLICATION = 'FOLDER')");
    // This runs only after PickPeople succeeded, so people_ holds at least one literal and the IN
    // list is never empty.
    if (!column_.isEmpty())
      condition += QStringLiteral(" AND %1 IN (SELECT SYSTEM_ID FROM [OWNER].PEOPLE WHERE USER_ID IN (%2))")
                       .arg(column_, people_);
    return condition;
  }

  SharedState& state_;
  SetupPickers& pickers_;
  QString column_;
  QString library_;
  QString people_;
};

}  // namespace

std::optional<QString> DateCondition(int engine, const QString& column, const QString& start,
                                     const QString& end, const QDate& today) {
  const bool hasStart = !Trim(start).isEmpty();
  const bool hasEnd = !Trim(end).isEmpty();
  // With neither end given, no date limit is applied at all.
  if (!hasStart && !hasEnd) return QString();
  const std::optional<QDate> first = hasStart ? ReadDate(start) : std::optional<QDate>(kEarliestStart);
  // A missing start defaults to kEarliestStart and a missing end to today.
  const std::optional<QDate> last = hasEnd ? ReadDate(end) : std::optional<QDate>(today);
  if (!first || !last) return std::nullopt;
  // Only the two profile dates may be compared; the column goes into the statement as written.
  // Without a start date the range is one of last access, whichever date the user chose.
  const QString compared = !hasStart || column == QLatin1String("LAST_ACCESS_DATE")
                               ? QStringLiteral("LAST_ACCESS_DATE")
                               : QStringLiteral("LAST_EDIT_DATE");
  // For example, an empty start with end 2020/03/15 gives "LAST_ACCESS_DATE >= 1990-01-01 AND
  // LAST_ACCESS_DATE < 2020-03-16 AND " (the dates written as DayLiteral's form).
  const QString from = QStringLiteral("%1 >= %2 AND ").arg(compared, DayLiteral(*first, engine));
  // Up to the start of the day after the end: a document edited during the end day is inside. The
  // last day either engine has has no day after it, and no date lies beyond it.
  const QDate after = last->addDays(1);
  if (after > kLastDay) return from;
  return from + QStringLiteral("%1 < %2 AND ").arg(compared, DayLiteral(after, engine));
}

void AddDocumentsToQueue(SharedState& state, SetupPickers& pickers, PeopleColumn people) {
  // When LibraryObjectMissing reports true, the command is not started at all.
  if (LibraryObjectMissing(state)) return;
  LibraryCommand command(state, false);
  // The early returns inside AddDocuments::Run all come back through this lambda, so the Close
  // below is still reached after them.
  command.Run(QStringLiteral("AddDocumentsToQueue"), [&] { AddDocuments(state, pickers, people).Run(); });
  command.Close(QString());
}

}  // namespace amb
