#pragma once

#include "console/console.h"
#include "core/errors.h"
#include "namefile/name_file.h"
#include "namefile/name_index.h"
#include "pc/machine.h"

namespace orvanel {

// What every feature works with, built once at start-up once the index is
// sized. It refers to objects the program owns and outlives every feature.
struct Context {
  pc::Machine& machine;
  ErrorState& errors;
  Console& console;
  NameIndex& index;
  NameFile& names;
};

// A feature's hold on the context, under the names its routines use. A
// feature inherits it privately and takes what it adds as its own members.
class Feature {
 protected:
  explicit Feature(const Context& context)
      : machine_(context.machine),
        errors_(context.errors),
        console_(context.console),
        index_(context.index),
        names_(context.names) {}

  pc::Machine& machine_;
  ErrorState& errors_;
  Console& console_;
  NameIndex& index_;
  NameFile& names_;
};

}  // namespace orvanel
