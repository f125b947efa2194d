#pragma once

#include <memory>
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
  // Lays out everything printed and draws it into the new file; 0 or an
  // errno, and *pages the pages drawn.
  int WriteAll(int* pages, int* cut_labels);

  std::shared_ptr<const CairoCalls> cairo_;
  std::string path_;  // made absolute
  Paper paper_;
  std::optional<SheetPrinting> sheet_;
  // Something was printed that the file does not hold yet.
  bool unwritten_ = false;
  // Everything printed since the printer was made, and where each entry
  // began in it: the end of a job lays it all out again (SheetFeed) a page
  // at a time, so that no more than a page is held laid out.
  struct Begun {
    size_t at = 0;  // in printed_
    std::optional<LabelRowShape> row;
  };
  std::string printed_;
  std::vector<Begun> begun_;
  // Where the entry being printed began: what the journal held before it.
  size_t entry_bytes_ = 0;
  size_t entry_begun_ = 0;
  std::shared_ptr<int> cut_labels_ = std::make_shared<int>(0);
  int fd_ = -1;  // the new file, while a job runs
  std::string new_path_;
};

}  // namespace orvanel::pc
