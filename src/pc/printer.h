#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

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

  // How far SendBytes got: the bytes sent, and the status that stopped it
  // (0 when every byte was sent).
  struct Sent {
    size_t bytes = 0;
    uint8_t status = 0;
  };
  using Judge = bool (*)(uint8_t status);

  virtual ~Printer() = default;
  // Service 0: prints one byte and returns the status after it.
  virtual uint8_t PrintByte(uint8_t byte) = 0;
  // Service 2: the status.
  virtual uint8_t Status() = 0;
  // The bytes as a program sends them, one at a time: the status before
  // each, then the byte, stopping at the first status `fails` judges a
  // failure. A printer that knows its answers without asking may send many
  // at once; the result is the same.
  virtual Sent SendBytes(std::span<const uint8_t> bytes, Judge fails) {
    Sent sent;
    for (uint8_t byte : bytes) {
      if (uint8_t status = Status(); fails(status)) return {sent.bytes, status};
      if (uint8_t status = PrintByte(byte); fails(status)) return {sent.bytes, status};
      ++sent.bytes;
    }
    return sent;
  }
  // A printing run is over (a spooler target submits its job here).
  virtual void EndJob() {}
  // The program is about to wait for a key: what was printed goes out now
  // (a printer that gathers its bytes writes them).
  virtual void Flush() {}
};

}  // namespace orvanel::pc
