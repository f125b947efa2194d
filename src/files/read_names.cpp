#include "files/read_names.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "console/text.h"
#include "core/file_check.h"
#include "files/ascii_name_file.h"
#include "files/byte_source.h"
#include "files/trapped.h"
#include "files/vcard.h"
#include "namefile/keys.h"
#include "namefile/record_layout.h"
#include "pc/utf8.h"

namespace orvanel {

namespace {

constexpr int kEntryCheckpoint = 2017;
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

// A name file or vCard source always gives its nine lines to lines 1 to 9.
constexpr std::string_view kAllLines = "123456789";
// The rows of the message area that the completion and the error boxes
// leave free, in the order the notices of what a read-in changed take them:
// under the completion, under its count, over it.
constexpr std::array<int, 3> kNoticeRows = {22, 24, 20};
constexpr int kNoticeColumn = 13;
constexpr int kMessageAreaEnd = 44;
// The row between an error box's title and its text, which no box uses:
// the count of names added stays in sight beside the box.
constexpr int kAddedRow = 21;
// Bytes asked of the disk at a time for a plain-text source.
constexpr size_t kPieceSize = 65536;
// Pointers are 16-bit: no name file holds a name beyond this one.
constexpr int kHighestPointer = 32767;
// The running count is drawn when it passes another hundred: nobody reads a
// count that changes faster, and drawing it for every name costs more than
// adding the name.
constexpr int kCountStep = 100;

constexpr std::array<SetupField, kReadInEntries> kFields = {{
    {Console::kFileNameWidth, 10, 66, screen::kNone, true},
    {1, 11, 66, screen::kFileTypeHelp},
    {12, 12, 66, screen::kLinesHelp},
}};

uint64_t OffsetOf(int record_no) { return static_cast<uint64_t>(record_no - 1) * kRecordSize; }

// Gives the scan the text's bytes beyond ASCII, each run of them with the
// byte after it: between whole sequences an ASCII byte changes nothing, so
// the rest need not be looked at one by one. False once the text is known
// to be no UTF-8.
bool ScanText(std::string_view text, pc::Utf8Scan& scan) {
  auto beyond_ascii = [](char c) { return static_cast<unsigned char>(c) >= 0x80; };
  // The first byte beyond ASCII from `from` on, eight bytes at a time.
  auto next_beyond_ascii = [&](std::string_view::iterator from) {
    constexpr uint64_t kHighBits = 0x8080808080808080;
    while (text.end() - from >= 8) {
      uint64_t eight = 0;
      std::memcpy(&eight, &*from, sizeof eight);
      if ((eight & kHighBits) != 0) break;
      from += 8;
    }
    return std::find_if(from, text.end(), beyond_ascii);
  };
  auto at = text.begin();
  while (at != text.end()) {
    if (scan.WellFormed()) at = next_beyond_ascii(at);
    if (at == text.end()) break;
    auto end = std::find_if_not(at, text.end(), beyond_ascii);
    // A run that ends inside the text ends with an ASCII byte; a sequence
    // still unfinished after it never will be.
    const bool ends_here = end != text.end();
    if (ends_here) ++end;
    scan.Add(std::string_view(&*at, static_cast<size_t>(end - at)));
    if (ends_here && !scan.WellFormed()) return false;
    at = end;
  }
  return true;
}

// The types whose lines are given, not chosen by LOAD INTO LINES.
bool AllLinesGiven(const std::string& type) { return type == "K" || type == "V"; }

}  // namespace

std::string UnkeptNotice(int count) {
  return NumberText(count) + (count == 1 ? " CHARACTER" : " CHARACTERS") + " COULD NOT BE KEPT";
}

std::string ReplacedNotice(int count) {
  return NumberText(count) + (count == 1 ? " CONTROL CHARACTER" : " CONTROL CHARACTERS") + " REPLACED";
}

std::string CutNotice(int count) {
  return NumberText(count) + (count == 1 ? " LINE" : " LINES") + " CUT TO FIT";
}

std::string AddedNotice(int count) {
  return NumberText(count) + (count == 1 ? " NAME" : " NAMES") + " ADDED";
}

const SetupField& ReadInField(int entry) { return kFields[static_cast<size_t>(entry - 1)]; }

NamesReader::NamesReader(pc::Machine& machine, ErrorState& errors, Console& console, NameIndex& index,
                         NameFile& names)
    : machine_(machine), errors_(errors), console_(console), index_(index), names_(names) {}

void NamesReader::ReadNamesIn() {
  namespace e = read_in_entry;
  errors_.Checkpoint(kEntryCheckpoint);
  if (names_.FileState == FileState::kNone) {
    console_.ErrorBeep();
    console_.ShowInMessageArea(screen::kLoadFirst);
    return;
  }
  errors_.Checkpoint(kSetupCheckpoint);
  console_.ShowInMultiUseArea(screen::kReadNamesSetup);
  entries_ = {names_.FileName.substr(0, 2), "", "1234"};
  ShowEntryValues(console_, kFields, entries_);
  // An empty name editing area with the line numbers to pick LOAD INTO
  // LINES by.
  console_.ShowLineNumbers(names_.CurrentRecord);

  SetupScreen screen;
  screen.fields = kFields;
  screen.values = entries_;
  screen.refusal = SetupScreen::Refusal::kTypedWithErrorSound;
  screen.beep_at_ends = true;
  screen.accepted_checkpoint = kAcceptedCheckpoint;
  screen.skip = [this](int entry) {
    errors_.Checkpoint(kLoopCheckpoint);
    if (entry == e::kLines && AllLinesGiven(entries_[e::kType - 1])) {
      // Passed over, which starts reading: a name file's nine lines go to
      // lines 1 to 9, and so do a card's.
      entries_[e::kLines - 1] = std::string(kAllLines);
      const SetupField& field = ReadInField(e::kLines);
      console_.PrintAt(PadTo(kAllLines, static_cast<size_t>(field.width)), field.row * 100 + field.column);
      return true;
    }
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
      if (answer.size() < FileNameAnswer::kShortest) {
        console_.ErrorBeep();
        console_.ShowInMessageArea(screen::kFileNameInvalid);
        return EntryVerdict::AskAgain(0, true);
      }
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
    case e::kType:
      errors_.Checkpoint(kTypeCheckpoint);
      return answer == "A" || answer == "K" || answer == "V" ? EntryVerdict::Accepted()
                                                             : EntryVerdict::Rejected();
    default:
      errors_.Checkpoint(kLinesCheckpoint);
      return IsLinesMapEntry(answer) ? EntryVerdict::Accepted() : EntryVerdict::Rejected();
  }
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
    if (entries_[e::kType - 1] == "K") {
      ReadNameFile(source, &outcome);
    } else if (entries_[e::kType - 1] == "V") {
      ReadVCards(source, &outcome);
    } else {
      ReadAscii(source, &outcome);
    }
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

int NamesReader::ReadPiece(pc::FileId source, uint64_t* offset, std::string* piece) {
  // The names read so far reach the file before the disk is asked for more.
  if (int error = WriteGathered(); error != 0) {
    piece->clear();
    return error;
  }
  piece->resize(kPieceSize);
  const std::span<uint8_t> bytes(reinterpret_cast<uint8_t*>(piece->data()), piece->size());
  size_t got = 0;
  int error = Trapped(errors_, [&] { return machine_.disk.ReadAt(source, *offset, bytes, &got); });
  piece->resize(error == 0 ? got : 0);
  if (error != 0) return error;
  *offset += got;
  return 0;
}

int NamesReader::IsUtf8Text(pc::FileId source, bool* utf8) {
  pc::Utf8Scan scan;
  uint64_t offset = 0;
  std::string piece;
  bool malformed = false;
  while (!malformed) {
    if (int error = ReadPiece(source, &offset, &piece); error != 0) return error;
    if (piece.empty()) break;
    const size_t stop = piece.find(kCtrlZ);
    malformed = !ScanText(std::string_view(piece).substr(0, stop), scan);
    if (stop != std::string::npos) break;
  }
  *utf8 = !malformed && scan.WellFormed() && scan.BeyondAscii();
  return 0;
}

void NamesReader::ReadAscii(pc::FileId source, Outcome* outcome) {
  namespace e = read_in_entry;
  const LinesMap lines(entries_[e::kLines - 1]);
  // Whether the file is UTF-8 is told by the whole of it, so it is looked
  // through once before the first name is read.
  bool utf8 = false;
  if (int error = IsUtf8Text(source, &utf8); error != 0) {
    outcome->error = error;
    return;
  }
  uint64_t offset = 0;
  AsciiNameReader reader([&](std::string* piece) { return ReadPiece(source, &offset, piece); });
  if (utf8) reader.ReadUtf8();
  for (;;) {
    errors_.Checkpoint(kNameCheckpoint);
    ShowCount(outcome->added);
    if (reader.AtEnd()) return;
    errors_.Checkpoint(kAsciiNameCheckpoint);
    if (int error = reader.ReadName(lines, &names_.CurrentRecord); error != 0) {
      outcome->error = error;
      return;
    }
    if (!AddName(outcome)) return;
    outcome->unkept += reader.Unkept();
    outcome->replaced += reader.Replaced();
    outcome->cut += reader.Cut();
  }
}

void NamesReader::ReadVCards(pc::FileId source, Outcome* outcome) {
  uint64_t offset = 0;
  VCardReader reader([&](std::string* piece) { return ReadPiece(source, &offset, piece); });
  for (bool first = true;; first = false) {
    errors_.Checkpoint(kNameCheckpoint);
    ShowCount(outcome->added);
    if (reader.AtEnd()) {
      // Not one card: not a file of names.
      if (first) {
        console_.ErrorBeep();
        outcome->not_a_name_file = true;
      }
      return;
    }
    errors_.Checkpoint(kAsciiNameCheckpoint);
    if (int error = reader.ReadCard(&names_.CurrentRecord); error != 0) {
      outcome->error = error;
      return;
    }
    if (!AddName(outcome)) return;
    outcome->unkept += reader.Unkept();
    outcome->replaced += reader.Replaced();
    outcome->cut += reader.Cut();
  }
}

void NamesReader::ReadNameFile(pc::FileId source, Outcome* outcome) {
  errors_.Checkpoint(kOpenSourceCheckpoint);
  // The source is read a piece of whole records at a time.
  static_assert(kPieceSize % kRecordSize == 0);
  std::string piece;
  std::optional<uint64_t> piece_at;  // where the piece begins in the source
  RecordBytes bytes;
  size_t got = 0;
  // A record the file ends inside reads as spaces beyond its end.
  auto read_record = [&](int record_no) {
    const uint64_t offset = OffsetOf(record_no);
    const uint64_t start = offset - offset % kPieceSize;
    if (piece_at != start) {
      piece_at.reset();
      uint64_t next = start;
      if (int error = ReadPiece(source, &next, &piece); error != 0) return error;
      piece_at = start;
    }
    const auto at = static_cast<size_t>(offset - start);
    got = piece.size() > at ? std::min(kRecordSize, piece.size() - at) : 0;
    std::copy_n(piece.begin() + static_cast<std::ptrdiff_t>(at), got, bytes.begin());
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(got), bytes.end(), ' ');
    return 0;
  };
  if (int error = read_record(1); error != 0) {
    outcome->error = error;
    return;
  }
  errors_.Checkpoint(kMarkerCheckpoint);
  // Only the marker is tested: a file whose index is marked bad reads too.
  if (!HasFileMarker(bytes)) {
    console_.ErrorBeep();
    outcome->not_a_name_file = true;
    return;
  }
  NameRecord record;
  for (int pointer = 1; pointer <= kHighestPointer; ++pointer) {
    errors_.Checkpoint(kNameCheckpoint);
    ShowCount(outcome->added);
    errors_.Checkpoint(kRecordCheckpoint);
    if (int error = read_record(FileRecordOf(pointer)); error != 0) {
      outcome->error = error;
      return;
    }
    // The end of the file; a torn last record is no name.
    if (got < kRecordSize) return;
    DecodeNameRecord(bytes, record);
    if (IsDeletedName(record)) continue;
    errors_.Checkpoint(kFieldsCheckpoint);
    // A damaged file, or one another program wrote, may hold control
    // characters in its lines; the names added hold none.
    int replaced = 0;
    for (int line = 1; line <= NameRecord::kVisibleLines; ++line) {
      std::string& text = names_.CurrentRecord.Line(line);
      text = record.Line(line);
      replaced += ReplaceControlCharacters(text);
    }
    if (!AddName(outcome)) return;
    outcome->replaced += replaced;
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
  console_.ClearLineNumbers();
  index_.IndexOrder = IndexOrder::kNone;
  index_.WantedOrder = IndexOrder::kAlpha;
  index_.SortIndex(SortingNotice(console_));
  if (outcome.error != 0) {
    errors_.ErrFlag = outcome.error;
    // A failed store sounded when it failed; its box is shown again, as the
    // last word, in place of a completion that did not happen.
    if (outcome.reported) {
      console_.ShowInMessageArea(ErrorBoxFor(outcome.error));
    } else if (outcome.error == pc::err::kPastEnd) {
      // Here the input that ran out is the source, ended inside a name.
      console_.ErrorBeep();
      console_.ShowInMessageArea(screen::kEndsInsideAName);
    } else {
      console_.ReportError();
    }
    // The box covers the running count: how many names went in stays in
    // sight, so that nobody reads them in twice.
    if (outcome.began) console_.PrintAt(AddedNotice(outcome.added), kAddedRow * 100 + kNoticeColumn);
  } else if (outcome.not_a_name_file) {
    console_.ShowInMessageArea(screen::kNotANameFile);
  } else if (outcome.added == 0) {
    console_.ShowInMessageArea(screen::kNone);
  } else {
    console_.ShowInMessageArea(screen::kReadNamesDone);
    console_.ShowRecordCount(outcome.added);
    // Nothing is changed without a word: what the names added lost or had
    // replaced is counted beside the completion, a row for each kind,
    // within the message area.
    std::vector<std::string> notices;
    if (outcome.unkept > 0) notices.push_back(UnkeptNotice(outcome.unkept));
    if (outcome.replaced > 0) notices.push_back(ReplacedNotice(outcome.replaced));
    if (outcome.cut > 0) notices.push_back(CutNotice(outcome.cut));
    for (size_t i = 0; i < notices.size(); ++i) {
      const int column = std::min(kNoticeColumn, kMessageAreaEnd + 1 - static_cast<int>(notices[i].size()));
      console_.PrintAt(notices[i], kNoticeRows[i] * 100 + column);
    }
  }
  errors_.Checkpoint(kLeaveCheckpoint);
}

}  // namespace orvanel
