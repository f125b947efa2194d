#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "pc/paper_layout.h"
#include "pc/pdf/sheet_feed.h"
#include "pc/printer.h"

namespace orvanel::pc {

struct CairoCalls;  // pc/pdf/cairo_calls.h

// The printer as a PDF file: everything printed since the printer was made
// (one run of the program), laid out on the paper as the printer would lay
// it out (PaperFeed) and drawn in DejaVu Sans Mono, each byte as its code
// page 437 character, as text that can be selected and searched.
//
// The file is written whole at the end of every printing job, so that it
// can be opened at once and holds every page so far; the paper goes on
// where the last job left it, as it would in the printer. It is drawn into
// a new file beside the target, which then takes the target's place: the
// file already there (from an earlier run, or the job before) stays whole
// until the new one is complete, and is kept where writing fails.
//
// A job begins at its first status question or byte by making that new
// file. Where it cannot be made, or the target is something other than a
// regular file, the status is the failure: out of paper for a full disk,
// I/O error for anything else, and the next question tries again. The end
// of a job syncs the new file before it takes the target's place and
// returns the failure of any of it; the entry being printed then
// (BeginEntry) is dropped, to be sent again, and what was printed before
// it is written with the next job.
class PdfPrinter final : public Printer {
 public:
  // The system's cairo, by the name of its run-time library.
  static constexpr const char* kCairoLibrary = "libcairo.so.2";

  // The printer, drawing with the cairo library loaded from `library`
  // (kCairoLibrary but in a test): the program loads cairo only here, when
  // a PDF printer is asked for. Null, and why in *problem, when the library
  // cannot be loaded.
  // With a sheet, label rows are drawn inside the sheet's labels (see
  // SheetFeed and FitLabel) and everything else on the paper.
  static std::unique_ptr<PdfPrinter> Open(std::string path, const Paper& paper, std::string* problem,
                                          const char* library, std::optional<SheetPrinting> sheet = {});
  PdfPrinter(std::string path, const Paper& paper, std::shared_ptr<const CairoCalls> cairo,
             std::optional<SheetPrinting> sheet = {});
  // Writes what the last job left unwritten.
  ~PdfPrinter() override;
  PdfPrinter(const PdfPrinter&) = delete;
  PdfPrinter& operator=(const PdfPrinter&) = delete;

  uint8_t PrintByte(uint8_t byte) override;
  uint8_t Status() override;
  uint8_t EndJob() override;
  // Writes nothing (every end of a job writes the file whole); what the
  // program has freed goes back to the system.
  uint8_t Flush() override;
  void BeginEntry() override;
  std::optional<LabelSheetSetUp> LabelSheet() const override;
  void BeginLabelRow(const LabelRowShape& row) override;

  // Labels of the file as last written that had a line cut at their edge,
  // kept for whoever asks after the printer is gone.
  std::shared_ptr<const int> CutLabels() const { return cut_labels_; }

  // Draws the pages on the paper as a PDF written to the open file
  // descriptor; 0 or an errno.
  static int WritePdf(const CairoCalls& cairo, int fd, const std::vector<PrintedPage>& pages,
                      const Paper& paper);
  // The same with sheets of labels among the pages; *cut_labels counts the
  // labels that had a line cut.
  static int WritePdf(const CairoCalls& cairo, int fd, const std::vector<FeedPage>& pages, const Paper& paper,
                      const SheetPrinting* sheet, int* cut_labels);

 private:
  static constexpr uint8_t kReady = kSelected | kNotBusy;

  // Makes the new file of a job unless it is there; 0 or an errno.
  int BeginJob();
  // Gives up the new file.
  void DropNewFile();
  // Makes the rename of the new file last; a failure loses nothing printed.
  void SyncDirectory();
  // An entry begins: a label row, or (nothing) anything else.
  void Begin(const std::optional<LabelRowShape>& row);
  // The entry being printed is dropped, to be sent again; what came before
  // it stays.
  void DropEntry();
  // Lays out everything printed and draws it into the new file; 0 or an
  // errno, and *pages the pages drawn.
  int WriteAll(int* pages, int* cut_labels);
  // What was printed, laid out again for WriteAll a page at a time.
  class Replay;

  std::shared_ptr<const CairoCalls> cairo_;
  std::string path_;  // made absolute
  Paper paper_;
  std::optional<SheetPrinting> sheet_;
  // Something was printed that the file does not hold yet.
  bool unwritten_ = false;

  // The bytes printed, kept in a file that no directory lists (made in the
  // target's directory with the first piece written, gone with the
  // printer), so that the printer's memory stays the same however much it
  // prints. They are gathered and written kPiece at a time; those gathered
  // are read from memory.
  class Journal {
   public:
    static constexpr size_t kPiece = 16 * 1024;

    explicit Journal(const std::string& dir) : dir_(dir.empty() ? "./" : dir) { gathered_.reserve(kPiece); }
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    size_t size() const { return written_ + gathered_.size(); }
    // Adds a byte: 0, or the errno of making the file or writing what was
    // gathered (which stays gathered, the byte with it, to be written by
    // the next byte).
    int Add(uint8_t byte) {
      gathered_.push_back(static_cast<char>(byte));
      return gathered_.size() < kPiece ? 0 : Write();
    }
    // Writes what is gathered; 0 or the errno.
    int Write();
    // Drops the bytes from `size` on.
    void Cut(size_t size);
    // Bytes from `at` on into `bytes`, as many as fit and are there (the
    // written ones or the gathered ones, not both at once): 0 and *got, or
    // the errno.
    int Read(size_t at, std::span<char> bytes, size_t* got) const;

   private:
    std::string dir_;
    int fd_ = -1;
    size_t written_ = 0;    // bytes in the file that are kept
    std::string gathered_;  // the bytes after them
  };

  // Everything printed since the printer was made, and where each entry
  // began in it: the end of a job lays it all out again (SheetFeed) a page
  // at a time, so that no more than a page is held laid out. A label row
  // has its shape, one of shapes_, which the rows of a run share.
  struct Begun {
    size_t at = 0;   // in printed_
    int shape = -1;  // in shapes_; -1 for an entry that is no label row
  };
  Journal printed_;
  std::vector<Begun> begun_;
  std::vector<LabelRowShape> shapes_;
  // Where the entry being printed began: what the journal held before it.
  size_t entry_bytes_ = 0;
  size_t entry_begun_ = 0;
  std::shared_ptr<int> cut_labels_ = std::make_shared<int>(0);
  int fd_ = -1;  // the new file, while a job runs
  std::string new_path_;
};

}  // namespace orvanel::pc
