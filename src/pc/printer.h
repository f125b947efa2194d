#pragma once

#include <cstdint>

namespace orvanel::pc {

// The first parallel printer as the BIOS printer service gives it. Status
// bits: 0x01 time-out, 0x08 I/O error, 0x10 selected, 0x20 out of paper,
// 0x40 acknowledge, 0x80 not busy.
class Printer {
 public:
  static constexpr uint8_t kTimeOut = 0x01;
  static constexpr uint8_t kIoError = 0x08;
  static constexpr uint8_t kSelected = 0x10;
  static constexpr uint8_t kOutOfPaper = 0x20;
  static constexpr uint8_t kAcknowledge = 0x40;
  static constexpr uint8_t kNotBusy = 0x80;

  virtual ~Printer() = default;
  // Service 0: prints one byte and returns the status after it.
  virtual uint8_t PrintByte(uint8_t byte) = 0;
  // Service 2: the status.
  virtual uint8_t Status() = 0;
  // A printing run is over (a spooler target submits its job here).
  virtual void EndJob() {}
  // The program is about to wait for a key: what was printed goes out now
  // (a printer that gathers its bytes writes them).
  virtual void Flush() {}
};

}  // namespace orvanel::pc
