#pragma once
// Taking a window's picture for the eye and checking it for the faults a picture shows: every
// window at the usual text size or, with AMBRELLIS_SHOTS_TEXT_SCALE, every text that much larger;
// the pictures go into the folder AMBRELLIS_SHOTS_DIR names, and without one only the checks run.
#include <QString>

class QWidget;

namespace amb {
class DMMain;
class SettingsStore;
struct SharedState;
}  // namespace amb

namespace amb::test {

QString ShotsFolder();

// Every text of `window` as much larger as the desktop's text setting makes it, once; the window
// keeps its designed size. Every window shown afterwards is enlarged as it first shows.
void EnlargeText(QWidget& window);

// Shows the window, checks that it cuts no text and keeps its buttons in view, writes its picture and
// a line of the index (caption, size, title-bar boxes, `note`), checks its Tab cycle, and hides it
// again unless `keepShown`.
void Shoot(QWidget& window, const QString& name, bool keepShown = false, const QString& note = {});

// The program's start on `window` as a user's brings it up, on the session the fixture opened:
// splash, placement, trees and menus, the window shown. With `splashShot` the splash is pictured
// under that name while the start shows it.
bool StartAsAUserDoes(DMMain& window, SharedState& state, SettingsStore& settings, const QString& temp,
                      const QString& splashShot = {});

}  // namespace amb::test
