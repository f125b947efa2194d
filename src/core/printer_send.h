#pragma once

#include <cstdint>
#include <string_view>

#include "pc/error_numbers.h"
#include "pc/printer.h"

namespace orvanel {

// The printer every printing function uses.
inline constexpr int kProgramPrinter = 1;
// ErrFlag for a failed send (box #80 "PRINTER PROBLEM").
inline constexpr int kPrintFailure = pc::err::kPrinterProblem;

// How far PrinterSend got. PrinterStatus is 0 when every byte was sent,
// otherwise the status byte of the failing step with its bit 6 inverted
// (never 0 then, since a failure has a bit of the failure mask set).
struct PrinterSendResult {
  int bytes_sent = 0;
  int PrinterStatus = 0;

  friend bool operator==(const PrinterSendResult&, const PrinterSendResult&) = default;
};

// Status bits that stop a send, tested after bit 6 was inverted: time-out,
// bit 1, I/O error, out of paper. Busy and acknowledge never stop it.
constexpr uint8_t kPrinterFailureMask = 0x2B;

// Sends the text byte by byte to a parallel printer, numbered from 1 as the
// program counts them: before each byte the status is read and tested, then
// the byte is printed and the status it gives back is tested. A failure
// leaves the bytes before it printed and the failing byte unsent or
// unconfirmed; nothing is retried. The machine has only the first printer:
// any other number answers as an absent printer does, with a time-out before
// the first byte. An empty text sends nothing and succeeds.
PrinterSendResult PrinterSend(pc::Printer& printer, int printer_number, std::string_view text);

// Whether a status the printer gives stops printing: any bit of the failure
// mask once bit 6 is inverted.
bool PrinterFails(uint8_t status);

}  // namespace orvanel
