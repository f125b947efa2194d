#include "files/header_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/text.h"
#include "files/exchange_types.h"
#include "files/read_losses.h"
#include "pc/utf8.h"

namespace orvanel {
namespace {

// Lines 1 to 9 of a name in UTF-8, to read the cases by; fewer lines are
// empty ones.
using Lines = std::vector<std::string>;

std::string FileBytes(const std::string& name) {
  std::ifstream in(std::string(ORVANEL_EXPORTS_DIR) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

PieceAt PiecesOf(const std::string& file, size_t piece_size = kExchangePieceSize) {
  return [&file, piece_size](uint64_t offset, std::string* piece) {
    *piece = offset < file.size() ? file.substr(static_cast<size_t>(offset), piece_size) : "";
    return 0;
  };
}

Lines LinesOf(const NameRecord& record) {
  Lines lines;
  for (int n = 1; n <= NameRecord::kVisibleLines; ++n)
    lines.push_back(pc::Cp437TextToUtf8(TrimTrailingBlanks(record.Line(n))));
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

// What reading a file in as type H gives: the names, what they lost told
// as the completion tells it, the encoding, and the columns.
struct Read {
  std::vector<Lines> names;
  std::vector<std::string> losses;
  std::string encoding;
  std::vector<std::string> used, left_out;
};

Read ReadAsTable(const std::string& file, bool windows_1252 = false, size_t piece_size = kExchangePieceSize) {
  Read read;
  const LinesMap lines(kAllLines);
  const std::unique_ptr<ExchangeReader> reader =
      ReadType("H")->reader(PiecesOf(file, piece_size), ReadChoices{lines, windows_1252});
  bool not_names = false;
  EXPECT_EQ(reader->Begin(&not_names), 0);
  EXPECT_FALSE(not_names);
  read.encoding = std::string(reader->EncodingRead());
  for (const std::string& name : reader->ColumnsFound()->used) read.used.push_back(pc::Cp437TextToUtf8(name));
  for (const std::string& name : reader->ColumnsFound()->left_out)
    read.left_out.push_back(pc::Cp437TextToUtf8(name));
  ReadLosses losses;
  NameRecord record;
  while (!reader->AtEnd()) {
    ExchangeReader::Found found = ExchangeReader::Found::kEnd;
    EXPECT_EQ(reader->Next(&record, &found), 0);
    if (found != ExchangeReader::Found::kName) break;
    read.names.push_back(LinesOf(record));
    reader->AddLosses(&losses);
  }
  read.losses = LossRows(losses, 43, 2);
  return read;
}

// The exports of the address books and spreadsheets people use, each read
// in and compared, line by line, with what a person would write on the
// envelope: NAME (the family name marked where it is not the last word),
// the address as a post office reads it (company first for a business
// address, the postal code last), DEAR, PHONE, the e-mail address, and the
// rest where it fits; and what did not come in, counted.
TEST(HeaderTableTest, ExportsComeInOnTheirEnvelopeLines) {
  struct Case {
    const char* file;
    std::vector<Lines> names;
    std::vector<std::string> losses;
    std::string encoding;
  };
  const Case cases[] = {
      {"google_old.csv",
       {{"José Martínez", "12 Elm St", "Springfield, IL 62704", "", "José", "(217) 555-0142",
         "jose@example.com", "Acme Corp", "Club"},
        {"Ann Lee", "PO Box 9", "Albany, NY 12201", "", "Ann", "555-0101"}},
       {" 1 COUNTRY, 1 E-MAIL, 1 TITLE", " 1 PHONE NOT KEPT"},
       "UTF-8"},
      {"google_new.csv",
       {{"Michael *O'Connor Jr.", "88 Beacon St", "Unit 3R", "Boston, MA 02108", "Michael", "+1 617-555-0199",
         "mike@globex.example", "Globex", "Work"},
        {"Ludwig *van Beethoven", "Beethoven-Haus", "Bonngasse 20", "Bonn 53111", "Ludwig", "", "",
         "Call first"}},
       {" 1 ADDRESS, 1 PHONE, 1 TITLE", " 1 COUNTRY NOT KEPT"},
       "UTF-8"},
      {"outlook.csv",
       {{"Zoë Ångström", "Ångström & Co", "1 Harbor Way, Suite 200", "Seattle, WA 98101", "Zoë",
         "(206) 555-0100", "zoe@example.com", "Owner"},
        {"Mr. Robert Smith", "42 Oak Ave", "Portland, OR 97201", "", "Robert", "(503) 555-0123", "",
         "Met at the fair likes sta"}},
       // Two rows cannot hold it all: the last tells how much more.
       {" 1 COUNTRY, 1 PHONE NOT KEPT", " 1 LINE CUT TO FIT, AND 2 MORE"},
       "WINDOWS-1252"},
      {"thunderbird.csv",
       {{"Åsa Öberg", "Storgatan 7", "Malmö 211 34", "", "Åsa", "+46 40 123 45", "asa@example.se", "Choir"},
        {"Cy Clark", "Clark Mills", "9 Mill Rd", "Leeds LS1 4AP", "", "0113 496 0000"}},
       {" 1 COUNTRY, 1 E-MAIL NOT KEPT"},
       "UTF-8"},
      {"plain_comma.csv",
       {{"Ann Adams", "12 Main St", "Apt 4", "Springfield, IL 62704", "", "555-0134", "ann@example.com"},
        {"Bo Bell", "7 Elm St, Rear", "Dayton, OH 45402"},
        {"Cy Cole", "3 Oak Ln", "Reno, NV 89501", "", "", "555-0199", "", "Old friend"}},
       {" 1 CELL, 1 ORG NOT KEPT"},
       ""},
      {"plain_semicolon.csv",
       {{"Renée Dubois", "12 rue de la Paix", "Paris 75002", "", "", "", "renee@example.fr"},
        {"Müller; Hans", "Hauptstraße 1", "Köln 50667"}},
       {" 2 COUNTRY NOT KEPT"},
       "UTF-8"},
      {"plain_tab.txt",
       {{"Élise Roy", "5 Pine Rd", "Austin, TX 78701", "", "", "512-555-0100"},
        {"Dan Day", "1 \"A\" St", "Boise, ID 83702"}},
       {},
       "UTF-16"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string file = FileBytes(c.file);
    // Where the pieces of the disk end makes no difference.
    for (const size_t piece_size : {kExchangePieceSize, size_t{7}}) {
      const Read read = ReadAsTable(file, false, piece_size);
      EXPECT_EQ(read.names, c.names);
      EXPECT_EQ(read.losses, c.losses);
      EXPECT_EQ(read.encoding, c.encoding);
    }
  }
}

// The columns screen lists the columns used and those left out, as the
// file names them.
TEST(HeaderTableTest, ColumnsUsedAndLeftOut) {
  const Read read = ReadAsTable(FileBytes("thunderbird.csv"));
  EXPECT_EQ(read.used,
            (std::vector<std::string>{
                "First Name",   "Last Name",      "Display Name",   "Primary Email", "Secondary Email",
                "Work Phone",   "Home Phone",     "Fax Number",     "Pager Number",  "Mobile Number",
                "Home Address", "Home Address 2", "Home City",      "Home State",    "Home ZipCode",
                "Home Country", "Work Address",   "Work Address 2", "Work City",     "Work State",
                "Work ZipCode", "Work Country",   "Job Title",      "Organization",  "Notes"}));
  EXPECT_EQ(read.left_out, (std::vector<std::string>{"Nickname", "Screen Name", "Department", "Web Page 1",
                                                     "Web Page 2", "Birth Year", "Birth Month", "Birth Day",
                                                     "Custom 1", "Custom 2", "Custom 3", "Custom 4"}));
}

// Rows and cells as spreadsheets write them: the separator the header row
// shows, quotes as spreadsheets use them, every line end, rows with cells
// missing or to spare, empty rows.
TEST(HeaderTableTest, RowsAndCells) {
  struct Case {
    const char* what;
    std::string file;
    std::vector<Lines> names;
    std::vector<std::string> losses;
  };
  const Case cases[] = {
      {"a row a name, whatever its cells",
       "Name,City\r\nAnn,Reno\r\nBo\r\nCy,Rome,x,,y\r\n",
       {{"Ann", "Reno"}, {"Bo"}, {"Cy", "Rome"}},
       {" 2 CELLS NOT KEPT"}},
      {"CR CR LF, LF and CR alone end rows; empty rows are none",
       "Name,City\r\r\nAnn,Reno\r\r\n\r\r\nBo,Rome\nCy,Oslo\r,\r\nDi,Bern",
       {{"Ann", "Reno"}, {"Bo", "Rome"}, {"Cy", "Oslo"}, {"Di", "Bern"}},
       {}},
      {"quoted cells hold separators, quotes and line ends",
       "Name;Address\n\"Lee; Ann\";\"1 \"\"Elm\"\" St\nRear\"\n",
       {{"Lee; Ann", "1 \"Elm\" St Rear"}},
       {" 1 CONTROL CHARACTER REPLACED"}},
      {"bytes after a closing quote belong to the cell, blanks before the separator do not",
       "Name,City\n\"Ann\" Lee ,\"Reno\"  \n",
       {{"Ann Lee", "Reno"}},
       {}},
      {"a tab-separated sheet with commas in its cells",
       "Name\tAddress\tCity\nAnn Lee\t1 Elm St, Rear\tReno\n",
       {{"Ann Lee", "1 Elm St, Rear", "Reno"}},
       {}},
      {"column names without regard to case, blanks, dashes and underscores",
       "FIRST_NAME,last-name,  e mail ,ZIP code,city\nAnn,Lee,ann@example.com,89501,Reno\n",
       {{"Ann Lee", "Reno 89501", "", "", "Ann", "", "ann@example.com"}},
       {}},
      {"the program's own columns give their lines as they are",
       "NAME,ADD1,ADD2,ADD3,DEAR,PHONE,MISC 1,MISC 2,CODE\r\nAnn *Lee Jr,1 Elm,,Reno "
       "NV,Annie,555,a,b,VIP\r\n",
       {{"Ann *Lee Jr", "1 Elm", "", "Reno NV", "Annie", "555", "a", "b", "VIP"}},
       {}},
      {"only a company: NAME sorts by its first word",
       "Company,City\nAcme Supply,Reno\nZeta,Rome\n",
       {{"*Acme Supply", "Reno"}, {"Zeta", "Rome"}},
       {}},
      {"a sheet typed by hand",
       "Name,Address,City,State,ZIP,Phone,Email\n"
       "Ann Lee,1 Elm St,Springfield,IL,62704,555-0101,ann@example.com\n"
       "\"Roe, Bob\",2 Oak Av,Salem,OR,97301\n",
       {{"Ann Lee", "1 Elm St", "Springfield, IL 62704", "", "", "555-0101", "ann@example.com"},
        {"Roe, Bob", "2 Oak Av", "Salem, OR 97301"}},
       {}},
      {"a business address only, two street lines and a suffix",
       "Title,First Name,Last Name,Suffix,Company,Business Street,Business Street 2,Business City,Business "
       "State,Business Postal Code,Business Country/Region,Home Phone,Mobile Phone,E-mail Address,Notes\n"
       ",Michael,O'Connor,Jr.,Globex,500 Market St,Suite 9,San Francisco,CA,94105,USA,,617-555-0199,"
       "mike@globex.example,\n",
       {{"Michael *O'Connor Jr.", "Globex", "500 Market St, Suite 9", "San Francisco, CA 94105", "Michael",
         "617-555-0199", "mike@globex.example"}},
       {" 1 COUNTRY NOT KEPT"}},
      {"a header row and nothing more", "Name,City\r\n", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Read read = ReadAsTable(c.file);
    EXPECT_EQ(read.names, c.names);
    EXPECT_EQ(read.losses, c.losses);
  }
}

// The encoding of a file comes from its bytes; Windows-1252 named by the
// user is taken unless a byte-order mark says otherwise.
TEST(HeaderTableTest, Encodings) {
  struct Case {
    const char* what;
    std::string file;
    bool windows_1252_named;
    std::string name;
    std::string encoding;
  };
  const Case cases[] = {
      {"Windows-1252 letters", "Name\r\nZo\xEB \xC5ngstr\xF6m\r\n", false, "Zoë Ångström", "WINDOWS-1252"},
      {"code page 437 letters", "Name\r\nZo\x89 \x8Fngstr\x94m\r\n", false, "Zoë Ångström", "CODE PAGE 437"},
      {"UTF-8 with a stray byte", "Name\r\nZo\xC3\xAB \xC3\x85ngstr\xC3\xB6m\x94\r\n", false, "Zoë Ångström?",
       "UTF-8"},
      {"a byte Windows-1252 leaves out is code page 437", "Name\r\nZo\xEB \x81\r\n", false, "Zoδ ü",
       "CODE PAGE 437"},
      // A low quotation mark, which the page lacks: it comes as near as it
      // can.
      {"Windows-1252 named", "Name\r\nJos\x82\r\n", true, "Jos'", "WINDOWS-1252"},
      {"a byte-order mark over the name", "\xEF\xBB\xBFName\r\nJos\xC3\xA9\r\n", true, "José", "UTF-8"},
      {"UTF-16 big-endian", std::string("\xFE\xFF\0N\0a\0m\0e\0\r\0\n\0\xC9\0v\0e", 20), false, "Éve",
       "UTF-16"},
      {"UTF-16 with a character beyond the page's and a lone surrogate",
       std::string("\xFF\xFEN\0a\0m\0e\0\n\0A\0=\xD8\0\xDE"
                   "B\0\0\xD8"
                   "C\0",
                   24),
       false, "A?B?C", "UTF-16"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Read read = ReadAsTable(c.file, c.windows_1252_named);
    ASSERT_EQ(read.names.size(), 1u);
    EXPECT_EQ(read.names[0], Lines{c.name});
    EXPECT_EQ(read.encoding, c.encoding);
  }
}

// Written out, a header row of the program's own line names, then a row a
// name; read back, the same lines, sort mark and all.
TEST(HeaderTableTest, WrittenAndReadBack) {
  NameRecord record;
  const Lines lines = {"Ann *Lee Jr", "1 \"Elm\" St, Rear", "", "Reno, NV 89501", " Annie", "555", "a;b", "",
                       "VIP"};
  for (size_t n = 0; n < lines.size(); ++n) record.Line(static_cast<int>(n) + 1) = lines[n];
  const std::string file = EncodeHeaderTableHead(true) + EncodeHeaderTableName(record);
  EXPECT_EQ(file,
            "\xEF\xBB\xBFNAME,ADD1,ADD2,ADD3,DEAR,PHONE,MISC 1,MISC 2,CODE\r\n"
            "Ann *Lee Jr,\"1 \"\"Elm\"\" St, Rear\",,\"Reno, NV 89501\",\" Annie\",555,\"a;b\",,VIP\r\n");
  const Read read = ReadAsTable(file);
  ASSERT_EQ(read.names.size(), 1u);
  EXPECT_EQ(read.names[0], lines);
  EXPECT_TRUE(read.left_out.empty());
}

// The rows of the completion: parts left out together, then each change
// where it finds room; what has no row left is counted on the last.
TEST(HeaderTableTest, LossRows) {
  struct Case {
    const char* what;
    std::vector<std::pair<LossKind, int>> counts;
    size_t width, rows;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"nothing", {}, 43, 2, {}},
      {"one and many",
       {{loss::kLinesCut, 1}, {loss::kCharactersNotKept, 3}},
       43,
       2,
       {" 1 LINE CUT TO FIT, 3 CHARACTERS NOT KEPT"}},
      {"parts first, over two rows",
       {{loss::kLinesCut, 4},
        {loss::kEmail, 2},
        {loss::kOrg, 1},
        {loss::kCountry, 3},
        {loss::kPhone, 12},
        {loss::kNote, 1}},
       30,
       2,
       {" 2 E-MAIL, 1 ORG, 3 COUNTRY", " 12 PHONE, AND 5 MORE"}},
      {"parts first, changes where they find room",
       {{loss::kLinesCut, 4}, {loss::kEmail, 2}, {loss::kOrg, 1}, {loss::kCountry, 3}},
       43,
       2,
       {" 2 E-MAIL, 1 ORG, 3 COUNTRY NOT KEPT", " 4 LINES CUT TO FIT"}},
      {"counted again, the same kind adds up",
       {{loss::kEmail, 2}, {loss::kEmail, 3}},
       43,
       2,
       {" 5 E-MAIL NOT KEPT"}},
      {"more than the rows hold",
       {{loss::kControlsReplaced, 2000}, {loss::kCharactersNotKept, 1000}, {loss::kLinesCut, 1000}},
       43,
       1,
       {" 2000 CONTROL CHARACTERS REPLACED, AND 2000 MORE"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReadLosses losses;
    for (const auto& [kind, count] : c.counts) losses.Add(kind, count);
    EXPECT_EQ(LossRows(losses, c.width, c.rows), c.expected);
  }
}

}  // namespace
}  // namespace orvanel
