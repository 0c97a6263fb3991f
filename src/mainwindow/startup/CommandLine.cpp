/*
 * Turns the program's arguments into what start-up acts on. It builds one upper-cased, trimmed
 * command-line text in which switches are found by containment, and reads the screen-lock and
 * option-checkbox switches from it. It also sorts the raw arguments into a help request, an
 * unknown argument or a start, strips the toolkit's own options, and composes the help text. The
 * table of known switches serves both the help text and the test for unknown arguments.
 */
#include "mainwindow/startup/CommandLine.h"

#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"

namespace amb {

// For example, {"/g", "/x "} joins to "/g /x ", upper-cases to "/G /X " and trims to "/G /X".
QString CommandLineText(const QStringList& arguments) {
  return Trim(arguments.join(u' ').toUpper());
}

// "/KX" must be tested first: switches match wherever their text occurs, and "/KX" contains "/K",
// so the reverse order would turn the lock on for "/KX".
bool ScreenLockFromSwitches(const QString& commandLine, bool current) {
  if (HasSwitch(commandLine, QStringLiteral("/KX"))) return false;
  if (HasSwitch(commandLine, QStringLiteral("/K"))) return true;
  return current;
}

// With no UI port there are no checkboxes to set, so nothing happens. The switches are read from
// state.Program.CommandLine, which must already hold the joined text.
void ApplyOptionSwitches(SharedState& state) {
  if (!state.Ui) return;
  struct OptionSwitch {
    const char* on;
    const char* off;
    const char* control;
  };
  // Each row names the checkbox control that its two switches set.
  static constexpr OptionSwitch kSwitches[] = {
      {"/L", "/NL", "CheckLoop"},
      {"/V", "/NV", "CheckLogMethod"},
      {"/W", "/NW", "CheckLockWorkstation"},
  };
  // The ticking switch is tested first, so "/L /NL" ticks. When neither switch is present, the
  // checkbox keeps the value it already has.
  for (const OptionSwitch& option : kSwitches) {
    if (HasSwitch(state.Program.CommandLine, QString::fromLatin1(option.on))) {
      state.Ui->SetCheckValue(QString::fromLatin1(option.control), 1);
    } else if (HasSwitch(state.Program.CommandLine, QString::fromLatin1(option.off))) {
      state.Ui->SetCheckValue(QString::fromLatin1(option.control), 0);
    }
  }
}

namespace {

// One row of the help list. `text` is the switch as written, which is also the text HoldsASwitch
// searches an argument for; `meaning` is its help line.
struct SwitchHelp {
  const char* text;
  const char* meaning;
};

// Longer switches first where one holds another ("/KX" holds "/K").
constexpr SwitchHelp kSwitches[] = {
    {"/G",
     "start a run at once; the run is unattended: every box is written to the log instead,\n"
     "       and an error box also to standard error"},
    {"/X",
     "end the program when the run ends; without /G, end as soon as it has started. A run with\n"
     "       \"Loop Continuously\" ticked (by /L, or as saved) ends only at a stop: give /G /X /NL"},
    {"/L", "tick \"Loop Continuously\" (wins over /NL)"},
    {"/NL", "clear \"Loop Continuously\""},
    {"/V", "tick \"Verbose Logging\" (wins over /NV)"},
    {"/NV", "clear \"Verbose Logging\""},
    {"/W", "tick \"Lock computer on Go!\" (wins over /NW)"},
    {"/NW", "clear \"Lock computer on Go!\""},
    {"/KX", "start with the screen lock off (wins over /K)"},
    {"/K", "start with the screen lock on"},
    {"/P",
     "before the start, delete the file of the log setting's own name (Ambrellis_Maintenance.LOG,\n"
     "       no date in it); the dated logs, today's among them, stay"},
    {"/RV", "never ask the DM client to refresh its views"},
};

// Matches only whole arguments, which the caller has already trimmed and upper-cased. "--help"
// matches as "--HELP", but "--help=x" and "/H" do not.
bool AsksForHelp(const QString& argument) {
  static const QStringList kHelp = {QStringLiteral("--HELP"), QStringLiteral("-H"), QStringLiteral("-?"),
                                    QStringLiteral("/?"), QStringLiteral("/HELP")};
  return kHelp.contains(argument);
}

// Matching is by containment, so "/GO" holds "/G" and counts as known. "-X" holds no "/X" and is
// unknown.
bool HoldsASwitch(const QString& argument) {
  for (const SwitchHelp& s : kSwitches)
    if (HasSwitch(argument, QString::fromLatin1(s.text))) return true;
  return false;
}

}  // namespace

// Help is looked for across every argument before anything else, so "/BOGUS --help" gives Help,
// not Unknown.
CommandLineRequest ReadCommandLineRequest(const QStringList& arguments, QString* unknown) {
  for (const QString& argument : arguments)
    if (AsksForHelp(Trim(argument).toUpper())) return CommandLineRequest::Help;
  // Only arguments starting with "/" or "-" are tested. A plain word such as "report" passes, and
  // the result is Start.
  for (const QString& argument : arguments) {
    const QString text = Trim(argument).toUpper();
    const bool looksLikeASwitch = text.startsWith(u'/') || text.startsWith(u'-');
    if (looksLikeASwitch && !HoldsASwitch(text)) {
      // The argument is returned as given, not trimmed or upper-cased.
      if (unknown) *unknown = argument;
      return CommandLineRequest::Unknown;
    }
  }
  return CommandLineRequest::Start;
}

// Example: {"-platform", "offscreen", "--style=fusion", "-reverse", "/G"} leaves {"/G"}. Names are
// matched case-sensitively, so "-Platform" is kept.
QStringList WithoutWindowSystemOptions(const QStringList& arguments) {
  static const QStringList kWithValue = {
      QStringLiteral("platform"),        QStringLiteral("platformpluginpath"),
      QStringLiteral("platformtheme"),   QStringLiteral("plugin"),
      QStringLiteral("qwindowgeometry"), QStringLiteral("qwindowicon"),
      QStringLiteral("qwindowtitle"),    QStringLiteral("session"),
      QStringLiteral("style"),           QStringLiteral("stylesheet"),
      QStringLiteral("display"),         QStringLiteral("geometry"),
      QStringLiteral("qmljsdebugger")};
  static const QStringList kAlone = {QStringLiteral("reverse"), QStringLiteral("widgetcount"),
                                     QStringLiteral("nograb"), QStringLiteral("dograb"),
                                     QStringLiteral("sync")};
  QStringList left;
  for (int i = 0; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    // An argument without a leading dash gets an empty name, which is in neither list, so it is
    // always kept.
    QString name = argument.startsWith(QLatin1String("--")) ? argument.mid(2)
                   : argument.startsWith(u'-')              ? argument.mid(1)
                                                            : QString();
    const qsizetype equals = name.indexOf(u'=');
    const bool valueJoined = equals >= 0;
    if (valueJoined) name.truncate(equals);
    // A standalone option with a joined value, such as "-reverse=1", is not removed.
    if (kAlone.contains(name) && !valueJoined) continue;
    if (kWithValue.contains(name)) {
      // If a value option is the last argument, the skip runs past the end and the loop simply
      // stops.
      if (!valueJoined) ++i;  // the value is the next argument
      continue;
    }
    left << argument;
  }
  return left;
}

// Each switch is padded to four characters, so "/G" prints as "  /G   start...". Its meaning
// starts in column 8, which is why continuation lines in the table are indented by seven spaces.
QString SwitchesHelpText() {
  QString text = QStringLiteral(
      "Usage: ambrellis [switch ...]\n"
      "Files the documents queued in the DM libraries into folders built from their folder rules.\n"
      "\n"
      "Switches, in any letter case; a switch counts wherever its text occurs, so /LOOP counts as /L:\n");
  for (const SwitchHelp& s : kSwitches)
    text += QStringLiteral("  %1 %2\n")
                .arg(QString::fromLatin1(s.text).leftJustified(4), QLatin1String(s.meaning));
  text += QStringLiteral(
      "  --help, -h, /?  print this text and end\n"
      "\n"
      "/L, /V and /W and their /N forms set the main window's options, and the program's end saves\n"
      "them: a later start without the switch takes them as saved. /K and /KX hold for one start.\n"
      "\n"
      "Without /G the main window waits for the user; with no display, start it with\n"
      "QT_QPA_PLATFORM=offscreen (then give /G /X, nobody can answer a box) or under xvfb-run.\n"
      "\n"
      "The log: one file a day, Ambrellis_Maintenance_<YYYYMMDD>.LOG, in the folder TEMP names (else\n"
      "TMPDIR, else /tmp) at the first start. That start saves the log's name in the settings\n"
      "(LogFile= in [%General] of \"<settings folder>/Ambrellis Ruruvidodav For OpenText eDOCS.ini\"), and\n"
      "later starts write there whatever TEMP says; the \"..\" button beside Verbose Logging moves it.\n"
      "\n"
      "Environment:\n"
      "  AMBRELLIS_DM                the DM session file (written by \"dmsim init\"); none: no session\n"
      "  AMBRELLIS_SETTINGS_DIR      the settings folder (default ~/.config/ambrellis)\n"
      "  TEMP, TMPDIR                the log's folder at the first start (default /tmp)\n"
      "  AMBRELLIS_MACHINE_REGISTRY  INI file standing in for the machine registry (the DM client's\n"
      "                              version and patch level)\n"
      "  AMBRELLIS_CLIENT            the installation's client identifier\n"
      "  AMBRELLIS_CLAIM_DIR         the machine's folder of station claims (default /run/lock, else\n"
      "                              /var/lock, else /tmp); the same for every copy on the machine\n"
      "  AMBRELLIS_MONITOR_CHANNEL   the monitor program's local socket (default TrelMonitor)\n"
      "  AMBRELLIS_BROWSER           the program that shows .htm pages (default xdg-open)\n"
      "  AMBRELLIS_TEXT_VIEWER       the program that shows other files (default xdg-open)\n"
      "  SYSTEMROOT                  the folder of an installed mail component, when there is one\n"
      "  AMBRELLIS_DMSIM_RECORD      a file the simulated library writes each statement it runs into\n"
      "                              (for the benchmarks; it grows with every statement)\n"
      "  AMBRELLIS_MAIL_TIME_LIMIT   seconds a send to the mail server may last in all (default 60;\n"
      "                              for tests)\n"
      "  DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM  the display the window goes to\n"
      "\n"
      "Exit codes: 0 ended in order; 1 the start failed (also: no display); 2 another copy runs for\n"
      "this user, or (with /G) another copy on this machine works under this station's name; 3 an\n"
      "unattended run left work undone: a library not reached or skipped with documents queued,\n"
      "errors (standard error says what), or a stop signal (SIGTERM, SIGINT, SIGHUP) wherever it\n"
      "came; 64 an argument the program does not know.\n");
  return text;
}

}  // namespace amb
