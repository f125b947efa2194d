#include "files/exchange_types.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "core/text.h"
#include "files/header_table.h"
#include "files/vcard.h"

namespace orvanel {

namespace {

// Pointers are 16-bit: no name file holds a name beyond this one.
constexpr int kHighestPointer = 32767;
// Of a name's record, a name file copy takes the fields (keys included);
// the rest is written as blanks.
constexpr size_t kCopiedBytes = kIndexAreaSize;

uint64_t OffsetOf(int record_no) { return static_cast<uint64_t>(record_no - 1) * kRecordSize; }

// The file from its start, piece after piece.
ByteSource FromStart(PieceAt piece_at) {
  return [piece_at = std::move(piece_at), offset = uint64_t{0}](std::string* piece) mutable {
    const int error = piece_at(offset, piece);
    if (error == 0) offset += piece->size();
    return error;
  };
}

// The counts of what a reader of lines changed in the last name's lines.
template <typename LinesReader>
void AddLineLosses(const LinesReader& reader, ReadLosses* losses) {
  losses->Add(loss::kCharactersNotKept, reader.Unkept());
  losses->Add(loss::kCharactersChanged, reader.Changed());
  losses->Add(loss::kControlsReplaced, reader.Replaced());
  losses->Add(loss::kLinesCut, reader.Cut());
}

// The kind of loss a part a card held and no line took is told as.
constexpr LossKind kCardParts[] = {loss::kAddress, loss::kCountry, loss::kPhone, loss::kEmail,
                                   loss::kOrg,     loss::kTitle,   loss::kNote,  loss::kGroup};

// The source of a plain-text file's content in the encoding found: UTF-16
// read as UTF-8.
ByteSource TextFromStart(PieceAt piece_at, const TextFound& found) {
  if (found.encoding == pc::TextEncoding::kUtf16Le || found.encoding == pc::TextEncoding::kUtf16Be)
    return Utf16AsUtf8(FromStart(std::move(piece_at)), found.encoding == pc::TextEncoding::kUtf16Be);
  return FromStart(std::move(piece_at));
}

// The encoding a plain-text file is read in, as it tells it.
std::string_view EncodingOf(const TextFound& found) {
  return found.beyond_ascii ? pc::TextEncodingName(found.encoding) : std::string_view{};
}

// The encoding as the items are read: UTF-16 comes as UTF-8.
pc::TextEncoding ItemsEncoding(const TextFound& found) {
  if (found.encoding == pc::TextEncoding::kUtf16Le || found.encoding == pc::TextEncoding::kUtf16Be)
    return pc::TextEncoding::kUtf8;
  return found.encoding;
}

// A: the items of a plain-text file, LOAD INTO LINES placing them.
class ItemsReader final : public ExchangeReader {
 public:
  ItemsReader(PieceAt piece_at, const ReadChoices& choices)
      : piece_at_(std::move(piece_at)), lines_(choices.lines), windows_1252_(choices.windows_1252) {}

  int Begin(bool* not_names) override {
    *not_names = false;
    if (int error = FindTextEncoding(FromStart(piece_at_), windows_1252_, &found_); error != 0) return error;
    items_.emplace(TextFromStart(piece_at_, found_));
    items_->ReadAs(ItemsEncoding(found_));
    return 0;
  }
  bool AtEnd() override { return items_->AtEnd(); }
  int Next(NameRecord* record, Found* found) override {
    *found = Found::kName;
    return items_->ReadName(lines_, record);
  }
  void AddLosses(ReadLosses* losses) const override { AddLineLosses(*items_, losses); }
  std::string_view EncodingRead() const override { return EncodingOf(found_); }

 private:
  PieceAt piece_at_;
  LinesMap lines_;
  bool windows_1252_;
  TextFound found_;
  std::optional<AsciiNameReader> items_;
};

// H: a table whose first row names its columns, a row a name.
class HeadedTableReader final : public ExchangeReader {
 public:
  HeadedTableReader(PieceAt piece_at, const ReadChoices& choices)
      : piece_at_(std::move(piece_at)), windows_1252_(choices.windows_1252) {}

