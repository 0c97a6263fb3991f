#pragma once
// The log-on a program makes at its start, on a simulated session: the platform, its application
// logged on, the security token and the libraries.
#include <memory>

#include "common/SharedState.h"
#include "platform/dmsim/Simulator.h"

namespace amb::test {

inline void LogOnToSimulator(SharedState& state, dmsim::Simulator& sim) {
  state.Session.Dm = &sim;
  state.Session.FusionApp = sim.CreateApplication();
  state.Session.FusionApp->Logon(0);
  state.Session.SessionToken = state.Session.FusionApp->SecurityToken();
  state.Session.LibsObject = state.Session.FusionApp->Libraries();
}

// A worker program's simulated session, whose library chooser always answers `library`; null when
// the session cannot be opened.
inline std::unique_ptr<dmsim::Simulator> OpenWorkerSession(const QString& sessionPath,
                                                           const QString& library) {
  QString error;
  auto sim = dmsim::Simulator::Open(sessionPath, &error);
  if (sim) sim->Session()->LibraryChooser = [library](const QStringList&) { return library; };
  return sim;
}

}  // namespace amb::test
