#include "pc/utf8_printer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orvanel::pc {
namespace {

// A printer that takes bytes until it has `room` of them, and is out of
// paper from then on; it counts what else it is asked.
class FillingPrinter final : public Printer {
 public:
  explicit FillingPrinter(size_t room = SIZE_MAX) : room_(room) {}

  uint8_t PrintByte(uint8_t byte) override {
    if (bytes.size() >= room_) return kOutOfPaper;
    bytes.push_back(static_cast<char>(byte));
    return kSelected | kNotBusy;
  }
  uint8_t Status() override { return bytes.size() >= room_ ? kOutOfPaper : kSelected | kNotBusy; }
  uint8_t EndJob() override {
    ++jobs;
    return Status();
  }
  uint8_t Flush() override {
    ++flushes;
    return Status();
  }
  void BeginEntry() override { entries.push_back(bytes.size()); }

  std::string bytes;
  int jobs = 0;
  int flushes = 0;
  std::vector<size_t> entries;

 private:
  size_t room_;
};

bool Fails(uint8_t status) {
  return (status & (Printer::kTimeOut | Printer::kIoError | Printer::kOutOfPaper)) != 0;
}

std::span<const uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

struct Wrapped {
  explicit Wrapped(size_t room = SIZE_MAX) {
    auto inner = std::make_unique<FillingPrinter>(room);
    printer = inner.get();
    utf8 = std::make_unique<Utf8Printer>(std::move(inner));
  }
  FillingPrinter* printer;
  std::unique_ptr<Utf8Printer> utf8;
};

// The program's bytes and what the printer gets, sent all at once and a
// byte at a time.
TEST(Utf8Printer, SendsTheBytesAbove127AsTheirCharacters) {
  struct Case {
    std::string_view what;
    std::string_view sent;
    std::string_view got;
  };
  const Case cases[] = {
      {"ASCII", "Ann Lee, 1 Elm St ~", "Ann Lee, 1 Elm St ~"},
      {"control codes", "\r\n\f\x1b@\x0e\x7f\x01", "\r\n\f\x1b@\x0e\x7f\x01"},
      {"accented letters", "Caf\x82 M\x81ller \x90", "Caf\xc3\xa9 M\xc3\xbcller \xc3\x89"},
      {"lines and signs", "\xc4\xb3\xdb\x9c\xe1", "\xe2\x94\x80\xe2\x94\x82\xe2\x96\x88\xc2\xa3\xc3\x9f"},
      {"the last byte", "\xff", "\xc2\xa0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Wrapped all;
    const Printer::Sent sent = all.utf8->SendBytes(Bytes(c.sent), Fails);
    EXPECT_EQ(sent.bytes, c.sent.size());
    EXPECT_EQ(sent.status, 0);
    EXPECT_EQ(all.printer->bytes, c.got);

    Wrapped one;
    for (char byte : c.sent) EXPECT_FALSE(Fails(one.utf8->PrintByte(static_cast<uint8_t>(byte))));
    EXPECT_EQ(one.printer->bytes, c.got);
  }
}

// A printer that fails part way: the status is the printer's, and the
// count is of the program's bytes whose whole character went out.
TEST(Utf8Printer, CountsWhatWasSentInTheProgramsBytes) {
  struct Case {
    size_t room;  // the bytes the printer takes
    size_t sent;  // of the program's "ab\x82\xc4" + "cd"
  };
  // "ab" "\xc3\xa9" "\xe2\x94\x80" "cd": 9 bytes for 6.
  const Case cases[] = {
      {0, 0}, {2, 2}, {3, 2}, {4, 3}, {5, 3}, {6, 3}, {7, 4}, {8, 5}, {9, 6},
  };
  const std::string_view text =
      "ab\x82\xc4"
      "cd";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.room);
    Wrapped wrapped(c.room);
    const Printer::Sent sent = wrapped.utf8->SendBytes(Bytes(text), Fails);
    EXPECT_EQ(sent.bytes, c.sent);
    EXPECT_EQ(sent.status, c.room < 9 ? Printer::kOutOfPaper : 0);
  }
  // A byte at a time, a character is not finished after its failure.
  Wrapped one(4);
  EXPECT_FALSE(Fails(one.utf8->PrintByte('a')));
  EXPECT_FALSE(Fails(one.utf8->PrintByte('b')));
  EXPECT_FALSE(Fails(one.utf8->PrintByte(0x82)));
  EXPECT_EQ(one.utf8->PrintByte(0xc4), Printer::kOutOfPaper);
  EXPECT_EQ(one.printer->bytes, "ab\xc3\xa9");
}

// Everything but the bytes goes to the printer as it is.
TEST(Utf8Printer, PassesTheRunsEntriesAndStatusOn) {
  Wrapped wrapped(3);
  wrapped.utf8->BeginEntry();
  EXPECT_EQ(wrapped.utf8->Status(), Printer::kSelected | Printer::kNotBusy);
  EXPECT_EQ(wrapped.utf8->SendBytes(Bytes("x\x82"), Fails).bytes, 2u);
  wrapped.utf8->BeginEntry();
  EXPECT_EQ(wrapped.utf8->Flush(), Printer::kOutOfPaper);
  EXPECT_EQ(wrapped.utf8->EndJob(), Printer::kOutOfPaper);
  EXPECT_EQ(wrapped.utf8->Status(), Printer::kOutOfPaper);
  EXPECT_EQ(wrapped.printer->entries, (std::vector<size_t>{0, 3}));
  EXPECT_EQ(wrapped.printer->flushes, 1);
  EXPECT_EQ(wrapped.printer->jobs, 1);
}

}  // namespace
}  // namespace orvanel::pc
