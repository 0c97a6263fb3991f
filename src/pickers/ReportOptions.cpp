/*
 * Keeps the date-range dialog's choices in the General section of the settings store and turns
 * typed dates into one form. Reading starts from fixed defaults, so a missing store still gives a
 * full set. Writing goes through one routine that takes the store's writer method, shared by
 * saving and by marking values as shown. Typed dates are tried against a list of formats in the
 * user's locale and the C locale, and the first that gives a valid date wins.
 */
#include "pickers/ReportOptions.h"

#include <QLocale>
#include <QStringList>

#include "common/SettingsStore.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"

namespace amb {

namespace {

const QString kSection = QStringLiteral("General");
const QString kOptionKey = QStringLiteral("OptionLastEditDate");
const QString kStartKey = QStringLiteral("TextStartDate");
const QString kEndKey = QStringLiteral("TextEndDate");
const QString kFirstStartDate = QStringLiteral("1980/01/01");

// Two-digit years of the user's short date format are read with four digits too.
QString WithFullYear(QString format) {
  // For example, "dd/MM/yy" becomes "dd/MM/yyyy"; a format that already has four year digits is
  // left as it is.
  if (!format.contains(QLatin1String("yyyy"))) format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
  return format;
}

// The forms a typed date may take: year first, the user's own short and long forms, and month
// names in English.
QStringList DateFormats() {
  const QLocale user;
  QStringList formats = {QStringLiteral("yyyy/M/d"), QStringLiteral("yyyy-M-d"), QStringLiteral("yyyy.M.d")};
  // The user's locale comes first and the C locale second, so English forms are tried after the
  // user's own.
  for (const QLocale& locale : {user, QLocale::c()}) {
    formats << WithFullYear(locale.dateFormat(QLocale::ShortFormat))
            << locale.dateFormat(QLocale::ShortFormat) << locale.dateFormat(QLocale::LongFormat);
  }
  formats << QStringLiteral("d MMMM yyyy") << QStringLiteral("MMMM d, yyyy") << QStringLiteral("d MMM yyyy")
          << QStringLiteral("MMM d, yyyy") << QStringLiteral("MMM d yyyy") << QStringLiteral("d-MMM-yyyy");
  // A format that both locales give is tried only once.
  formats.removeDuplicates();
  return formats;
}

void WriteReportChoices(SharedState& state, const ReportChoices& choices, SettingsStore::Writer write) {
  if (!state.Settings) return;
  (state.Settings->*write)(kProductName, kSection, kStartKey, choices.StartDate);
  (state.Settings->*write)(kProductName, kSection, kEndKey, choices.EndDate);
  (state.Settings->*write)(kProductName, kSection, kOptionKey, FlagText(choices.LastEditDate));
}

}  // namespace

QString ReportDateText(const QDate& date) {
  return date.toString(QStringLiteral("yyyy/MM/dd"));
}

std::optional<QString> NormaliseDate(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  const QLocale user;
  // Formats are tried in list order, so a text that matches a year-first form is read that way
  // before any locale form is tried.
  for (const QString& format : DateFormats()) {
    for (const QLocale& locale : {user, QLocale::c()}) {
      const QDate date = locale.toDate(trimmed, format);
      if (date.isValid()) return ReportDateText(date);
    }
  }
  return std::nullopt;
}

ReportChoices ReadReportChoices(const SharedState& state) {
  ReportChoices choices;
  choices.StartDate = kFirstStartDate;
  choices.EndDate = ReportDateText(state.Now().date());
  if (!state.Settings) return choices;
  const SettingsStore& store = *state.Settings;
  // The option is on unless the stored value reads as 0; the default text "1" turns it on for a
  // first use.
  choices.LastEditDate = Val(store.GetSetting(kProductName, kSection, kOptionKey, QStringLiteral("1"))) != 0;
  choices.StartDate = store.GetSetting(kProductName, kSection, kStartKey, choices.StartDate);
  choices.EndDate = store.GetSetting(kProductName, kSection, kEndKey, choices.EndDate);
  return choices;
}

void SaveReportChoices(SharedState& state, const ReportChoices& choices) {
  WriteReportChoices(state, choices, &SettingsStore::SaveSetting);
}

void TakeReportChoicesAsShown(SharedState& state, const ReportChoices& choices) {
  WriteReportChoices(state, choices, &SettingsStore::TakeAsShown);
}

}  // namespace amb
