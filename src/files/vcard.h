#pragma once

// vCard: names exchanged with the address books of phones and mail
// programs.
//
// Reading (cards of vCard 2.1, 3.0 and 4.0). A file holds any number of
// cards, each from a line BEGIN:VCARD to its line END:VCARD (a card inside
// a card is passed over); lines outside cards are passed over too, and a
// UTF-8 byte-order mark at the start of a line is skipped (files of cards
// joined one after the other keep each one's). A line ends with CR LF, LF
// or CR. A line that begins with a blank or a tab continues the line before
// it (that one character dropped), and so does the line after a
// quoted-printable value that ends in "=". A content line is
// [group.]NAME[;PARAMETER...]:VALUE, its name and parameters in any case;
// a ':' or ';' inside a double-quoted parameter value belongs to the value.
// A value is quoted-printable when a parameter says so (ENCODING=
// QUOTED-PRINTABLE, or QUOTED-PRINTABLE alone). Its bytes are UTF-8, unless
// a CHARSET other than UTF-8 is named or they are not well-formed UTF-8:
// then each byte is the ISO 8859-1 character. In the text \\ \, \; \: and
// \n or \N stand for \ , ; : and a line break.
//
// The lines of the name a card gives, each converted to code page 437 and
// cut to its width (pc/utf8.h), the line breaks inside one written ", ",
// every other control character (below 32, and 127) dropped, trailing
// blanks removed:
//   NAME    FN; where FN is missing or empty, the parts of N (prefix, given
//           name, additional names, family name, suffix) in that order;
//   ADD1    of the ADR used (below), the first line of its street (the
//           post office box where there is no street); where the ADR is
//           a business one (TYPE=WORK) and the card has an ORG, the ORG
//           (its parts joined by ", ") and the street after it on ADD2;
//   ADD2    the street's other lines, the extended address and a post
//           office box beside a street, joined by ", ", each without
//           blanks in front; the lines of a street are its values (the
//           list vCard 4.0 writes, "88 Beacon St,Unit 3R") and the line
//           breaks inside each;
//   ADD3    locality, region and postal code of that ADR on one line:
//           "Springfield, IL 62704", "London SW1A 1AA" (JoinLocality);
//   DEAR    X-ORVANEL-DEAR;
//   PHONE   the preferred TEL, without a "tel:" in front;
//   MISC 1  NOTE;
//   MISC 2  X-ORVANEL-MISC2;
//   CODE    the first four characters of the first value of CATEGORIES.
// Of the properties a card may hold several of (ADR, TEL, EMAIL, ORG,
// TITLE), the preferred one comes first: the lowest PREF=n (vCard 4.0),
// TYPE=pref (3.0) or a parameter PREF (2.1) as PREF=1, then those without,
// in the card's order. The ADR used is the first preferred one that holds
// more than a country; among ADRs of the same preference one of TYPE=HOME
// before one of no kind, and a business one only where the card has no
// other. A MISC line the card leaves empty takes, in this order, the first
// EMAIL (without a "mailto:"), the ORG not on ADD1, the first TITLE and the
// TEL after PHONE's, then the next of each. What no line holds is counted
// by kind (PartsNotKept): another ADR (ADDRESS), the country of the ADR
// used or of one that holds only a country (COUNTRY), each TEL, EMAIL,
// ORG and TITLE left over, each NOTE after the first, each value of
// CATEGORIES after the first (GROUP). Empty values are not counted, nor is
// anything else a card holds (PHOTO, URL, BDAY and the like), as it is no
// line of a name.
// Sorting: a name sorts by its last word unless it holds a '*' (see
// namefile/keys.h). Where N gives a family name that is not the last word
// of NAME, NAME gets the mark that sorts it by that family name, if the
// mark fits in its 30 characters: a '*' before the family name where NAME
// ends in it and it is more than one word ("Mary Ann *Lee Jones"), else
// the family name after a '*' at the end ("Ann Doe Ph.D*DOE"), which
// prints as the name without it.
//
// Writing (vCard 3.0, UTF-8, CR LF). A content line longer than 75 bytes is
// folded: it goes on in the next line, after a blank, and no character is
// parted. One card a name:
//   BEGIN:VCARD
//   VERSION:3.0
//   FN:<NAME without its sort mark, as printed>
//   N:<family>;<given>;;;<suffix>
//   ADR:;;<street>;<locality>;<region>;<postal code>;
//   TEL:<PHONE>
//   NOTE:<MISC 1>
//   CATEGORIES:<CODE>
//   X-ORVANEL-DEAR:<DEAR>
//   X-ORVANEL-MISC2:<MISC 2>
//   END:VCARD
// The family name is the part from the sort mark on when a blank follows
// the mark ("Lee Jones"), the sort word after a mark with no blank after
// it ("DOE"), or else the last word; the given name is what stands before
// it. Where a sort word stands as a word inside the print, the given names
// are the words before it and the words after it the suffix ("Michael
// O'Connor Jr.*O'Connor" is N:O'Connor;Michael;;;Jr.). The street is the
// list of its lines, parted by commas: ADD1, a further line after each
// comma in ADD1 (blanks around the comma dropped, empty parts left out),
// then ADD2 whole, its commas escaped ("88 Beacon St, Unit 3R" and "Rear"
// give 88 Beacon St,Unit 3R,Rear); a name without ADD1 has ADD2 in the
// extended address instead (ADR:;<ADD2>;;...). ADD3 is parted into
// locality, region and postal code only where joining the parts gives it
// back as it was (SplitLocality); else it is the locality, whole. Lines
// are written with trailing blanks removed, and a line that is empty is
// left out (but never FN or N, which vCard 3.0 demands). In the text
// \ , ; and a line break are written \\ \, \; \n.
//
// So a card written and read back gives every line as it was, trailing
// blanks removed, with three exceptions: a line holding a line break (which
// only a damaged name file has) comes back with ", " in its place (on ADD1
// the break acts as a comma); an ADD1 holding a comma comes back as its
// part before the first comma and ADD2 as the further parts, then ADD2,
// joined by ", " and cut to its width ("12 Main St, Apt 4" comes back as
// "12 Main St" and "Apt 4"), and an ADD2 with blanks in front without
// them; and
// a NAME whose sort mark sorts by nothing ("ACME SUPPLY*") or stands before
// its last word ("Jane *Doe") comes back printed and sorted as it was, the
// mark at the end ("ACME SUPPLY", "Jane*Doe").

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/name_record.h"
#include "files/byte_source.h"

