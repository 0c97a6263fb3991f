// Opening the session a subcommand works on.
#include "DmsimCommands.h"
#include "platform/dmsim/SimSession.h"
#include "platform/dmsim/Simulator.h"

namespace amb::dmsim::tool {

// On failure the simulator's own error goes to err and null is returned. On success the access is
// set on the session before the simulator is handed back.
std::unique_ptr<Simulator> OpenSimulator(const CommonOptions& options, QTextStream& err,
                                         LibraryAccess access) {
  QString error;
  auto sim = Simulator::Open(options.Session, &error);
  if (!sim) {
    Say(err, error);
    return nullptr;
  }
  sim->Session()->SetAccess(access);
  return sim;
}

// An empty --library means the session's current library.
QString TargetLibrary(const CommonOptions& options, Simulator& sim) {
  return options.Library.isEmpty() ? sim.Session()->CurrentLibrary() : options.Library;
}

}  // namespace amb::dmsim::tool
