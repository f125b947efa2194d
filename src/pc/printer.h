#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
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
  // A printing run is over (a spooler target submits its job here). What
  // the run printed is out when it returns: the status is ready, or has a
  // failure bit where it is not all out. A printer that holds nothing back
  // has nothing left to fail.
  virtual uint8_t EndJob() { return kSelected | kNotBusy; }
  // What was printed goes out now (a printer that gathers its bytes writes
  // them); the status as for EndJob. The program calls it before it waits
  // for a key.
  virtual uint8_t Flush() { return kSelected | kNotBusy; }
  // A whole name's output (a label row, a listing entry, a letter, a run of
  // its own) begins with the next byte. A printer that can take back what
  // it was given (a file) ends where the last such entry began when a
  // failure stops the entry part way, so that sending the entry again
  // prints it once.
  virtual void BeginEntry() {}

  // How a printer that lays labels on a sheet of its own (a PDF of a sheet
  // of labels) wants label rows: lines from the top of one row to the next,
  // labels across and print positions a label. Nothing from every other
  // printer.
  struct LabelSheetSetUp {
    int height = 0;
    int across = 0;
    int width = 0;
  };
  virtual std::optional<LabelSheetSetUp> LabelSheet() const { return std::nullopt; }
  // A row of labels begins with the next byte, an entry as BeginEntry: its
  // first `lines` lines are each `margin` blanks and then `labels` labels of
  // `width` print positions side by side; line ends for its height follow.
  struct LabelRowShape {
    int lines = 0;
    int margin = 0;
    int labels = 0;
    int width = 0;
  };
  virtual void BeginLabelRow(const LabelRowShape&) { BeginEntry(); }
};

}  // namespace orvanel::pc
