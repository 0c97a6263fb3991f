/*
 * Builds the filing stages, the pipeline over them and the run loop once per connection, and ties
 * every Go click to that same loop. Whatever the loop keeps, such as the libraries whose first-run
 * clean-up is done, therefore lasts from one run to the next. The loop's hooks reach back into the
 * window to expand a rules-tree node, to close through Form_Unload, to ask for the stop request
 * and to read two library facts.
 */
#include "mainwindow/GoEntry.h"

#include <QPushButton>
#include <memory>

#include "common/library/LibraryFacts.h"
#include "engine/pipeline/DocumentPipeline.h"
#include "engine/pipeline/FilingStages.h"
#include "engine/runloop/RunLoop.h"
#include "mainwindow/DMMain.h"
#include "mainwindow/ExitAndCancel.h"
#include "mainwindow/RulesTree.h"
#include "setup/LibraryAdditions.h"

namespace amb {

namespace {

// What the button's runs share for the program's life: the run keeps its list of libraries whose
// first-run clean-up is done.
struct GoRun {
  // Fields are built in declaration order: stages, then pipeline from its address, then loop from
  // the pipeline. Reordering the fields below would hand pipeline or loop an object not yet built.
  GoRun(DMMain& window, SharedState& state, std::function<QString()> stopRequest)
      : pipeline(&stages),
        loop(state, pipeline,
             RunLoopHooks{[&window, &state](int node) { TVRules_Expand(window, state, node); },
                          [&window, &state] { Form_Unload(window, state); },
                          {},
                          {},
                          {},
                          std::move(stopRequest),
                          [&state] { return LibraryLacksText(state); },
                          [&state] { return ForeignWorkTableText(state); }}) {}

  FilingStages stages;
  DocumentPipeline pipeline;
  RunLoop loop;
};

}  // namespace

void ConnectGoButton(DMMain& window, SharedState& state, std::function<QString()> stopRequest) {
  // The lambda's shared pointer keeps the run alive as long as the connection, while the window
  // and state it refers to must outlive it.
  auto run = std::make_shared<GoRun>(window, state, std::move(stopRequest));
  QObject::connect(window.Button_Go, &QPushButton::clicked, &window, [run] { run->loop.Button_Go_Click(); });
}

}  // namespace amb