  int Begin(bool* not_names) override {
    if (int error = FindTextEncoding(FromStart(piece_at_), windows_1252_, &found_); error != 0) return error;
    table_.emplace(TextFromStart(piece_at_, found_), ItemsEncoding(found_));
    bool empty = false;
    if (int error = table_->ReadHeader(&empty); error != 0) return error;
    // A file without a row names no columns: no table of names.
    *not_names = empty;
    columns_.used = table_->UsedColumns();
    columns_.left_out = table_->LeftOutColumns();
    return 0;
  }
  bool AtEnd() override { return table_->AtEnd(); }
  int Next(NameRecord* record, Found* found) override {
    bool got = false;
    const int error = table_->ReadName(record, &got);
    *found = got ? Found::kName : Found::kEnd;
    return error;
  }
  void AddLosses(ReadLosses* losses) const override { losses->Add(table_->Losses()); }
  std::string_view EncodingRead() const override { return EncodingOf(found_); }
  const Columns* ColumnsFound() const override { return &columns_; }

 private:
  PieceAt piece_at_;
  bool windows_1252_;
  TextFound found_;
  std::optional<HeaderTableReader> table_;
  Columns columns_;
};

// V: a name a card.
class CardsReader final : public ExchangeReader {
 public:
  explicit CardsReader(PieceAt piece_at) : cards_(FromStart(std::move(piece_at))) {}

  bool AtEnd() override { return cards_.AtEnd(); }
  bool NeedsAName() const override { return true; }
  int Next(NameRecord* record, Found* found) override {
    *found = Found::kName;
    return cards_.ReadCard(record);
  }
  void AddLosses(ReadLosses* losses) const override {
    AddLineLosses(cards_, losses);
    for (const VCardReader::PartNotKept& part : cards_.PartsNotKept())
      for (const LossKind& kind : kCardParts)
        if (kind.one == part.kind) losses->Add(kind, part.count);
  }

 private:
  VCardReader cards_;
};

// K: another name file's names by pointer, deleted ones passed over. Only
// its marker is tested, so a file whose index is marked bad reads too; its
// stored index is not used.
class NameFileReader final : public ExchangeReader {
 public:
  explicit NameFileReader(PieceAt piece_at) : piece_at_(std::move(piece_at)) {}

  int Begin(bool* not_names) override {
    const int error = ReadRecord(1);
    *not_names = error == 0 && !HasFileMarker(bytes_);
    return error;
  }
  // The end is found by reading.
  bool AtEnd() override { return false; }
  int Next(NameRecord* record, Found* found) override {
    replaced_ = 0;
    *found = Found::kEnd;
    if (pointer_ == kHighestPointer) return 0;
    ++pointer_;
    if (int error = ReadRecord(FileRecordOf(pointer_)); error != 0) return error;
    // The end of the file; a torn last record is no name.
    if (got_ < kRecordSize) return 0;
    DecodeNameRecord(bytes_, record_);
    if (IsDeletedName(record_)) {
      *found = Found::kPassedOver;
      return 0;
    }
    *found = Found::kName;
    // A damaged file, or one another program wrote, may hold control
    // characters in its lines; the names added hold none.
    for (int line = 1; line <= NameRecord::kVisibleLines; ++line) {
      std::string& text = record->Line(line);
      text = record_.Line(line);
      replaced_ += ReplaceControlCharacters(text);
    }
    return 0;
  }
  void AddLosses(ReadLosses* losses) const override { losses->Add(loss::kControlsReplaced, replaced_); }

 private:
  // Record record_no into bytes_, from the piece of whole records that
  // holds it; a record the file ends inside reads as spaces beyond its end.
  int ReadRecord(int record_no) {
    static_assert(kExchangePieceSize % kRecordSize == 0);
    const uint64_t offset = OffsetOf(record_no);
    const uint64_t start = offset - offset % kExchangePieceSize;
    if (piece_at_offset_ != start) {
      piece_at_offset_.reset();
      if (int error = piece_at_(start, &piece_); error != 0) return error;
      piece_at_offset_ = start;
    }
    const auto at = static_cast<size_t>(offset - start);
    got_ = piece_.size() > at ? std::min(kRecordSize, piece_.size() - at) : 0;
    std::copy_n(piece_.begin() + static_cast<std::ptrdiff_t>(at), got_, bytes_.begin());
    std::fill(bytes_.begin() + static_cast<std::ptrdiff_t>(got_), bytes_.end(), ' ');
    return 0;
  }

