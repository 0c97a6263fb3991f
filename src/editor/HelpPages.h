#pragma once
// The two pages of the template help window (template variables, security variables) and where the
// window stands: where the user last left it, else at the bottom right of the screen.
#include <QPoint>
#include <QSize>
#include <QString>

namespace amb {

struct SharedState;

QString TemplatePageText();
QString SecurityPageText();
inline const QString kTemplatePageTitle = QStringLiteral("TEMPLATE VARIABLES (1 of 2):");
inline const QString kSecurityPageTitle = QStringLiteral("SECURITY VARIABLES (2 of 2):");

// Top-left corner in twips for a window of `window` size on a screen of `screen` size (twips).
QPoint HelpWindowPlace(const SharedState& state, const QSize& screen, const QSize& window);
void StoreHelpWindowPlace(SharedState& state, const QPoint& topLeft);
// The place the window took as it opened: its close stores it only when the user moved it.
void TakeHelpWindowPlaceAsShown(SharedState& state, const QPoint& topLeft);

}  // namespace amb