namespace orvanel {

// Reads cards from a file, one name a card. The bytes come from a source
// piece by piece, so a file of any length (photographs included) is read in
// a window of a few pieces; where the pieces end makes no difference.
class VCardReader {
 public:
  using ByteSource = orvanel::ByteSource;

  // The whole content of a file.
  explicit VCardReader(std::string bytes);
  explicit VCardReader(ByteSource source);
  VCardReader(VCardReader&&) noexcept;
  VCardReader& operator=(VCardReader&&) noexcept;
  ~VCardReader();

  // No card begins after the position. False while a failed read is still
  // to be told by ReadCard.
  bool AtEnd();
  // The next card: slots 1 to 10 of *record emptied (11 to 13 left as they
  // are), then lines 1 to 9 as the card gives them. 0; error 62 when the
  // file ends inside the card or holds no more cards; or the source's error
  // when a read failed (and from then on every call gives that error).
  int ReadCard(NameRecord* record);
  // The characters of the last card's lines that had no code page 437 form
  // and were placed as "?"; those cut off by a line's width are not counted.
  int Unkept() const { return unkept_; }
  // The control characters of the last card's values that were dropped
  // (a NUL, a tab, a quoted-printable =00; not the line breaks, which part
  // a value's lines).
  int Replaced() const { return replaced_; }
  // The lines of the last card that lost more than blanks to their width.
  int Cut() const { return lines_cut_; }
  // The characters of the last card's lines placed as the nearest the page
  // has.
  int Changed() const { return changed_; }

  // A kind of what a card holds that no line of its name does, and how
  // many of it the last card held.
  struct PartNotKept {
    std::string_view kind;  // one of the k...Part below
    int count = 0;

    friend bool operator==(const PartNotKept&, const PartNotKept&) = default;
  };
  static constexpr std::string_view kAddressPart = "ADDRESS";  // an ADR not used
  static constexpr std::string_view kCountryPart = "COUNTRY";  // of an ADR
  static constexpr std::string_view kPhonePart = "PHONE";      // a TEL
  static constexpr std::string_view kEmailPart = "E-MAIL";
  static constexpr std::string_view kOrgPart = "ORG";
  static constexpr std::string_view kTitlePart = "TITLE";
  static constexpr std::string_view kNotePart = "NOTE";    // a NOTE after the first
  static constexpr std::string_view kGroupPart = "GROUP";  // a value of CATEGORIES
  // Of the last card, each kind that it held and no line holds, in the
  // order first counted; empty values are not counted.
  const std::vector<PartNotKept>& PartsNotKept() const { return not_kept_; }

 private:
  // What a card says and the lines made of it. Its buffers are kept from
  // card to card, so that once they have grown reading a card allocates
  // nothing.
  struct Card;

  // The values of the card's lines up to its END:VCARD; 0, or the error
  // that ends reading.
  int ReadValues();
  // Line n of *record from the card's text for it (UTF-8).
  void PlaceLine(int n, std::string& text, NameRecord* record);
  int Peek(size_t ahead = 0) { return bytes_.Peek(ahead); }
  void SkipByteOrderMark();
  // Adds the next line of the file (without its line end) to *line,
  // keeping the line within kLineRoom bytes; false at the end of the file.
  bool AddPhysicalLine(std::string* line);
  // The next content line, its continuations joined; false at the end.
  // *line stays good until the bytes are read on.
  bool NextLine(std::string_view* line);

  ByteWindow bytes_;
  std::string line_;  // a content line read in parts
  std::unique_ptr<Card> card_;
  // A BEGIN:VCARD line has been read and its card not yet.
  bool in_card_ = false;
  // The line being read was longer than kLineRoom and lost its end.
  bool cut_ = false;
  int unkept_ = 0;
  int replaced_ = 0;
  int lines_cut_ = 0;
  int changed_ = 0;
  std::vector<PartNotKept> not_kept_;
};

// The bytes of one name's card, CR LF line ends included.
std::string EncodeVCard(const NameRecord& record);

// The three parts of the ADD3 line a card carries, as vCard names them.
struct Locality {
  std::string locality;
  std::string region;
  std::string postal_code;

  friend bool operator==(const Locality&, const Locality&) = default;
};

// The line of the parts, each without its trailing blanks: the locality,
// then ", " and the region, then a blank and the postal code, where each of
// them is there.
std::string JoinLocality(const Locality& parts);

// ADD3 parted for a card: the postal code is the last word when it holds a
// digit (with the word before it when they look like "SW1A 1AA"), the
// region what follows the last ", " before it. Only a parting that
// JoinLocality gives back exactly is made; any other line is all locality.
Locality SplitLocality(std::string_view line);

}  // namespace orvanel