  PieceAt piece_at_;
  std::string piece_;
  std::optional<uint64_t> piece_at_offset_;  // where piece_ begins in the file
  RecordBytes bytes_{};
  size_t got_ = 0;  // bytes of the record the file holds
  NameRecord record_;
  int pointer_ = 0;
  int replaced_ = 0;
};

std::unique_ptr<ExchangeReader> ReadItems(PieceAt piece_at, const ReadChoices& choices) {
  return std::make_unique<ItemsReader>(std::move(piece_at), choices);
}
std::unique_ptr<ExchangeReader> ReadHeadedTable(PieceAt piece_at, const ReadChoices& choices) {
  return std::make_unique<HeadedTableReader>(std::move(piece_at), choices);
}
std::unique_ptr<ExchangeReader> ReadCards(PieceAt piece_at, const ReadChoices&) {
  return std::make_unique<CardsReader>(std::move(piece_at));
}
std::unique_ptr<ExchangeReader> ReadNameFile(PieceAt piece_at, const ReadChoices&) {
  return std::make_unique<NameFileReader>(std::move(piece_at));
}

// Code page 437 text in the encoding of the file written; plain ASCII is
// the same bytes in every one of them.
std::string InEncoding(std::string text, pc::TextEncoding encoding) {
  if (std::none_of(text.begin(), text.end(), [](char c) { return (c & 0x80) != 0; })) return text;
  if (encoding == pc::TextEncoding::kUtf8) return pc::Cp437TextToUtf8(text);
  if (encoding == pc::TextEncoding::kWindows1252) return pc::Cp437TextToWindows1252(text);
  return text;
}

std::string WriteItems(const NameToWrite& name, const WriteChoices& choices) {
  return InEncoding(EncodeAsciiName(name.record, choices.lines), choices.encoding);
}
// Spreadsheets show the accented letters of a UTF-8 table only after its
// byte-order mark.
std::string HeadedTableHead(const WriteChoices& choices) {
  return EncodeHeaderTableHead(choices.encoding != pc::TextEncoding::kWindows1252);
}
// A table for spreadsheets is UTF-8 unless Windows-1252 was named.
std::string WriteHeadedRow(const NameToWrite& name, const WriteChoices& choices) {
  return InEncoding(EncodeHeaderTableName(name.record), choices.encoding == pc::TextEncoding::kWindows1252
                                                            ? pc::TextEncoding::kWindows1252
                                                            : pc::TextEncoding::kUtf8);
}
std::string WriteCard(const NameToWrite& name, const WriteChoices&) { return EncodeVCard(name.record); }

// Record 1 of a name file copy carries the bad-index mark, so that its
// index is built when it is first retrieved; no index block is written.
std::string NameFileHead(const WriteChoices&) {
  const RecordBytes first = BadIndexRecord();
  return {first.begin(), first.end()};
}
// The k-th name is the record of pointer k, its fields byte for byte.
std::string WriteRecord(const NameToWrite& name, const WriteChoices&) {
  std::string record(kRecordSize, ' ');
  std::copy_n(name.stored.begin(), kCopiedBytes, record.begin());
  return record;
}

constexpr std::array<ExchangeType, 4> kTypes = {{
    {'A', true, ExchangeLayout::kStream, ReadItems, nullptr, WriteItems},
    {'K', false, ExchangeLayout::kRecords, ReadNameFile, NameFileHead, WriteRecord},
    {'V', false, ExchangeLayout::kStream, ReadCards, nullptr, WriteCard},
    {'H', false, ExchangeLayout::kStream, ReadHeadedTable, HeadedTableHead, WriteHeadedRow},
}};

const ExchangeType* FindType(std::string_view answer, bool (*usable)(const ExchangeType&)) {
  if (answer.size() != 1) return nullptr;
  const auto* type = std::find_if(kTypes.begin(), kTypes.end(), [&](const ExchangeType& row) {
    return row.letter == answer[0] && usable(row);
  });
  return type == kTypes.end() ? nullptr : type;
}

std::string LettersOf(bool (*usable)(const ExchangeType&)) {
  std::string letters;
  for (const ExchangeType& row : kTypes)
    if (usable(row)) letters.push_back(row.letter);
  return letters;
}

bool Readable(const ExchangeType& type) { return type.reader != nullptr; }
bool Writable(const ExchangeType& type) { return type.writer != nullptr; }

}  // namespace

std::span<const ExchangeType> ExchangeTypes() { return kTypes; }

const ExchangeType* ReadType(std::string_view answer) { return FindType(answer, Readable); }
const ExchangeType* WriteType(std::string_view answer) { return FindType(answer, Writable); }

std::string ReadLetters() { return LettersOf(Readable); }
std::string WriteLetters() { return LettersOf(Writable); }

}  // namespace orvanel
