/*
 * Checks that vCards turn into the lines of a name and back again. Card text goes through ReadAll,
 * which reads card after card and gathers lines, counts and the closing error. Names go through
 * RecordOf and EncodeVCard, and the text is compared or read in again. The cases are spelled
 * mostly in UTF-8 while a NameRecord holds code page 437, so Utf8Lines and RecordOf convert
 * between the two. A reader's counts belong to the card read last, so they are taken before the
 * next ReadCard. Several tests read the same bytes again through Pieces, since where a file is
 * parted must not change the result.
 */
#include "files/vcard.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "namefile/keys.h"
#include "pc/error_numbers.h"
#include "pc/utf8.h"

namespace orvanel {
namespace {

// Lines 1 to 9 of a name, in UTF-8 to read the cases by; fewer lines are
// empty ones.
using Lines = std::vector<std::string>;

Lines Utf8Lines(const NameRecord& record) {
  Lines lines;
  for (int n = 1; n <= NameRecord::kVisibleLines; ++n) lines.push_back(pc::Cp437TextToUtf8(record.Line(n)));
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

NameRecord RecordOf(const Lines& utf8_lines) {
  NameRecord record;
  for (size_t n = 0; n < utf8_lines.size(); ++n)
    record.Line(static_cast<int>(n) + 1) = pc::Utf8ToCp437(utf8_lines[n]).bytes;
  return record;
}

// A source that gives the bytes in pieces of `size`.
VCardReader::ByteSource Pieces(std::string bytes, size_t size) {
  // The closure owns the bytes and its place in them, so the source outlives the string it was
  // made from. The min is needed because substr throws when it starts past the end. Ten bytes in
  // pieces of 4 give 4, 4 and 2, then at is 12, is held to 10, and the piece comes out empty. An
  // empty piece with result 0 is how the end of the file is told.
  return [bytes = std::move(bytes), size, at = size_t{0}](std::string* piece) mutable {
    *piece = bytes.substr(std::min(at, bytes.size()), size);
    at += size;
    return 0;
  };
}

using NotKept = std::vector<VCardReader::PartNotKept>;

// The three lists grow together: index i in each of them is the i-th card read without error. A
// card that fails adds nothing to them and leaves its number in error, which stays 0 when the
// whole file was read.
struct ReadResult {
  std::vector<Lines> names;
  std::vector<int> unkept;
  std::vector<NotKept> not_kept;
  int error = 0;
};

// Reads cards as the reading-in dialog does: one record reused for every
// name, a card only when the file is not at its end, stopping at the first
// error.
ReadResult ReadAll(VCardReader reader) {
  NameRecord record;
  // Filling the slots with junk shows whether ReadCard sets every visible line. A line it left
  // alone would turn up in the names as "junk", or as the text of the card before, since the
  // record is reused.
  record.slots.fill("junk");
  ReadResult result;
  // AtEnd has to be asked before each ReadCard: reading on after the last card gives kPastEnd,
  // which would look like a broken file.
  while (!reader.AtEnd()) {
    result.error = reader.ReadCard(&record);
    // The keys and the second reserved slot are the caller's.
    EXPECT_EQ(record.Line(11), "junk");
    EXPECT_EQ(record.Line(12), "junk");
    if (result.error != pc::err::kNone) break;
    result.names.push_back(Utf8Lines(record));
    result.unkept.push_back(reader.Unkept());
    result.not_kept.push_back(reader.PartsNotKept());
  }
  return result;
}

// For a file handed over whole as one string. Tests that part the file build the reader from a
// ByteSource and call the other ReadAll.
ReadResult ReadAll(const std::string& bytes) { return ReadAll(VCardReader(bytes)); }

// Cards as address books write them: the lines of the name each gives.
TEST(VCardReaderTest, CardsOfCommonAddressBooks) {
  struct Case {
    const char* what;
    std::string file;
    Lines name;
    // Counts characters that found no likeness in the page and became "?". In the 4.0 card the
    // letter that comes out as "o" in "Soren" is not counted while the one after "friend" is,
    // which makes 1.
    int unkept = 0;
    NotKept not_kept = {};
  };
  using V = VCardReader;
  // The file's lines land in a fixed order: NAME, ADD1, ADD2, ADD3, DEAR, phone, MISC1, MISC2,
  // group. A sort mark is added where the family name is not the last word and there is room for
  // it. "Dr. John Q. Public Jr.*Public" takes 29 of 30 characters and gets it. "Bartholomew J.
  // Fitzgerald III" is 29 long already, so "*Fitzgerald" is left off. A group keeps 4 characters,
  // so "Friends" becomes "Frie".
  const Case cases[] = {
      {"a phone's card: groups, escaped commas and semicolons, a street of two lines",
       "BEGIN:VCARD\r\n"
       "VERSION:3.0\r\n"
       "PRODID:-//Maker//Phone 17.0//EN\r\n"
       "N:\xC3\x85ngstr\xC3\xB6m;Zo\xC3\xAB;;;\r\n"
       "FN:Zo\xC3\xAB \xC3\x85ngstr\xC3\xB6m\r\n"
       "ORG:Acme\\, Inc.;\r\n"
       "item1.ADR;type=HOME;type=pref:;;12 Main St\\nApt 4;Springfield;IL;62704;USA\r\n"
       "item1.X-ABADR:us\r\n"
       "TEL;type=CELL;type=VOICE;type=pref:(555) 010-1234\r\n"
       "NOTE:Fair\\, 2019\\; likes tea\\, and cake\r\n"
       "CATEGORIES:Friends,Family\r\n"
       "END:VCARD\r\n",
       {"Zoë Ångström", "12 Main St", "Apt 4", "Springfield, IL 62704", "", "(555) 010-1234",
        "Fair, 2019; likes tea, an", "Acme, Inc.", "Frie"},
       0,
       {{V::kCountryPart, 1}, {V::kGroupPart, 1}}},
      {"a mail program's card: folded lines, several ADR and TEL, no N",
       "BEGIN:VCARD\r\n"
       "VERSION:3.0\r\n"
       "FN:Bob \r\n"
       " Roe\r\n"
       "ADR;TYPE=WORK:;Suite 5;2 Oak Av;Salem;OR;97301;\r\n"
       "ADR;TYPE=HOME:;;9 Home Rd;Eugene;OR;97401;\r\n"
       "TEL;TYPE=WORK:555-0102\r\n"
       "TEL;TYPE=HOME:555-0199\r\n"
       "NOTE:Call af\r\n"
       "\tter six\r\n"
       "END:VCARD\r\n",
       {"Bob Roe", "9 Home Rd", "", "Eugene, OR 97401", "", "555-0102", "Call after six", "555-0199"},
       0,
       {{V::kAddressPart, 1}}},
      {"an old card: quoted-printable with soft line breaks, a line break inside the street",
       "BEGIN:VCARD\r\n"
       "VERSION:2.1\r\n"
       "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;J=C3=BCrgen\r\n"
       "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:J=C3=BCrgen M=C3=BC=\r\n"
       "ller\r\n"
       "ADR;HOME;ENCODING=QUOTED-PRINTABLE:;;Hauptstra=C3=9Fe 1=0D=0AHinterhaus;Berlin;;10115;Germany\r\n"
       "TEL;HOME;VOICE:030 1234567\r\n"
       "END:VCARD\r\n",
       {"Jürgen Müller", "Hauptstraße 1", "Hinterhaus", "Berlin 10115", "", "030 1234567"},
       0,
       {{V::kCountryPart, 1}}},
      {"ISO 8859-1, named or not, and a post office box for a street",
       "BEGIN:VCARD\r\n"
       "VERSION:2.1\r\n"
       "FN;CHARSET=ISO-8859-1;QUOTED-PRINTABLE:Ren=E9 Dupont\r\n"
       "ADR:PO Box 7;;;Lyon;;69001\r\n"
       "NOTE:Caf\xE9\r\n"
       "END:VCARD\r\n",
       {"René Dupont", "PO Box 7", "", "Lyon 69001", "", "", "Café"}},
      {"a 4.0 card: N alone, a telephone URI, quoted parameters, characters the page lacks",
       "BEGIN:VCARD\r\n"
       "VERSION:4.0\r\n"
       "N:Public;John;Q.;Dr.;Jr.\r\n"
       "ADR;LABEL=\"12 Elm St\\nDover: DE\";TYPE=home:;;12 Elm St;Dover;DE;19901;\r\n"
       "TEL;VALUE=uri;TYPE=\"voice,home\":tel:+1-555-555-0101\r\n"
       "NOTE:S\xC3\xB8ren's friend \xF0\x9F\x98\x80\r\n"
       "CATEGORIES:\\,x,y\r\n"
       "END:VCARD\r\n",
       {"Dr. John Q. Public Jr.*Public", "12 Elm St", "", "Dover, DE 19901", "", "+1-555-555-0101",
        "Soren's friend ?", "", ",x"},
       1,
       {{V::kGroupPart, 1}}},
      {"a mark that would not fit is not made",
       "BEGIN:VCARD\nVERSION:3.0\nFN:Bartholomew J. Fitzgerald III\nN:Fitzgerald;Bartholomew;J.;;III\n"
       "END:VCARD\n",
       {"Bartholomew J. Fitzgerald III"}},
      {"a name that holds its own mark keeps it",
       "BEGIN:VCARD\nVERSION:3.0\nFN:ACME SUPPLY*\nN:Supply;;;;\nEND:VCARD\n",
       {"ACME SUPPLY*"}},
      {"lower-case names, CR line ends, a byte-order mark, text and a card inside the card passed over",
       "\xEF\xBB\xBFjunk before\rbegin:vcard\rversion:3.0\rfn:Cy Clark\r"
       "AGENT:BEGIN:VCARD\r"
       "BEGIN:VCARD\rFN:Not Me\rTEL:0\rEND:VCARD\r"
       "tel:555-0103\rend:vcard\r",
       {"Cy Clark", "", "", "", "", "555-0103"}},
      {"long lines are cut to their widths; a photograph is passed over",
       "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" + std::string(40, 'N') + "\r\nPHOTO;ENCODING=b;TYPE=JPEG:" +
           std::string(60000, 'Q') + "\r\nX-ORVANEL-DEAR:" + std::string(30, 'D') +
           "\r\nCATEGORIES:ABCDEF\r\n" + "X-ORVANEL-MISC2:two\r\nEND:VCARD\r\n",
       {std::string(30, 'N'), "", "", "", std::string(25, 'D'), "", "", "two", "ABCD"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReadResult result = ReadAll(c.file);
    EXPECT_EQ(result.error, 0);
    // An assertion that stops the test, because front() on an empty list below would be undefined.
    ASSERT_FALSE(result.names.empty());
    EXPECT_EQ(result.names.front(), c.name);
    EXPECT_EQ(result.unkept.front(), c.unkept);
    EXPECT_EQ(result.not_kept.front(), c.not_kept);
    // Read in pieces of any size, the cards are the same.
    for (size_t size : {1, 2, 3, 7, 75, 4096}) {
      // Pieces of one byte part every CR LF pair, escape and UTF-8 character, and the 60000 bytes
      // of the photograph are parted even at 4096. Just the names are compared here; the counts
      // were checked on the whole file.
      ReadResult pieces = ReadAll(VCardReader(Pieces(c.file, size)));
      EXPECT_EQ(pieces.names, result.names) << "pieces of " << size;
    }
  }
}

// What phones and address books put on a card beyond one of each: the
// address and phone they prefer, streets of several lines, the company of
// a business address, and all that finds no line counted by kind.
TEST(VCardReaderTest, ThePreferredAddressAndPhoneAndTheRestWhereItFits) {
  struct Case {
    const char* what;
    std::string lines;  // between BEGIN:VCARD and END:VCARD
    Lines name;
    // Has no default, so a case in which everything found a line has to say so with {}. The kinds
    // are listed in the order the reader gives them, since the lists are compared element by
    // element.
    NotKept not_kept;
  };
  using V = VCardReader;
  // The lowest PREF wins, and TYPE=pref counts as a preference. With neither, a home address or
  // one of no kind goes before a business one. What is left over goes on MISC lines still free:
  // the company before the title, an e-mail before a title or a second phone. In the first case
  // three addresses come in and one is kept, which counts 2. Only the kept one's country is
  // counted, though the Elm St address names one too. The text "Garc\xC3\xAD" ends its literal
  // there because a following "a" would be read as a further hex digit.
  const Case cases[] = {
      {"a phone's 4.0 card: the business address and the phone marked PREF=1, e-mail by PREF, a photo",
       "VERSION:4.0\r\n"
       "FN:Maria Garc\xC3\xAD"
       "a\r\n"
       "N:Garc\xC3\xAD"
       "a;Maria;;;\r\n"
       "ORG:Beacon Labs\r\n"
       "TITLE:Engineer\r\n"
       "ADR;TYPE=home:;;1 Elm St;Springfield;IL;62704;USA\r\n"
       "ADR;TYPE=work;PREF=1:;;88 Beacon St,Unit 3R;Boston;MA;02108;USA\r\n"
       "ADR;TYPE=home;PREF=2:;;5 Oak Rd;Salem;MA;01970;\r\n"
       "TEL;TYPE=cell:+1-555-0100\r\n"
       "TEL;VALUE=uri;PREF=1;TYPE=\"voice,home\":tel:+1-555-0101\r\n"
       "TEL;TYPE=work:+1-555-0102\r\n"
       "EMAIL;TYPE=work:maria@beacon.example\r\n"
       "EMAIL;PREF=1:mg@mail.example\r\n"
       "PHOTO:data:image/jpeg;base64," +
           std::string(20000, 'Q') + "\r\n",
       {"Maria García", "Beacon Labs", "88 Beacon St, Unit 3R", "Boston, MA 02108", "", "+1-555-0101",
        "mg@mail.example", "Engineer"},
       {{V::kAddressPart, 2}, {V::kCountryPart, 1}, {V::kEmailPart, 1}, {V::kPhonePart, 2}}},
      {"a 3.0 card: TYPE=pref, in a list or a parameter of its own, picks the address and the phone",
       "VERSION:3.0\r\nFN:Cy Clark\r\n"
       "ADR;TYPE=HOME:;;1 Elm St;Springfield;IL;62704;\r\n"
       "ADR;TYPE=HOME,PREF:;;2 Pine St;Springfield;IL;62705;\r\n"
       "TEL;TYPE=CELL:555-0100\r\n"
       "TEL;TYPE=HOME;TYPE=pref:555-0101\r\n",
       {"Cy Clark", "2 Pine St", "", "Springfield, IL 62705", "", "555-0101", "555-0100"},
       {{V::kAddressPart, 1}}},
      {"only a business address: the company on its first line, the street after it",
       "VERSION:3.0\r\nFN:Ann Lee\r\n"
       "ORG:Acme Supply;Shipping\r\n"
       "ADR;TYPE=WORK:;Suite 5;2 Oak Av;Salem;OR;97301;\r\n"
       "TEL;TYPE=WORK:555-0102\r\n",
       {"Ann Lee", "Acme Supply, Shipping", "2 Oak Av, Suite 5", "Salem, OR 97301", "", "555-0102"},
       {}},
      {"a home and a business address: the home one, the company on a free MISC line",
       "VERSION:3.0\r\nFN:Ann Lee\r\n"
       "ORG:Acme Supply\r\n"
       "TITLE:Buyer\r\n"
       "ADR;TYPE=WORK:;;2 Oak Av;Salem;OR;97301;\r\n"
       "ADR;TYPE=HOME:;;9 Home Rd;Eugene;OR;97401;\r\n"
       "NOTE:likes tea\r\n",
       {"Ann Lee", "9 Home Rd", "", "Eugene, OR 97401", "", "", "likes tea", "Acme Supply"},
       {{V::kAddressPart, 1}, {V::kTitlePart, 1}}},
      {"a 4.0 street list over ADD1 and ADD2; the lowest PREF before any other",
       "VERSION:4.0\r\nFN:Bo Park\r\n"
       "ADR;PREF=3:;;1 Elm St;Springfield;IL;62704;\r\n"
       "ADR:;;7 Wharf Rd;Salem;MA;01970;\r\n"
       "ADR;PREF=2:;;88 Beacon St,Unit 3R;Boston;MA;02108;\r\n",
       {"Bo Park", "88 Beacon St", "Unit 3R", "Boston, MA 02108"},
       {{V::kAddressPart, 2}}},
      {"ADD2 without blanks in front, even a character the page lacks that comes as one",
       "VERSION:3.0\r\nFN:Bo Park\r\nADR:;\xC2\xB8p;1 Elm St;;;;\r\n",
       {"Bo Park", "1 Elm St", "p"},
       {}},
      {"a street of three lines and an extended address: the lines after the first on ADD2",
       "VERSION:4.0\r\nFN:Bo Park\r\nADR:;Rear;88 Beacon St,Unit 3R, Floor 2;Boston;MA;02108;\r\n",
       {"Bo Park", "88 Beacon St", "Unit 3R, Floor 2, Rear", "Boston, MA 02108"},
       {}},
      {"an address of no kind before a business one; a country alone is no address; empty values not counted",
       "VERSION:3.0\r\nFN:Di Fox\r\n"
       "ADR;TYPE=WORK:;;2 Oak Av;Salem;OR;97301;\r\n"
       "ADR:;;3 Main St;Salem;OR;97302;\r\n"
       "ADR;TYPE=home:;;;;;;Canada\r\n"
       "EMAIL:\r\n"
       "EMAIL:a@x.example\r\n"
       "EMAIL:b@x.example\r\n"
       "EMAIL:c@x.example\r\n"
       "NOTE:first\r\n"
       "NOTE:second\r\n"
       "ORG:\r\n",
       {"Di Fox", "3 Main St", "", "Salem, OR 97302", "", "", "first", "a@x.example"},
       {{V::kAddressPart, 1}, {V::kCountryPart, 1}, {V::kEmailPart, 2}, {V::kNotePart, 1}}},
      {"a 2.1 card: PREF as a parameter of its own; the second phone on a MISC line",
       "VERSION:2.1\r\nN:Roe;Bob\r\n"
       "TEL;HOME:555-0100\r\n"
       "TEL;WORK;PREF:555-0102\r\n"
       "EMAIL;INTERNET:bob@x.example\r\n",
       {"Bob Roe", "", "", "", "", "555-0102", "bob@x.example", "555-0100"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases hold just the lines between, so the frame is put around them here, and each file
    // is exactly one card.
    const std::string file = "BEGIN:VCARD\r\n" + c.lines + "END:VCARD\r\n";
    ReadResult result = ReadAll(file);
    EXPECT_EQ(result.error, 0);
    ASSERT_EQ(result.names.size(), 1u);
    EXPECT_EQ(result.names[0], c.name);
    EXPECT_EQ(result.not_kept[0], c.not_kept);
    EXPECT_EQ(ReadAll(VCardReader(Pieces(file, 5))).names, result.names);
  }
}

// Each card's count stands for that card alone.
TEST(VCardReaderTest, WhatIsNotKeptIsCountedForEachCard) {
  // The first card has two free MISC lines for its three e-mails, so one is left over. Of its
  // groups x, y and z just x finds the one group line.
  const std::string file =
      "BEGIN:VCARD\r\nFN:A\r\nEMAIL:a@x\r\nEMAIL:b@x\r\nEMAIL:c@x\r\nCATEGORIES:x,y\r\nCATEGORIES:z\r\nEND:"
      "VCARD\r\n"
      "BEGIN:VCARD\r\nFN:B\r\nEND:VCARD\r\n";
  ReadResult result = ReadAll(file);
  ASSERT_EQ(result.not_kept.size(), 2u);
  // One e-mail without a line, and two groups: y from the same CATEGORIES line as x, and z from a
  // line of its own.
  EXPECT_EQ(result.not_kept[0], (NotKept{{VCardReader::kEmailPart, 1}, {VCardReader::kGroupPart, 2}}));
  // The second card lost nothing. Counts carried over from the first card would show up here.
  EXPECT_EQ(result.not_kept[1], NotKept{});
}

TEST(VCardReaderTest, SeveralCardsInAFile) {
  // The three names show where the sort mark goes. "Lee Jones" ends the printed name but is two
  // words, so the mark stands before it. "Smith" is not the last word of "Smith, John", so it is
  // added behind. In "John Smith" it is the last word and needs no mark. The last END:VCARD has no
  // line end after it and must still close its card.
  const std::string file =
      "BEGIN:VCARD\nVERSION:3.0\nFN:Mary Ann Lee Jones\nN:Lee Jones;Mary Ann;;;\nEND:VCARD\n"
      "\n"
      "BEGIN:VCARD\nVERSION:3.0\nFN:Smith\\, John\nN:Smith;John;;;\nEND:VCARD\n"
      "BEGIN:VCARD\nVERSION:3.0\nFN:John Smith\nN:Smith;John;;;\nEND:VCARD";
  ReadResult result = ReadAll(file);
  EXPECT_EQ(result.error, 0);
  EXPECT_EQ(result.names,
            (std::vector<Lines>{{"Mary Ann *Lee Jones"}, {"Smith, John*Smith"}, {"John Smith"}}));
}

// Files of cards put one after the other ("cat a.vcf b.vcf") keep the
// byte-order mark each began with: where a line begins it is skipped, so
// no card is lost.
TEST(VCardReaderTest, AByteOrderMarkWhereALineBeginsIsSkipped) {
  struct Case {
    const char* what;
    std::string file;
    std::vector<Lines> names;
  };
  // Three bytes that are one character in UTF-8. In the middle of a line they are therefore read
  // as a character the page lacks, and come out as a single "?", as the last case shows.
  const std::string bom = "\xEF\xBB\xBF";
  const std::string ann = "BEGIN:VCARD\r\nFN:Ann Lee\r\nEND:VCARD\r\n";
  const std::string bob = "BEGIN:VCARD\nFN:Bob Roe\nEND:VCARD\n";
  const Case cases[] = {
      {"at the start", bom + ann, {{"Ann Lee"}}},
      {"two files joined", bom + ann + bom + ann, {{"Ann Lee"}, {"Ann Lee"}}},
      {"joined after LF line ends", bob + bom + ann, {{"Bob Roe"}, {"Ann Lee"}}},
      {"before a line inside the card",
       "BEGIN:VCARD\r\n" + bom + "FN:Ann Lee\r\nEND:VCARD\r\n",
       {{"Ann Lee"}}},
      {"inside a line it is a character",
       "BEGIN:VCARD\r\nFN:Ann" + bom + "Lee\r\nEND:VCARD\r\n",
       {{"Ann?Lee"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (size_t size : {1, 2, 4096}) {
      // Pieces of 1 and 2 bytes part the three-byte mark itself, so the reader has to know it
      // again across pieces.
      ReadResult result = ReadAll(VCardReader(Pieces(c.file, size)));
      EXPECT_EQ(result.error, 0) << "pieces of " << size;
      EXPECT_EQ(result.names, c.names) << "pieces of " << size;
    }
  }
}

// No line of a name holds a byte below 32 or 127, however a card spells
// it; the ones dropped are counted, and so are the lines cut to their
// width.
TEST(VCardReaderTest, ControlCharactersAreDroppedAndCutLinesCounted) {
  using namespace std::string_literals;
  struct Case {
    const char* what;
    std::string lines;  // between BEGIN:VCARD and END:VCARD
    Lines name;
    // Each control byte that was dropped counts one, so a byte 127 and a bell in one note make 2.
    // A line break turned into ", " is not a loss and counts 0.
    int replaced;
    // Counts lines, not characters: the note of 38 characters loses 13 of them to fit 25 and still
    // counts 1.
    int cut;
    // Five characters, in capitals and filled up with blanks, made from the name as read. A NUL
    // left in the name would show here as a different key.
    std::string alpha_key;
  };
  // The suffix s is needed on the literals with a NUL inside, since a plain literal would be taken
  // as text ending at the NUL. The note with 127 and a bell is written in three literals because
  // "b" and "c" are hex digits and would be drawn into the escape before them.
  const Case cases[] = {
      {"a NUL in FN", "FN:A\0nn Lee\r\n"s, {"Ann Lee"}, 1, 0, "LEE  "},
      {"a NUL in the family name of N", "N:L\0ee;Ann;;;\r\n"s, {"Ann Lee"}, 1, 0, "LEE  "},
      {"quoted-printable =00 and =09",
       "FN;ENCODING=QUOTED-PRINTABLE:A=00nn =09Lee\r\n",
       {"Ann Lee"},
       2,
       0,
       "LEE  "},
      {"127 and a bell in a note",
       "FN:X\r\nNOTE:a\x7F"
       "b\x07"
       "c\r\n",
       {"X", "", "", "", "", "", "abc"},
       2,
       0,
       "X    "},
      {"a tab in a street", "FN:X\r\nADR:;;12\tMain St;;;;\r\n", {"X", "12Main St"}, 1, 0, "X    "},
      {"a line break in a value stays \", \"",
       "FN:X\r\nNOTE:a\\nb\r\n",
       {"X", "", "", "", "", "", "a, b"},
       0,
       0,
       "X    "},
      {"a quoted-printable line break too",
       "FN:X\r\nNOTE;QUOTED-PRINTABLE:a=0D=0Ab\r\n",
       {"X", "", "", "", "", "", "a, b"},
       0,
       0,
       "X    "},
      {"an e-mail-like note cut to its 25",
       "FN:X\r\nNOTE:maggie@example.org\\,m.smith@example.org\r\n",
       {"X", "", "", "", "", "", "maggie@example.org,m.smit"},
       0,
       1,
       "X    "},
      {"a street cut to its 30",
       "FN:X\r\nADR:;;1600 Pennsylvania Ave NW\\, Room 5 East Wing;;;;\r\n",
       {"X", "1600 Pennsylvania Ave NW, Room"},
       0,
       1,
       "X    "},
      {"thirty characters fit", "FN:" + std::string(30, 'a') + "\r\n", {std::string(30, 'a')}, 0, 0, "AAAAA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Reads without ReadAll, because Replaced and Cut have to be asked of the reader itself, after
    // its ReadCard.
    VCardReader reader("BEGIN:VCARD\r\n" + c.lines + "END:VCARD\r\n");
    NameRecord record;
    ASSERT_EQ(reader.ReadCard(&record), 0);
    EXPECT_EQ(Utf8Lines(record), c.name);
    EXPECT_EQ(reader.Replaced(), c.replaced);
    EXPECT_EQ(reader.Cut(), c.cut);
    EXPECT_EQ(MakeAlphaKey(record), c.alpha_key);
  }
}

TEST(VCardReaderTest, TheEndOfTheFile) {
  struct Case {
    const char* what;
    std::string file;
    // How many whole cards come before the end or the error. Cards read before a broken one are
    // kept.
    size_t names;
    int error;
  };
  const std::string card = "BEGIN:VCARD\r\nFN:A\r\nEND:VCARD\r\n";
  // Text outside a card is passed over, so a file with no card, or a stray END:VCARD after the
  // last one, ends without an error. In the last case the one END:VCARD closes the inner card, the
  // outer one stays open, and the file ends inside it.
  const Case cases[] = {
      {"an empty file", "", 0, 0},
      {"no card in it", "Name,Street\r\nAnn,1 Elm\r\n", 0, 0},
      {"two cards and lines after them", card + card + "\r\n\r\nEND:VCARD\r\n", 2, 0},
      {"the file ends inside the last card", card + "BEGIN:VCARD\r\nFN:B\r\n", 1, pc::err::kPastEnd},
      {"the file ends inside a card inside the card", card + "BEGIN:VCARD\r\nBEGIN:VCARD\r\nEND:VCARD\r\n", 1,
       pc::err::kPastEnd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReadResult result = ReadAll(c.file);
    EXPECT_EQ(result.names.size(), c.names);
    EXPECT_EQ(result.error, c.error);
  }
  // Calls ReadCard a second time without asking AtEnd first, the order ReadAll avoids: the result
  // is kPastEnd rather than a card of empty lines.
  VCardReader reader(card);
  NameRecord record;
  EXPECT_EQ(reader.ReadCard(&record), 0);
  EXPECT_EQ(reader.ReadCard(&record), pc::err::kPastEnd);
}

TEST(VCardReaderTest, AFailedReadEndsReadingWithItsError) {
  int pieces = 0;
  // The first piece holds one whole card and a part of another, and the second call fails. Because
  // just call 2 fails, a third would hand out the same cards again, which the count at the end of
  // the test rules out.
  VCardReader reader([&](std::string* piece) {
    if (++pieces == 2) return pc::err::kDiskMedia;
    *piece = "BEGIN:VCARD\r\nFN:A\r\nEND:VCARD\r\nBEGIN:VCARD\r\nFN:B";
    return 0;
  });
  NameRecord record;
  ASSERT_FALSE(reader.AtEnd());
  // The whole card that came before the failure is still given without an error; the failure
  // belongs to the card it cut short.
  EXPECT_EQ(reader.ReadCard(&record), 0);
  EXPECT_EQ(record.Line(1), "A");
  // Must be false although no further card can be read. Were it true, a loop like the one in
  // ReadAll would stop here as if the file had ended, and the error would be lost.
  EXPECT_FALSE(reader.AtEnd());
  EXPECT_EQ(reader.ReadCard(&record), pc::err::kDiskMedia);
  EXPECT_FALSE(reader.AtEnd());  // the failure is still to be told
  EXPECT_EQ(reader.ReadCard(&record), pc::err::kDiskMedia);
  EXPECT_EQ(pieces, 2);  // a failed source is not asked again
}

// Line ends, escapes, separators, control characters and characters beyond
// ASCII are looked for eight bytes at a time: each is found at every place
// in a value, before, inside and after a whole word, and in a line however
// the file's pieces part it.
TEST(VCardReaderTest, WhatAValueHoldsIsFoundWhereverItStands) {
  struct Case {
    const char* what;
    // The card's lines for the text before and after the byte looked for.
    std::string (*lines)(const std::string& before, const std::string& after);
    // Works out the expected lines from the same two texts. Both members are plain function
    // pointers, so the lambdas in the table can't capture anything.
    Lines (*name)(const std::string& before, const std::string& after);
    int replaced;
  };
  const Case cases[] = {
      {"an escaped comma", [](const std::string& a, const std::string& b) { return "FN:" + a + "\\," + b + "\r\n"; },
       [](const std::string& a, const std::string& b) { return Lines{a + "," + b}; }, 0},
      {"an escaped line break",
       [](const std::string& a, const std::string& b) { return "FN:" + a + "\\n" + b + "\r\n"; },
       [](const std::string& a, const std::string& b) {
         // The ", " that stands for a line break is put in between two texts only. With "aa"
         // before it and nothing after, the name is just "aa".
         return Lines{a.empty() ? b : b.empty() ? a : a + ", " + b};
       },
       0},
      {"a control character", [](const std::string& a, const std::string& b) { return "FN:" + a + "\x01" + b + "\r\n"; },
       [](const std::string& a, const std::string& b) { return Lines{a + b}; }, 1},
      {"127", [](const std::string& a, const std::string& b) { return "FN:" + a + "\x7F" + b + "\r\n"; },
       [](const std::string& a, const std::string& b) { return Lines{a + b}; }, 1},
      {"a character beyond ASCII",
       [](const std::string& a, const std::string& b) { return "FN:" + a + "\xC3\xA9" + b + "\r\n"; },
       [](const std::string& a, const std::string& b) { return Lines{a + "\xC3\xA9" + b}; }, 0},
      {"a line folded", [](const std::string& a, const std::string& b) { return "FN:" + a + "\r\n " + b + "\r\n"; },
       [](const std::string& a, const std::string& b) { return Lines{a + b}; }, 0},
      {"the parts of a street",
       [](const std::string& a, const std::string& b) { return "FN:X\r\nADR:;;" + a + "," + b + ";;;;\r\n"; },
       [](const std::string& a, const std::string& b) {
         // An empty street line is dropped, so the text after the comma moves up to ADD1 when
         // nothing stands before it. With both texts empty this gives {"X", ""}, whose empty end
         // is taken off in the loop below.
         return a.empty() ? Lines{"X", b} : b.empty() ? Lines{"X", a} : Lines{"X", a, b};
       },
       0},
      {"a street's escaped comma",
       [](const std::string& a, const std::string& b) { return "FN:X\r\nADR:;;" + a + "\\," + b + ";;;;\r\n"; },
       [](const std::string& a, const std::string& b) { return Lines{"X", a + "," + b}; }, 0},
      {"the parts of N", [](const std::string& a, const std::string& b) { return "N:" + a + ";" + b + "\r\n"; },
       [](const std::string& a, const std::string& b) {
         // The first part is the family name and the second the given name, so "aa;b" prints as "b
         // aa". With either one empty no blank is put in. The family name comes last, so no sort
         // mark is added.
         return Lines{b.empty() || a.empty() ? a + b : b + " " + a};
       },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Up to 17 characters in front put the byte at each place in the first two words of eight and
    // at the start of the third. The longest text, 17 characters, ", " and 9 more, is 28, which
    // stays within the 30 of a name, so nothing is cut.
    for (size_t before = 0; before <= 17; ++before) {
      for (size_t after : {0, 1, 6, 7, 8, 9}) {
        const std::string a(before, 'a');
        const std::string b(after, 'b');
        const std::string file = "BEGIN:VCARD\r\n" + c.lines(a, b) + "END:VCARD\r\n";
        SCOPED_TRACE(file);
        // The empty lines at the end are taken off as Utf8Lines does it, so that the two lists can
        // be equal.
        Lines name = c.name(a, b);
        while (!name.empty() && name.back().empty()) name.pop_back();
        // Sizes 7, 8 and 9 let the borders of the pieces fall just before, on and just after those
        // of the eight-byte words, and drift against them along the file.
        for (size_t size : {1, 7, 8, 9, 4096}) {
          VCardReader reader(Pieces(file, size));
          NameRecord record;
          ASSERT_EQ(reader.ReadCard(&record), 0);
          EXPECT_EQ(Utf8Lines(record), name) << "pieces of " << size;
          EXPECT_EQ(reader.Replaced(), c.replaced);
        }
      }
    }
  }
}

// Files put together at random from the lines and the pieces cards are made
// of, bytes of every value among them: reading always ends, every line is
// within its width, and the names are the same however the file's pieces
// come.
TEST(VCardReaderTest, AnyFileReadsWithoutHarm) {
  const std::string names[] = {"FN",        "N",  "ADR",   "TEL", "NOTE", "CATEGORIES", "X-ORVANEL-DEAR",
                               "item1.ADR", "fn", "PHOTO", ""};
  const std::string pieces[] = {";ENCODING=QUOTED-PRINTABLE",
                                ";CHARSET=ISO-8859-1",
                                ":",
                                ";",
                                ",",
                                "\\",
                                "\\n",
                                "=",
                                "=C3",
                                "=A9",
                                "\"",
                                " ",
                                "\t",
                                "\xC3\xA9",
                                "\xF0\x9F\x98\x80",
                                "\xC3",
                                "\xFF",
                                "x",
                                "Ann Lee",
                                "*"};
  const std::string line_ends[] = {"\r\n", "\n", "\r", "\r\n ", "\n\t", "=\r\n"};
  // The fixed seed gives the same files on every run and platform, because the numbers of mt19937
  // are laid down by the standard and % adds nothing of a library's own. Adding or taking out a
  // call of random() changes all files that come after it.
  std::mt19937 random(4711);
  int cards = 0;
  for (int file_no = 0; file_no < 400; ++file_no) {
    std::string file;
    const int lines = static_cast<int>(random() % 30);
    for (int i = 0; i < lines; ++i) {
      // Of ten lines about two begin a card, two end one and six are property lines, so there are
      // whole cards, cards inside cards and cards left open.
      const auto kind = random() % 10;
      if (kind < 2) {
        file += "BEGIN:VCARD";
      } else if (kind < 4) {
        file += "END:VCARD";
      } else {
        file += names[random() % std::size(names)];
        for (int n = static_cast<int>(random() % 8); n > 0; --n) {
          // About one in six parts is a byte of any value, NUL, CR and LF among them, so a
          // property line may also break in the middle.
          if (random() % 6 == 0) {
            file.push_back(static_cast<char>(random() % 256));
          } else {
            file += pieces[random() % std::size(pieces)];
          }
        }
      }
      // Two of these ends are followed by a blank or a tab, which folds the next line into this
      // one, BEGIN:VCARD and END:VCARD included. The one with "=" is a soft break in a
      // quoted-printable value.
      file += line_ends[random() % std::size(line_ends)];
    }
    SCOPED_TRACE(file);
    const ReadResult whole = ReadAll(file);
    // The source can't fail here, so the file either reads to its end or ends inside a card. No
    // other number may come out.
    EXPECT_TRUE(whole.error == 0 || whole.error == pc::err::kPastEnd) << whole.error;
    // BEGIN:VCARD is written at most once for each line put together, so more names than lines
    // would mean cards made out of nothing.
    EXPECT_LE(whole.names.size(), static_cast<size_t>(lines));
    for (const Lines& name : whole.names) {
      // Widths count bytes in code page 437, one for a character. The UTF-8 text is converted back
      // before it is measured, or an accented letter would count as two.
      for (size_t n = 0; n < name.size(); ++n)
        EXPECT_LE(pc::Utf8ToCp437(name[n]).bytes.size(), static_cast<size_t>(NameRecord::kWidths[n]));
    }
    cards += static_cast<int>(whole.names.size());
    EXPECT_EQ(ReadAll(VCardReader(Pieces(file, 1 + random() % 9))).names, whole.names);
  }
  // Without this the loop could pass with next to no cards read, and the checks on the names would
  // prove nothing.
  EXPECT_GT(cards, 50);  // many files hold whole cards
}

TEST(VCardWriterTest, GoldenCards) {
  struct Case {
    const char* what;
    Lines name;
    // A whole card in the tables cases and marks, but a single ADR line without its line end in
    // streets.
    std::string card;
  };
  // These names are in code page 437 already and go into the record as they are, so the byte 0x94
  // is written as C3 B6. In the second case "1" is parted off as the code, while the semicolon and
  // the backslash in the locality are escaped.
  const Case cases[] = {
      {"every line; ADD3 parted into locality, region and code",
       {"Ann *Van Dyke", "1 Elm St", "Apt 4", "Springfield, IL 62704", "Dear Ann", "555-0101", "likes tea",
        "back door", "VIP"},
       "BEGIN:VCARD\r\n"
       "VERSION:3.0\r\n"
       "FN:Ann Van Dyke\r\n"
       "N:Van Dyke;Ann;;;\r\n"
       "ADR:;;1 Elm St,Apt 4;Springfield;IL;62704;\r\n"
       "TEL:555-0101\r\n"
       "NOTE:likes tea\r\n"
       "CATEGORIES:VIP\r\n"
       "X-ORVANEL-DEAR:Dear Ann\r\n"
       "X-ORVANEL-MISC2:back door\r\n"
       "END:VCARD\r\n"},
      {"empty lines left out, FN and N kept; a sort word only; escapes; UTF-8",
       {"ACME SUPPLY*", "a,b", "", "K\x94ln; \\Dom 1"},
       "BEGIN:VCARD\r\n"
       "VERSION:3.0\r\n"
       "FN:ACME SUPPLY\r\n"
       "N:;ACME SUPPLY;;;\r\n"
       "ADR:;;a,b;K\xC3\xB6ln\\; \\\\Dom;;1;\r\n"
       "END:VCARD\r\n"},
      {"nothing at all", {}, "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:\r\nN:;;;;\r\nEND:VCARD\r\n"},
  };
  // The street is a list of its lines: ADD1, a further line for each comma
  // in it, and ADD2, whose commas stay in it; ADD2 alone is the extended
  // address.
  const Case streets[] = {
      {"a comma in ADD1 makes a second street line, blanks around it dropped",
       {"X", "88 Beacon St , Unit 3R"},
       "ADR:;;88 Beacon St,Unit 3R;;;;"},
      {"commas in ADD1 and in ADD2",
       {"X", "88 Beacon St,Unit 3R,, Rear", "c/o Ann, Bob"},
       "ADR:;;88 Beacon St,Unit 3R,Rear,c/o Ann\\, Bob;;;;"},
      {"ADD2 without ADD1", {"X", "", "Apt 4"}, "ADR:;Apt 4;;;;;"},
      {"ADD1 of commas only", {"X", " , ", "Apt 4"}, "ADR:;Apt 4;;;;;"},
      {"no comma: ADD1 as it is, leading blanks kept", {"X", "  1 Elm St"}, "ADR:;;  1 Elm St;;;;"},
  };
  for (const Case& c : streets) {
    SCOPED_TRACE(c.what);
    // The line ends on both sides make the search match the whole ADR line, not just a part of a
    // longer one.
    EXPECT_NE(EncodeVCard(RecordOf(c.name)).find("\r\n" + c.card + "\r\n"), std::string::npos)
        << EncodeVCard(RecordOf(c.name));
  }
  const Case marks[] = {
      {"a sort word inside the print: given names before it, a suffix after it",
       {"Michael O'Connor Jr.*O'Connor"},
       "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Michael O'Connor Jr.\r\nN:O'Connor;Michael;;;Jr.\r\nEND:VCARD\r\n"},
      {"a sort word in capitals, the print's word in any case",
       {"Ann Doe Ph.D*DOE"},
       "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Doe Ph.D\r\nN:DOE;Ann;;;Ph.D\r\nEND:VCARD\r\n"},
      {"a sort word the print does not hold",
       {"Acme Supply*Zeta"},
       "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Acme Supply\r\nN:Zeta;Acme Supply;;;\r\nEND:VCARD\r\n"},
  };
  for (const Case& c : marks) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(EncodeVCard(RecordOf(c.name)), c.card);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NameRecord record;
    // Sets the bytes without RecordOf, which would take the 0x94 for broken UTF-8.
    for (size_t n = 0; n < c.name.size(); ++n) record.Line(static_cast<int>(n) + 1) = c.name[n];
    EXPECT_EQ(EncodeVCard(record), c.card);
  }
}

TEST(VCardWriterTest, LongLinesAreFoldedAt75BytesBetweenCharacters) {
  // Box characters take three bytes each in UTF-8: a NAME and an ADD3 of 30
  // of them make lines of over 90 bytes.
  std::string light;
  std::string double_line;
  for (int i = 0; i < 30; ++i) {
    light += "\xE2\x94\x80";
    double_line += "\xE2\x95\x90";
  }
  // Thirty characters of three bytes are 90 bytes, so with "FN:" in front the line is 93 long and
  // has to be folded. ADD1 and ADD2 are empty to let the box characters of ADD3 be the only long
  // text in ADR.
  const std::string card = EncodeVCard(RecordOf({light, "", "", double_line}));
  std::string unfolded;
  size_t start = 0;
  int folds = 0;
  // Steps from one CR LF to the next. The body moves start past the line end before the next
  // search runs, so a search can't find the same one again.
  for (size_t end = card.find("\r\n"); end != std::string::npos; end = card.find("\r\n", start)) {
    const std::string line = card.substr(start, end - start);
    ASSERT_FALSE(line.empty());
    EXPECT_LE(line.size(), 75u) << line;
    // A blank in front marks the rest of a folded line. The first character of the text is then at
    // index 1, and a byte of the form 10xxxxxx there would mean a UTF-8 character was cut in two.
    const bool continued = line.starts_with(' ');
    // No line begins inside a character.
    EXPECT_NE(static_cast<unsigned char>(line[continued ? 1 : 0]) & 0xC0, 0x80) << line;
    if (continued) ++folds;
    // Undoes the folding: a continued line is added without its blank, any other after a "\n". The
    // searches below can then look for whole lines.
    unfolded += continued ? line.substr(1) : (unfolded.empty() ? "" : "\n") + line;
    start = end + 2;
  }
  // Holds only if the card ends in a CR LF, with no text left after the last one.
  EXPECT_EQ(start, card.size());
  EXPECT_GE(folds, 3);  // FN, N, ADR
  EXPECT_NE(unfolded.find("\nFN:" + light + "\n"), std::string::npos) << unfolded;
  EXPECT_NE(unfolded.find("\nADR:;;;" + double_line + ";;;\n"), std::string::npos) << unfolded;
  EXPECT_EQ(ReadAll(card).names, (std::vector<Lines>{{light, "", "", double_line}}));
}

// Every line full to its width, of characters that take three bytes in
// UTF-8 and of characters written escaped: a card several times as long as
// a usual one, every line folded, read back whole.
TEST(VCardWriterTest, ANameFullToEveryWidthReadsBackWhole) {
  Lines full;
  for (int n = 1; n <= NameRecord::kVisibleLines; ++n) {
    std::string line;
    // Two box characters, then a semicolon. A line of 30 has 20 box characters of three bytes and
    // 10 semicolons written as two, which is 80 bytes before the property name. Commas would not
    // do: in ADD1 a comma ends a street line and doesn't come back.
    for (int i = 0; i < NameRecord::kWidths[static_cast<size_t>(n - 1)]; ++i) line += i % 3 == 2 ? ";" : "═";
    full.push_back(line);
  }
  const std::string card = EncodeVCard(RecordOf(full));
  EXPECT_GT(card.size(), 800u);
  for (size_t start = 0, end = card.find("\r\n"); end != std::string::npos; end = card.find("\r\n", start)) {
    EXPECT_LE(end - start, 75u) << card.substr(start, end - start);
    start = end + 2;
  }
  ReadResult result = ReadAll(card);
  ASSERT_EQ(result.names.size(), 1u);
  EXPECT_EQ(result.names[0], full);
  EXPECT_EQ(result.unkept[0], 0);
}

// A name written and read back: every line as it was, and the same keys.
TEST(VCardRoundTripTest, WrittenNamesReadBackLineForLine) {
  // ADD1 has no comma in any of these, and no name ends in an empty line, since neither would
  // compare equal after the way through a card. Commas in ADD2 are written escaped and do come
  // back.
  const std::vector<Lines> names = {
      {"Ann *Van Dyke", "1 Elm St", "Apt 4", "Springfield, IL 62704", "Dear Ann", "555-0101", "likes tea",
       "back door", "VIP"},
      {"JOHN *DOE SR", "12 MAIN ST", "APT 4, REAR", "SPRINGFIELD IL 62704"},
      {"Bo Park", "", "Unit 3R, Floor 2", "Boston, MA 02108"},
      {"Di Fox", "", "", "", "", "TEL:555-0101"},
      {"Ann Doe Ph.D*DOE", "", "", "London SW1A 1AA"},
      {"Jane Doe*DOE", "", "", "Paris, 75001"},
      {"Mary Ann *Lee Jones", "", "", "Ottawa, ON K1A 0B1"},
      {"*Lee Jones", "", "", "10115 Berlin"},
      {"Zoë Ångström", "Straße 1; Hof \\ 2", "", "Köln", "Liebe Zoë", "+49 221 1234", "a,b;c", "x", "ÄÖÜ"},
      {"Cher", "", "", "62704"},
      {"JOHN  *DOE SR", "  indented", "", "Dover,  DE 19901"},
      {"", "", "", "", "only DEAR"},
      {"Line ─ ╔═╗ £ ¥ ½ α ß µ"},
  };
  for (const Lines& name : names) {
    SCOPED_TRACE(name.empty() ? "" : name[0]);
    const NameRecord record = RecordOf(name);
    ReadResult result = ReadAll(EncodeVCard(record));
    ASSERT_EQ(result.names.size(), 1u);
    EXPECT_EQ(result.names[0], name);
    EXPECT_EQ(result.unkept[0], 0);
    // The first key is made from the lines as read, turned into a record again, so it rests on the
    // text alone and on nothing the reader may have left elsewhere.
    EXPECT_EQ(MakeAlphaKey(RecordOf(result.names[0])), MakeAlphaKey(record));
  }
}

// A comma in ADD1 is written as the end of a street line: read back, what
// follows it is on ADD2, before ADD2's own line.
TEST(VCardRoundTripTest, CommasInTheFirstStreetLineComeBackAsLines) {
  struct Case {
    Lines written;
    Lines read;
  };
  // The parts of ADD1 and then ADD2 make one list. The first goes to ADD1 and the rest are joined
  // with ", " on ADD2. An empty part is dropped, so ",Unit 3R" starts with "Unit 3R". In the last
  // case "b, " takes 3 of the 30 characters and leaves room for 27 of the 30 letters.
  const Case cases[] = {
      {{"JOHN *DOE SR", "12 MAIN ST, APT 4", "", "SPRINGFIELD IL 62704"},
       {"JOHN *DOE SR", "12 MAIN ST", "APT 4", "SPRINGFIELD IL 62704"}},
      {{"X", "Acme, Inc.", "88 Beacon St, Unit 3R"}, {"X", "Acme", "Inc., 88 Beacon St, Unit 3R"}},
      {{"X", ",Unit 3R", "Rear"}, {"X", "Unit 3R", "Rear"}},
      {{"X", "a, b", std::string(30, 'c')}, {"X", "a", "b, " + std::string(27, 'c')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written[1]);
    ReadResult result = ReadAll(EncodeVCard(RecordOf(c.written)));
    ASSERT_EQ(result.names.size(), 1u);
    EXPECT_EQ(result.names[0], c.read);
  }
  // A phone's street list, read in and written out, is the same list.
  ReadResult phone = ReadAll(
      "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Bo Park\r\n"
      "ADR;TYPE=home:;;88 Beacon St,Unit 3R;Boston;MA;02108;\r\nEND:VCARD\r\n");
  ASSERT_EQ(phone.names.size(), 1u);
  // The comma between the street lines is written without a blank, as it came. TYPE=home is not
  // written, since no line of the name holds it.
  EXPECT_NE(EncodeVCard(RecordOf(phone.names[0])).find("\r\nADR:;;88 Beacon St,Unit 3R;Boston;MA;02108;\r\n"),
            std::string::npos);
}

// What vCard cannot carry: printed and sorted as before, the mark moved.
TEST(VCardRoundTripTest, SortMarksThatComeBackMoved) {
  struct Case {
    std::string written;
    std::string read;
  };
  // A mark at the very end names no sort word. EncodeVCard then leaves the family name in N empty,
  // and the reader has nothing to make a mark from.
  const Case cases[] = {
      {"ACME SUPPLY*", "ACME SUPPLY"},
      {"Jane *Doe", "Jane*Doe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    ReadResult result = ReadAll(EncodeVCard(RecordOf({c.written})));
    ASSERT_EQ(result.names.size(), 1u);
    EXPECT_EQ(result.names[0], Lines{c.read});
  }
}

TEST(VCardLocalityTest, PartedOnlyWhereJoiningGivesItBack) {
  struct Case {
    std::string line;
    Locality parts;
  };
  // A line is parted only as far as joining restores it. "Paris, 75001" stays whole, because a
  // town and a code are joined by a blank and the comma would be lost. "Springfield , IL 62704"
  // stays whole too, as blanks at the end of a part are dropped in joining. In "Dover,  DE 19901"
  // the second blank is kept as part of the region.
  const Case cases[] = {
      {"Springfield, IL 62704", {"Springfield", "IL", "62704"}},
      {"Springfield IL 62704", {"Springfield IL", "", "62704"}},
      {"Reno, NV 89501-1234", {"Reno", "NV", "89501-1234"}},
      {"London SW1A 1AA", {"London", "", "SW1A 1AA"}},
      {"Ottawa, ON K1A 0B1", {"Ottawa", "ON", "K1A 0B1"}},
      {"Springfield, Illinois", {"Springfield", "Illinois", ""}},
      {"Springfield, IL 62704 USA", {"Springfield", "IL 62704 USA", ""}},
      {"10115 Berlin", {"10115 Berlin", "", ""}},
      {"Springfield", {"Springfield", "", ""}},
      {"Salem  OR 97301", {"Salem  OR", "", "97301"}},
      {"Dover,  DE 19901", {"Dover", " DE", "19901"}},
      {"Paris, 75001", {"Paris, 75001", "", ""}},
      {"Paris, France", {"Paris", "France", ""}},
      {"Springfield , IL 62704", {"Springfield , IL 62704", "", ""}},
      {"", {"", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(SplitLocality(c.line), c.parts);
    EXPECT_EQ(JoinLocality(SplitLocality(c.line)), c.line);
  }
  // These parts can come from other programs' cards and need not be what SplitLocality gives. With
  // no town there is no comma in front of the region, and blanks at the ends of parts are dropped.
  EXPECT_EQ(JoinLocality({"", "IL", "62704"}), "IL 62704");
  EXPECT_EQ(JoinLocality({"Springfield  ", "IL ", ""}), "Springfield, IL");
}

}  // namespace
}  // namespace orvanel
