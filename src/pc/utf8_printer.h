#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "pc/printer.h"

namespace orvanel::pc {

// A printer that gets the program's text in UTF-8: each byte 128-255 goes
// to the printer it wraps as the character code page 437 gives it, in two
// or three bytes; every other byte (ASCII and the control codes 0-31 and
// 127) goes as it is. The statuses are the wrapped printer's, and what was
// sent is counted in the program's bytes: a byte counts as sent when all
// of its UTF-8 form was.
class Utf8Printer final : public Printer {
 public:
  explicit Utf8Printer(std::unique_ptr<Printer> printer);

  uint8_t PrintByte(uint8_t byte) override;
  uint8_t Status() override { return printer_->Status(); }
  Sent SendBytes(std::span<const uint8_t> bytes, Judge fails) override;
  uint8_t EndJob() override { return printer_->EndJob(); }
  uint8_t Flush() override { return printer_->Flush(); }
  void BeginEntry() override { printer_->BeginEntry(); }

 private:
  std::unique_ptr<Printer> printer_;
  std::string converted_;  // SendBytes' bytes in UTF-8, kept for its room
};

}  // namespace orvanel::pc
