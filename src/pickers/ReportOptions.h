#pragma once
// The date range a command asks the user for, what the date-range dialog hands back, and the
// answers it remembers for the next time in the per-user settings store.
#include <QDate>
#include <QString>
#include <optional>

namespace amb {

struct SharedState;

// Written by the dialog, read by the caller once it has closed.
struct ReportOptions {
  bool ReportAccepted = false;
  QString ReportStartDate;
  QString ReportEndDate;
  QString ReportDateColumn;  // "LAST_EDIT_DATE" or "LAST_ACCESS_DATE"; kept from the last OK
};

// What the dialog shows at opening and stores at closing.
struct ReportChoices {
  bool LastEditDate = true;
  QString StartDate;
  QString EndDate;
};

// The stored answers, with the defaults of a first use; stored texts come back unchecked.
ReportChoices ReadReportChoices(const SharedState& state);
void SaveReportChoices(SharedState& state, const ReportChoices& choices);
// The choices as the window shows them once opened: its close stores only those the user changed.
void TakeReportChoicesAsShown(SharedState& state, const ReportChoices& choices);

// The date a typed text stands for, written "YYYY/MM/DD"; nothing when the text is no date.
std::optional<QString> NormaliseDate(const QString& text);

// "YYYY/MM/DD"
QString ReportDateText(const QDate& date);

}  // namespace amb
