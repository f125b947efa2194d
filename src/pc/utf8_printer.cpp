/*
 * Expands bytes from 128 up into UTF-8 on their way to a wrapped printer. PrintByte and SendBytes
 * draw on one table of forms. PrintByte passes a form on byte by byte, while SendBytes converts
 * the whole run first and then turns the count that went out back into a count of source bytes.
 */
#include "pc/utf8_printer.h"

#include <array>
#include <utility>

#include "pc/cp437.h"

namespace orvanel::pc {

namespace {

// The UTF-8 form of each byte 128-255, and its length.
struct Utf8Form {
  std::array<uint8_t, 4> bytes{};
  size_t size = 0;
};

const std::array<Utf8Form, 128>& HighForms() {
  // Built on the first call and kept, so later calls only look a form up.
  static const std::array<Utf8Form, 128> forms = [] {
    std::array<Utf8Form, 128> made;
    for (size_t i = 0; i < made.size(); ++i) {
      std::string text;
      AppendUtf8(Cp437Glyph(static_cast<uint8_t>(128 + i)), &text);
      made[i].size = text.size();
      for (size_t at = 0; at < text.size(); ++at) made[i].bytes[at] = static_cast<uint8_t>(text[at]);
    }
    return made;
  }();
  return forms;
}

size_t FormSize(uint8_t byte) { return byte < 128 ? 1 : HighForms()[byte - 128].size; }

// Only these bits stop a character part way; other status bits are just handed back.
constexpr uint8_t kFailureBits = Printer::kTimeOut | Printer::kIoError | Printer::kOutOfPaper;

}  // namespace

Utf8Printer::Utf8Printer(std::unique_ptr<Printer> printer) : printer_(std::move(printer)) {}

uint8_t Utf8Printer::PrintByte(uint8_t byte) {
  if (byte < 128) return printer_->PrintByte(byte);
  const Utf8Form& form = HighForms()[byte - 128];
  uint8_t status = 0;
  // The rest of a character is not sent after a byte of it failed.
  for (size_t at = 0; at < form.size; ++at) {
    status = printer_->PrintByte(form.bytes[at]);
    if ((status & kFailureBits) != 0) break;
  }
  return status;
}

Printer::Sent Utf8Printer::SendBytes(std::span<const uint8_t> bytes, Judge fails) {
  converted_.clear();
  for (uint8_t byte : bytes) {
    if (byte < 128) {
      converted_.push_back(static_cast<char>(byte));
    } else {
      const Utf8Form& form = HighForms()[byte - 128];
      converted_.append(reinterpret_cast<const char*>(form.bytes.data()), form.size);
    }
  }
  const Sent sent = printer_->SendBytes(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(converted_.data()), converted_.size()),
      fails);
  if (sent.bytes == converted_.size()) return {bytes.size(), sent.status};
  // The program's bytes whose whole form went out.
  Sent program{0, sent.status};
  // For 'A', 0x82, 'B' the forms take 1, 2 and 1 bytes. If 2 went out, the running total goes 1,
  // then 3, which is past 2, so one byte is reported.
  for (size_t out = 0; program.bytes < bytes.size(); ++program.bytes) {
    out += FormSize(bytes[program.bytes]);
    if (out > sent.bytes) break;
  }
  return program;
}

}  // namespace orvanel::pc
