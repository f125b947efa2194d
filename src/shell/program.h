#pragma once

#include "pc/machine.h"

namespace orvanel {

// The whole program on one machine: start-up, the menus, and every way it
// ends. Two Programs on two machines can run side by side.
class Program {
 public:
  explicit Program(pc::Machine& machine);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Runs from start-up until the program ends; returns the process status
  // (0 after the exit screen, nonzero after an unexpected error or the
  // not-enough-memory stop).
  int Run();
};

}  // namespace orvanel
