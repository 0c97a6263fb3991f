// Where the main window stands when it opens: its stored edges, trusted only when they are on screen.
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "mainwindow/startup/GeneralSettings.h"
#include "mainwindow/startup/StartupSettings.h"

namespace amb {

namespace {

// An edge stored off screen (a monitor since removed, a window dragged away) or squeezed into the
// first 1000 twips is not trusted: the window is centred on that axis instead.
double TrustedEdge(double edge, double screen, double window) {
  const double centred = screen / 2 - window / 2;
  if (edge >= 0.75 * screen || edge < 1000) return centred;
  return edge;
}

double StoredEdge(const std::optional<QString>& stored, double screen, double window) {
  return stored ? Val(*stored) : screen / 2 - window / 2;
}

std::optional<QString> StoredSetting(const SharedState& state, const QString& key) {
  if (!state.Settings || !state.Settings->Keys(kProductName, kGeneralSection).contains(key))
    return std::nullopt;
  return GeneralSetting(state, kProductName, key, QString());
}

}  // namespace

WindowPlacement PlaceWindow(const QSizeF& screen, const QSizeF& designWindow,
                            const std::optional<QString>& storedLeft,
                            const std::optional<QString>& storedTop) {
  WindowPlacement placement;
  // The edges are judged at the window's design size; its final size is set last.
  placement.Left = StoredEdge(storedLeft, screen.width(), designWindow.width());
  placement.Top = StoredEdge(storedTop, screen.height(), designWindow.height());
  placement.Top = TrustedEdge(placement.Top, screen.height(), designWindow.height());
  placement.Left = TrustedEdge(placement.Left, screen.width(), designWindow.width());
  placement.Width = kPlacedWidth;
  placement.Height =
      designWindow.height() < kPlacedMinimumHeight ? kPlacedMinimumHeight : designWindow.height();
  return placement;
}

WindowPlacement PlaceMainWindow(const SharedState& state, const QSizeF& screen, const QSizeF& designWindow) {
  return PlaceWindow(screen, designWindow, StoredSetting(state, QStringLiteral("Screen.Left")),
                     StoredSetting(state, QStringLiteral("Screen.Top")));
}

}  // namespace amb
