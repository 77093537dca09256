// What the end-to-end tests of the window start from: kt246-sim started with
// the given arguments, and TECSET started on it as COM1.
#pragma once

#include <string>
#include <vector>

#include "app_fixture.h"
#include "sim_fixture.h"

namespace apptest {

struct TecsetOnSim {
  explicit TecsetOnSim(std::vector<std::string> simArgs = {},
                       const QStringList& arguments = {QStringLiteral("tecset")})
      : sim(std::move(simArgs)), tecset(sim.devicePath(), arguments) {}

  kt246test::Simulator sim;
  Tecset tecset;
  tecset::CTECSETApp& app = tecset.app;
  bool started = tecset.started;
  tecset::CTECSETView* view = tecset.view;
};

}  // namespace apptest
