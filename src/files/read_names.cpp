#include "files/read_names.h"

#include <algorithm>
#include <array>
#include <memory>
#include <span>
#include <vector>

#include "core/file_check.h"
#include "core/text.h"
#include "files/ascii_name_file.h"
#include "files/exchange_setup.h"
#include "files/trapped.h"
#include "namefile/keys.h"
#include "namefile/record_layout.h"

namespace orvanel {

namespace {

constexpr int kSetupCheckpoint = 2018;
constexpr int kLoopCheckpoint = 2019;
constexpr int kFieldCheckpoint = 2020;
constexpr int kFileCheckpoint = 2021;
constexpr int kOpenTestCheckpoint = 2022;
constexpr int kTypeCheckpoint = 2023;
constexpr int kLinesCheckpoint = 2024;
constexpr int kAcceptedCheckpoint = 2125;
constexpr int kReadCheckpoint = 2026;
constexpr int kOpenSourceCheckpoint = 2027;
constexpr int kMarkerCheckpoint = 2028;
constexpr int kNameCheckpoint = 2029;
constexpr int kAsciiNameCheckpoint = 2030;
constexpr int kRecordCheckpoint = 2032;
constexpr int kFieldsCheckpoint = 2033;
constexpr int kKeysCheckpoint = 2034;
constexpr int kStoreCheckpoint = 2035;
constexpr int kEndCheckpoint = 2036;
constexpr int kCloseCheckpoint = 2037;
constexpr int kLeaveCheckpoint = 2038;

// The rows of the message area that the completion and the error boxes
// leave free, in the order the notices of what a read-in changed take them:
// under the completion, under its count, over it.
constexpr std::array<int, 3> kNoticeRows = {22, 24, 20};
constexpr int kNoticeColumn = 13;
constexpr int kMessageAreaStart = 2;
constexpr int kMessageAreaEnd = 44;
// The row between an error box's title and its text, which no box uses:
// the count of names added stays in sight beside the box.
constexpr int kAddedRow = 21;
// The running count is drawn when it passes another hundred: nobody reads a
// count that changes faster, and drawing it for every name costs more than
// adding the name.
constexpr int kCountStep = 100;

// The columns of a headed table, in the multi-use area between its heading
// and its last line.
constexpr int kColumnsFirstRow = 10;
constexpr size_t kColumnsRows = 13;
constexpr int kColumnsColumn = 48;
constexpr size_t kColumnsWidth = 32;
constexpr uint8_t kEscape = 27;

constexpr std::array<SetupField, kReadInEntries> kFields = {{
    {Console::kFileNameWidth, 10, 66, screen::kNone, true},
    {1, 11, 66, screen::kFileTypeHelp},
    {12, 12, 66, screen::kLinesHelp},
}};

}  // namespace

std::string ReadNotice(int count, std::string_view encoding) {
  std::string notice = NumberText(count) + (count == 1 ? " NAME" : " NAMES") + " READ";
  if (!encoding.empty()) notice += " IN " + std::string(encoding);
  return notice;
}

std::string AddedNotice(int count) {
  return NumberText(count) + (count == 1 ? " NAME" : " NAMES") + " ADDED";
}

const SetupField& ReadInField(int entry) { return kFields[static_cast<size_t>(entry - 1)]; }

NamesReader::NamesReader(const Context& context, pc::TextEncoding text_encoding)
    : Feature(context), text_encoding_(text_encoding) {}

void NamesReader::ReadNamesIn() {
  namespace e = read_in_entry;
  errors_.Checkpoint(kSetupCheckpoint);
  entries_ = {names_.FileName.substr(0, 2), "", "1234"};
  ShowExchangeSetup(console_, screen::kReadNamesSetup, kFields, entries_, names_.CurrentRecord);

  SetupScreen screen = ExchangeSetupScreen(kFields, entries_, kAcceptedCheckpoint);
  screen.skip = [this](int entry) {
    errors_.Checkpoint(kLoopCheckpoint);
    // Passed over, which starts reading, for a type that gives every line.
    if (entry == e::kLines && PassedOverLines(console_, ReadType(entries_[e::kType - 1]),
                                              ReadInField(e::kLines), &entries_[e::kLines - 1]))
      return true;
    errors_.Checkpoint(kFieldCheckpoint);
    return false;
  };
  screen.examine = [this](int entry, const std::string& answer, const std::string&) {
    return ExamineEntry(entry, answer);
  };

  Outcome outcome;
  if (EditSetupEntries(console_, errors_, screen)) outcome = Read();
  End(outcome);
}

EntryVerdict NamesReader::ExamineEntry(int entry, const std::string& answer) {
  namespace e = read_in_entry;
  switch (entry) {
    case e::kFile:
      errors_.Checkpoint(kFileCheckpoint);
      if (RefusedAsTooShort(console_, answer)) return EntryVerdict::AskAgain(0, true);
      return ExamineSource(answer);
    case e::kType:
      errors_.Checkpoint(kTypeCheckpoint);
      return ReadType(answer) != nullptr ? EntryVerdict::Accepted() : EntryVerdict::Rejected();
    default:
      errors_.Checkpoint(kLinesCheckpoint);
      return IsLinesMapEntry(answer) ? EntryVerdict::Accepted() : EntryVerdict::Rejected();
  }
}

EntryVerdict NamesReader::ExamineSource(const std::string& answer) {
  errors_.Checkpoint(kOpenTestCheckpoint);
  errors_.SetErrorMode("Trap", kDiskTrapCheckpoint);
  // Reading the loaded file into itself would only double its names,
  // under whatever spelling of its name.
  if (bool loaded = false; errors_.Check(names_.IsLoadedFile(answer, &loaded)) == 0 && loaded) {
    errors_.SetErrorMode("Abort", kDiskTrapCheckpoint);
    return EntryVerdict::Rejected();
  }
  if (errors_.ErrFlag == 0) OpenAndClose(machine_.disk, errors_, answer);
  errors_.SetErrorMode("Abort", kDiskTrapCheckpoint);
  if (errors_.ErrFlag != 0) {
    console_.ReportError();
    return EntryVerdict::AskAgain(0, true);
  }
  return EntryVerdict::Accepted();
}

NamesReader::Outcome NamesReader::Read() {
  namespace e = read_in_entry;
  errors_.Checkpoint(kReadCheckpoint);
  console_.ShowInPromptArea(screen::kNone);
  console_.ShowInMessageArea(screen::kNone);
  Outcome outcome;
  pc::Disk& disk = machine_.disk;
  pc::FileId source = 0;
  // Read-only, whatever the type: the source is never written, and a file
  // that vanished since it was named is not made anew.
  outcome.error =
      Trapped(errors_, [&] { return disk.Open(entries_[e::kFile - 1], pc::OpenMode::kInput, &source); });
  if (outcome.error != 0) return outcome;
  outcome.began = true;
  names_before_ = index_.NameCount;
  count_shown_ = -1;
  store_error_ = 0;
  {
    // The new names' records are written a piece at a time, not one by one.
    NameFile::AddingMany adding(names_);
    adding_ = &adding;
    // The set-up accepts no other answer than the letter of a type read in.
    const ExchangeType& type = *ReadType(entries_[e::kType - 1]);
    const LinesMap lines(entries_[e::kLines - 1]);
    const std::unique_ptr<ExchangeReader> reader = type.reader(
        [this, source](uint64_t offset, std::string* piece) { return ReadPiece(source, offset, piece); },
        ReadChoices{lines, text_encoding_ == pc::TextEncoding::kWindows1252});
    ReadNames(*reader, type.layout, &outcome);
    WriteGathered();
    adding_ = nullptr;
  }
  // Gathered names that could not be written: that is the last word,
  // whatever ended the reading.
  if (store_error_ != 0) {
    outcome.error = store_error_;
    outcome.reported = true;
  }
  outcome.added = index_.NameCount - names_before_;
  if (count_shown_ >= 0 && count_shown_ != outcome.added) DrawCount(outcome.added);
  errors_.Checkpoint(kCloseCheckpoint);
  // Nothing was written to the source: a close that fails loses nothing.
  Trapped(errors_, [&] { return disk.Close(source); });
  return outcome;
}

int NamesReader::WriteGathered() {
  if (adding_ == nullptr || store_error_ != 0) return store_error_;
  store_error_ = adding_->WriteGathered();
  return store_error_;
}

int NamesReader::ReadPiece(pc::FileId source, uint64_t offset, std::string* piece) {
  // The names read so far reach the file before the disk is asked for more.
  if (int error = WriteGathered(); error != 0) {
    piece->clear();
    return error;
  }
  // The room is most often the last piece's, of this size: its old bytes
  // are read over, not cleared first.
  if (piece->size() < kExchangePieceSize) piece->resize(kExchangePieceSize);
  const std::span<uint8_t> bytes(reinterpret_cast<uint8_t*>(piece->data()), piece->size());
  size_t got = 0;
  int error = Trapped(errors_, [&] { return machine_.disk.ReadAt(source, offset, bytes, &got); });
  piece->resize(error == 0 ? got : 0);
  return error;
}

bool NamesReader::BeginReading(ExchangeReader& reader, ExchangeLayout layout, Outcome* outcome) {
  const bool records = layout == ExchangeLayout::kRecords;
  if (records) errors_.Checkpoint(kOpenSourceCheckpoint);
  bool not_names = false;
  outcome->error = reader.Begin(&not_names);
  if (outcome->error != 0) return false;
  if (records) errors_.Checkpoint(kMarkerCheckpoint);
  if (!not_names) {
    outcome->encoding = reader.EncodingRead();
    const ExchangeReader::Columns* columns = reader.ColumnsFound();
    return columns == nullptr || ShowColumns(*columns);
  }
  console_.ErrorBeep();
  outcome->not_a_name_file = true;
  return false;
}

bool NamesReader::ShowColumns(const ExchangeReader::Columns& columns) {
  console_.ShowInMultiUseArea(screen::kTableColumns);
  // The names as lines of the area, under a heading each; what does not
  // fit is told as a count on the last line.
  std::vector<std::string> rows;
  auto list = [&](std::string_view heading, const std::vector<std::string>& names, size_t last_row) {
    rows.emplace_back(heading);
    if (names.empty()) rows.back() += " NONE";
    std::string row = " ";
    for (size_t i = 0; i < names.size(); ++i) {
      std::string name = names[i].substr(0, kColumnsWidth - 2) + (i + 1 < names.size() ? "," : "");
      if (row.size() > 1 && row.size() + 1 + name.size() > kColumnsWidth) {
        rows.push_back(row);
        row = " ";
      }
      if (rows.size() == last_row) {
        rows.push_back(" AND " + std::to_string(names.size() - i) + " MORE");
        return;
      }
      row += (row.size() > 1 ? " " : "") + name;
    }
    if (row.size() > 1) rows.push_back(row);
  };
  // The columns used take at most half of the rows; those left out the rest.
  list("USED:", columns.used, kColumnsRows / 2 - 1);
  rows.emplace_back();
  list("LEFT OUT:", columns.left_out, kColumnsRows - 1);
  for (size_t i = 0; i < rows.size() && i < kColumnsRows; ++i)
    console_.PrintAt(rows[i], ScreenPos{kColumnsFirstRow + static_cast<int>(i), kColumnsColumn});
  const pc::Key key = console_.WaitAnyKey();
  if (key == pc::CharKey(kEscape)) return false;
  // The set-up again, where the count of names read is drawn.
  ShowExchangeSetup(console_, screen::kReadNamesSetup, kFields, entries_, names_.CurrentRecord);
  return true;
}

void NamesReader::ReadNames(ExchangeReader& reader, ExchangeLayout layout, Outcome* outcome) {
  using Found = ExchangeReader::Found;
  const bool records = layout == ExchangeLayout::kRecords;
  if (!BeginReading(reader, layout, outcome)) return;
  for (bool first = true;; first = false) {
    errors_.Checkpoint(kNameCheckpoint);
    ShowCount(outcome->added);
    if (reader.AtEnd()) {
      // Not one name where the type needs one: not a file of names.
      if (first && reader.NeedsAName()) {
        console_.ErrorBeep();
        outcome->not_a_name_file = true;
      }
      return;
    }
    errors_.Checkpoint(records ? kRecordCheckpoint : kAsciiNameCheckpoint);
    Found found = Found::kEnd;
    outcome->error = reader.Next(&names_.CurrentRecord, &found);
    if (outcome->error != 0 || found == Found::kEnd) return;
    if (found == Found::kPassedOver) continue;
    if (records) errors_.Checkpoint(kFieldsCheckpoint);
    if (!AddName(outcome)) return;
    reader.AddLosses(&outcome->losses);
  }
}

bool NamesReader::AddName(Outcome* outcome) {
  errors_.Checkpoint(kKeysCheckpoint);
  NameRecord& record = names_.CurrentRecord;
  record.Line(kAlphaKeySlot) = MakeAlphaKey(record);
  record.Line(kZipKeySlot) = MakeZipKey(record);
  if (index_.NameCount + 1 > index_.IndexCapacity) {
    outcome->error = pc::err::kIndexFull;
    return false;
  }
  errors_.Checkpoint(kStoreCheckpoint);
  errors_.ErrFlag = 0;
  names_.WriteName(WriteKind::kAdd);
  // A failed store may also have taken back the names gathered before it.
  outcome->added = index_.NameCount - names_before_;
  if (errors_.ErrFlag != 0) {
    // The store has shown its box; the name is not added.
    outcome->error = errors_.ErrFlag;
    outcome->reported = true;
    return false;
  }
  return true;
}

void NamesReader::ShowCount(int added) {
  if (count_shown_ < 0 || added / kCountStep != count_shown_ / kCountStep) DrawCount(added);
}

void NamesReader::DrawCount(int added) {
  console_.ShowRecordCount(added);
  count_shown_ = added;
}

void NamesReader::End(const Outcome& outcome) {
  errors_.Checkpoint(kEndCheckpoint);
  SortAfterExchange(console_, index_);
  if (outcome.error != 0) {
    errors_.ErrFlag = outcome.error;
    // A failed store sounded when it failed; its box is shown again, as the
    // last word, in place of a completion that did not happen.
    if (!outcome.reported && outcome.error == pc::err::kPastEnd) {
      // Here the input that ran out is the source, ended inside a name.
      console_.ErrorBeep();
      console_.ShowInMessageArea(screen::kEndsInsideAName);
    } else {
      ShowEndingError(console_, outcome.error, outcome.reported);
    }
    // The box covers the running count: how many names went in stays in
    // sight, so that nobody reads them in twice.
    if (outcome.began) console_.PrintAt(AddedNotice(outcome.added), {kAddedRow, kNoticeColumn});
  } else if (outcome.not_a_name_file) {
    console_.ShowInMessageArea(screen::kNotANameFile);
  } else if (outcome.added == 0) {
    console_.ShowInMessageArea(screen::kNone);
  } else {
    console_.ShowInMessageArea(screen::kReadNamesDone);
    console_.ShowRecordCount(outcome.added);
    // Nothing is changed without a word: beside the completion, the names
    // read and the encoding they were read in, then what did not come in
    // as it stood, by kind, within the message area.
    std::vector<std::string> notices = {ReadNotice(outcome.added, outcome.encoding)};
    for (std::string& row :
         LossRows(outcome.losses, static_cast<size_t>(kMessageAreaEnd + 1 - kMessageAreaStart),
                  kNoticeRows.size() - 1))
      notices.push_back(std::move(row));
    for (size_t i = 0; i < notices.size(); ++i) {
      const int column = std::min(kNoticeColumn, kMessageAreaEnd + 1 - static_cast<int>(notices[i].size()));
      console_.PrintAt(notices[i], {kNoticeRows[i], column});
    }
  }
  errors_.Checkpoint(kLeaveCheckpoint);
}

}  // namespace orvanel
