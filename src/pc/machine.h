#pragma once

#include "pc/clock.h"
#include "pc/disk.h"
#include "pc/keyboard.h"
#include "pc/memory.h"
#include "pc/printer.h"
#include "pc/speaker.h"
#include "pc/video.h"

namespace orvanel::pc {

// The PC services the program runs on, as one bundle. A backend owns the
// parts; the program only holds this view of them.
struct Machine {
  Video& video;
  Keyboard& keyboard;
  Speaker& speaker;
  Clock& clock;
  Printer& printer;
  Disk& disk;
  Memory& memory;
};

}  // namespace orvanel::pc
