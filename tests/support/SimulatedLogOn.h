#pragma once
// The log-on a program makes at its start, on a simulated session: the platform, its application
// logged on, the security token and the libraries.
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

}  // namespace amb::test
