#include "core/printer_send.h"

namespace orvanel {

namespace {

// The status of a printer that is not there: time-out, with bit 6 inverted
// as PrinterSend reports every status.
constexpr int kAbsentPrinterStatus = pc::Printer::kTimeOut ^ pc::Printer::kAcknowledge;

}  // namespace

PrinterSendResult PrinterSend(pc::Printer& printer, int printer_number, std::string_view text) {
  PrinterSendResult result;
  if (printer_number != kProgramPrinter) {
    if (!text.empty()) result.PrinterStatus = kAbsentPrinterStatus;
    return result;
  }
  // Each status as the printer gives it, judged with bit 6 inverted.
  const pc::Printer::Sent sent =
      printer.SendBytes({reinterpret_cast<const uint8_t*>(text.data()), text.size()},
                        [](uint8_t status) { return PrinterFails(status); });
  result.bytes_sent = static_cast<int>(sent.bytes);
  if (sent.bytes < text.size()) result.PrinterStatus = sent.status ^ pc::Printer::kAcknowledge;
  return result;
}

bool PrinterFails(uint8_t status) {
  return ((status ^ pc::Printer::kAcknowledge) & kPrinterFailureMask) != 0;
}

}  // namespace orvanel
