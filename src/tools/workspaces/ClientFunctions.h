#pragma once
// The client functions entry of the Tools menu: which of the clean-ups built for particular client
// firms an installation is offered, chosen by its client identifier.
#include <QString>
#include <functional>

namespace amb {

struct SharedState;

// The prefixes of the client identifiers used in-house, which are offered both workspace clean-ups.
inline const QString kInHouseShortId = QStringLiteral("TRL ");
inline const QString kInHouseLongId = QStringLiteral("AMBR ");

// The identifier, upper-cased, begins with one of the in-house prefixes.
bool IsInHouseClient(const QString& clientName);

enum class ClientFunction {
  None,     // the entry stays hidden
  Choice,   // in-house: a question picks the client workspace builder or the local-matters clean-up
  Vardo,    // the local-matters workspace clean-up
  Morvel,   // the client workspace builder
  Norvick,  // the matter-code repair of folders
};

// The first rule that the upper-cased identifier matches: an in-house prefix, then the client
// words "VARDO", "MORVEL" and "NORVICK" anywhere in it.
ClientFunction ClientFunctionFor(const QString& clientName);
// The entry's caption for that function; empty for None.
QString ClientFunctionCaption(ClientFunction function);

// The clean-ups the entry can run; an empty one is reported as not available.
struct ClientCleanups {
  std::function<void(SharedState&)> VardoWorkspaces;
  std::function<void(SharedState&)> MorvelWSCleanup;
  std::function<void(SharedState&)> NorvickMatterCleanup;
};

// The clean-ups the program has, wired once: the menu and the tests take them from here.
ClientCleanups ClientCleanupServices();

// The handler of the menu entry "MNCustom": runs the clean-up the client identifier calls for,
// asking first for an in-house identifier.
void MNCustom_Click(SharedState& state, const ClientCleanups& cleanups);

}  // namespace amb
