/*
 * Builds the two help pages as lines joined with CRLF, with names aligned so their meanings line
 * up. It also reads and writes where the help window stands. Positions are whole numbers in twips,
 * kept in the settings store under the product name, section "General", keys HelpLeft and HelpTop.
 * Reading falls back to a bottom-right place. Writing goes either through a plain save or through
 * TakeAsShown, chosen by a member pointer so both share one routine.
 */
#include "editor/HelpPages.h"

#include <QStringList>

#include "common/SettingsStore.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"

namespace amb {

namespace {

const QString kGeneral = QStringLiteral("General");

// A name and its meaning, the meaning in column 25.
QString Entry(const QString& name, const QString& meaning) {
  // Names shorter than 24 characters are padded with spaces. For example, "%TABLE.COLUMN%" (14
  // characters) gets 10 spaces. A longer name would not be cut, so its meaning would follow it
  // directly.
  return name.leftJustified(24, u' ') + meaning;
}

// A rights value and its meaning: the number padded to four characters.
QString Rights(int value, const QString& meaning) {
  // For example, Rights(16, "Edit Document") gives "16  = Edit Document", so one- to three-digit
  // values keep the "=" in the same column.
  return QString::number(value).leftJustified(4, u' ') + QStringLiteral("= ") + meaning;
}

int StoredTwips(const SharedState& state, const QString& key, int fallback) {
  // With no settings store, the computed fallback is used unchanged.
  if (!state.Settings) return fallback;
  // The fallback goes in as the setting's default text, formatted as a whole number, and the
  // result is read back as an integer.
  return ValAsInt(state.Settings->GetSetting(kProductName, kGeneral, key, FormatWhole(fallback)));
}

// `write` chooses which SettingsStore member receives both coordinates. With no settings store,
// nothing is written.
void WriteHelpWindowPlace(SharedState& state, const QPoint& topLeft, SettingsStore::Writer write) {
  if (!state.Settings) return;
  (state.Settings->*write)(kProductName, kGeneral, QStringLiteral("HelpLeft"), FormatWhole(topLeft.x()));
  (state.Settings->*write)(kProductName, kGeneral, QStringLiteral("HelpTop"), FormatWhole(topLeft.y()));
}

}  // namespace

QString TemplatePageText() {
  // Each empty QString in the list becomes a blank line between groups once the list is joined.
  return QStringList{
      Entry(QStringLiteral("%YEAR%"), QStringLiteral("4-digit year")),
      Entry(QStringLiteral("%MONTH%"), QStringLiteral("2-digit month")),
      Entry(QStringLiteral("%MONTHNAME%"), QStringLiteral("name of month")),
      Entry(QStringLiteral("%DAY%"), QStringLiteral("2-digit day")),
      Entry(QStringLiteral("%DATE%"), QStringLiteral("YYYY-MM-DD")),
      Entry(QStringLiteral("%LIBRARY%"), QStringLiteral("Profile Library Name")),
      Entry(QStringLiteral("%LIBRARY_DESC%"), QStringLiteral("Profile Library Description")),
      Entry(QStringLiteral("%TABLE.COLUMN%"), QStringLiteral("Table.Column")),
      QStringLiteral("%LEFTx% or %RIGHTx%"),
      QStringLiteral("Left or right substring of x chars of the preceding value"),
      QString(),
      QStringLiteral("Text that is not contained within percent (%) will be treated as literals. "
                     "Spaces are truncated."),
      QString(),
      QStringLiteral("Examples:"),
      QStringLiteral("%MATTER.CLIENT_ID.CLIENT_ID%"),
      QStringLiteral("%MATTER.MATTER_ID%"),
      QStringLiteral("%MATTER.CLIENT_ID.CLIENT_NAME% %LEFT10%"),
      QStringLiteral("%AUTHOR.PRIMARY_GROUP.GROUP_ID%"),
      QStringLiteral("Author: %AUTHOR.USER_ID%"),
      QStringLiteral("%YEAR% - %MONTHNAME%"),
      QStringLiteral("%LIBRARY%")}
      .join(QStringLiteral("\r\n"));
}

QString SecurityPageText() {
  return QStringList{
      Entry(QStringLiteral("%AUTHOR.PRIMARY_GROUP%"), QStringLiteral("Author Primary Group")),
      Entry(QStringLiteral("%TYPIST.PRIMARY_GROUP%"), QStringLiteral("Typist Primary Group")),
      Entry(QStringLiteral("%TYPIST.USER_ID%"), QStringLiteral("Typist")),
      Entry(QStringLiteral("%AUTHOR.USER_ID%"), QStringLiteral("Author")),
      Entry(QStringLiteral("GROUP:name"), QStringLiteral("Specific Group")),
      Entry(QStringLiteral("USER:name"), QStringLiteral("Specific User")),
      QString(),
      QStringLiteral("Examples:"),
      QStringLiteral("%AUTHOR.PRIMARY_GROUP% = 255"),
      QStringLiteral("%TYPIST.PRIMARY_GROUP% = 127"),
      QStringLiteral("GROUP:DOCS_SUPERVISORS = 255"),
      QStringLiteral("USER:FENN = 0"),
      QString(),
      QStringLiteral("Separate values with a semicolon(;)"),
      QString(),
      QStringLiteral("Assign the rights using the following list, where the assigned value will be "
                     "the sum of all rights you wish to grant to the user or group:"),
      Rights(1, QStringLiteral("View Profile")),
      Rights(2, QStringLiteral("Edit Profile")),
      Rights(4, QStringLiteral("View Document")),
      Rights(8, QStringLiteral("Retrieve Document")),
      Rights(16, QStringLiteral("Edit Document")),
      Rights(32, QStringLiteral("Copy")),
      Rights(64, QStringLiteral("Delete")),
      Rights(128, QStringLiteral("Control Access")),
      QString(),
      QStringLiteral("Use zero (0) to Deny Everything"),
      QStringLiteral("Use 255 to Allow Everything")}
      .join(QStringLiteral("\r\n"));
}

QPoint HelpWindowPlace(const SharedState& state, const QSize& screen, const QSize& window) {
  // The window's right edge sits 120 twips from the screen edge, and its bottom sits 600 twips up.
  // For example, a screen 19200 wide with a window 4800 wide gives left = 14280.
  const int left = StoredTwips(state, QStringLiteral("HelpLeft"), screen.width() - window.width() - 120);
  const int top = StoredTwips(state, QStringLiteral("HelpTop"), screen.height() - window.height() - 600);
  return {left, top};
}

void StoreHelpWindowPlace(SharedState& state, const QPoint& topLeft) {
  // Writes the place as a saved setting.
  WriteHelpWindowPlace(state, topLeft, &SettingsStore::SaveSetting);
}

void TakeHelpWindowPlaceAsShown(SharedState& state, const QPoint& topLeft) {
  // Records the opening place through TakeAsShown rather than saving it.
  WriteHelpWindowPlace(state, topLeft, &SettingsStore::TakeAsShown);
}

}  // namespace amb
