// Pictures of windows, each checked for a cut text, and the program's start as the pictures need it.
#include "ShotTaking.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QTextStream>
#include <QTimer>
#include <cmath>

#include "ClippedTexts.h"
#include "ControlsInView.h"
#include "FakeViewers.h"
#include "TabCycle.h"
#include "common/SettingsStore.h"
#include "common/SharedState.h"
#include "mainwindow/DMMain.h"
#include "mainwindow/SplashWindow.h"
#include "mainwindow/StartupSequence.h"
#include "platform/host/ProgramLauncher.h"

namespace amb::test {

namespace {

double TextScale() {
  return qEnvironmentVariable("AMBRELLIS_SHOTS_TEXT_SCALE").toDouble();
}

QString FlagsText(Qt::WindowFlags flags) {
  QStringList parts;
  if (flags & Qt::WindowMinimizeButtonHint) parts << QStringLiteral("minimise");
  if (flags & Qt::WindowMaximizeButtonHint) parts << QStringLiteral("maximise");
  if (flags & Qt::WindowCloseButtonHint) parts << QStringLiteral("close");
  if (flags & Qt::WindowSystemMenuHint) parts << QStringLiteral("control-box");
  return parts.isEmpty() ? QStringLiteral("no boxes") : parts.join(u' ');
}

// Windows that a step of the program opens by itself (the splash, the timer window, a box) are
// enlarged as they are polished to show, before the screen fit sizes them and before they are
// painted, as a desktop's larger text reaches them from the start.
class EnlargeOnShow : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* widget = qobject_cast<QWidget*>(watched);
    const QEvent::Type type = event->type();
    if ((type == QEvent::Polish || type == QEvent::Show) && widget && widget->isWindow())
      EnlargeText(*widget);
    return false;
  }
};

// The controls whose texts the checks measure (a list's corner button has none).
bool ShowsText(const QWidget& widget) {
  if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) return !button->text().isEmpty();
  return qobject_cast<const QLabel*>(&widget) || qobject_cast<const QGroupBox*>(&widget);
}

void EnlargeEachWindowAsItShows() {
  static EnlargeOnShow* filter = nullptr;
  if (filter || TextScale() <= 0) return;
  filter = new EnlargeOnShow;
  qApp->installEventFilter(filter);
}

void WriteIndexLine(const QWidget& window, const QString& name, const QString& note) {
  QFile index(ShotsFolder() + QStringLiteral("/index.txt"));
  EXPECT_TRUE(index.open(QIODevice::Append | QIODevice::Text));
  QTextStream(&index) << name << ".png\t\"" << window.windowTitle() << "\"\t" << window.width() << 'x'
                      << window.height() << '\t' << (note.isEmpty() ? FlagsText(window.windowFlags()) : note)
                      << '\n';
}

class NoPrograms : public host::ProgramLauncher {
 public:
  void StartMinimised(const QString&) override {}
};

}  // namespace

QString ShotsFolder() {
  return qEnvironmentVariable("AMBRELLIS_SHOTS_DIR");
}

void EnlargeText(QWidget& window) {
  EnlargeEachWindowAsItShows();
  const double scale = TextScale();
  if (scale <= 0 || window.property("textEnlarged").toBool()) return;
  window.setProperty("textEnlarged", true);
  QList<QWidget*> widgets = window.findChildren<QWidget*>();
  widgets.prepend(&window);
  // Each font is taken before any is enlarged: a control that sets only some of its font (bold)
  // takes its size from its window, and would otherwise be enlarged twice. A control under a style
  // sheet keeps the font it was polished with, whatever its window's font becomes later: it is
  // enlarged itself, as it would have been polished with a larger text from the start.
  QList<std::pair<QWidget*, QFont>> fonts;
  QList<std::pair<QWidget*, double>> sizes;
  for (QWidget* widget : widgets) {
    if (widget == &window || widget->testAttribute(Qt::WA_SetFont) ||
        widget->testAttribute(Qt::WA_StyleSheet))
      fonts.append({widget, widget->font()});
    if (ShowsText(*widget)) sizes.append({widget, widget->font().pointSizeF()});
  }
  for (auto& [widget, font] : fonts) {
    font.setPointSizeF(font.pointSizeF() * scale);
    widget->setFont(font);
  }
  // The toolkit does not pass a font set before the window first shows on to a list's headings: they
  // are enlarged themselves, as a larger desktop text enlarges them.
  for (QHeaderView* header : window.findChildren<QHeaderView*>()) {
    const QWidget* list = header->parentWidget();
    if (!list || std::abs(header->font().pointSizeF() - list->font().pointSizeF()) < 0.05) continue;
    QFont font = header->font();
    font.setPointSizeF(list->font().pointSizeF());
    header->setFont(font);
  }
  // A text that kept its size would read whole where the enlarged one is cut.
  QStringList unchanged;
  for (const auto& [widget, points] : sizes)
    if (points > 0 && std::abs(widget->font().pointSizeF() - points * scale) > 0.05)
      unchanged << widget->objectName() + u' ' + QString::number(widget->font().pointSizeF());
  EXPECT_THAT(unchanged, ::testing::IsEmpty()) << window.objectName().toStdString();
}

void Shoot(QWidget& window, const QString& name, bool keepShown, const QString& note) {
  EnlargeText(window);
  window.show();
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  EXPECT_THAT(ClippedTexts(window), ::testing::IsEmpty()) << name.toStdString();
  EXPECT_THAT(ControlsOutOfView(window), ::testing::IsEmpty()) << name.toStdString();
  if (!ShotsFolder().isEmpty()) {
    const QString path = ShotsFolder() + u'/' + name + QStringLiteral(".png");
    EXPECT_TRUE(window.grab().toImage().save(path)) << path.toStdString();
    WriteIndexLine(window, name, note);
  }
  // After the picture: the walk moves the focus, and a control shows its help as it takes it.
  EXPECT_THAT(TabCycleFaults(window), ::testing::IsEmpty()) << name.toStdString();
  if (!keepShown) window.hide();
}

bool StartAsAUserDoes(DMMain& window, SharedState& state, SettingsStore& settings, const QString& temp,
                      const QString& splashShot) {
  // The class question of a first start is answered already, as on a machine in use.
  settings.SaveSetting(kTrelApplication, QStringLiteral("General"), QStringLiteral("RegisterTrelClasses"),
                       QStringLiteral("-1"));
  ViewerEnvironment environment;
  environment.variables[QStringLiteral("TEMP")] = temp;
  environment.programFolder = temp;
  NoPrograms launcher;
  // The session the fixture opened is started again by the program's own start.
  state.Session.FusionApp.reset();
  state.Session.LibsObject.reset();
  state.Session.LibraryObject.reset();
  state.Session.SQLObject.reset();
  state.Session.SessionToken.clear();
  EnlargeText(window);
  QTimer splashWatch;
  bool splashShown = false;
  if (!splashShot.isEmpty()) {
    QObject::connect(&splashWatch, &QTimer::timeout, [&] {
      auto* splash = window.findChild<SplashWindow*>();
      if (splashShown || !splash || !splash->isVisible()) return;
      splashShown = true;
      Shoot(*splash, splashShot, true);
    });
    splashWatch.start(0);
  }
  StartupServices services{environment, launcher};
  const bool started = RunStartupSequence(window, state, services, {});
  EXPECT_TRUE(splashShot.isEmpty() || splashShown) << "the start showed no splash";
  return started;
}

}  // namespace amb::test
