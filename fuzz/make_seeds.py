#!/usr/bin/env python3
"""Writes the hand-made seed inputs of the fuzz targets into fuzz/corpus/.

Each target's input layout is the one its LLVMFuzzerTestOneInput takes apart
(see the target's source). The name files are built from the file layout
alone. Inputs the fuzzer found are kept beside these seeds: found-* failed a
target before the fault behind them was mended, the ones named by their
SHA-1 each reached code no other input did (libFuzzer's -merge=1). Running
this again rewrites only the seeds (files named seed-*).
"""
import os
import struct

CORPUS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def write(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "seed-" + name), "wb") as out:
        out.write(data)


# --- the comma-separated items: count, digits, then the file -----------------
def items(digits, text):
    return bytes([len(digits)] + [int(d) for d in digits]) + text


write("ascii_name_file", "quoted", items("1204", b'"JOHN *DOE SR","12 MAIN ST","","SPRINGFIELD"\r\n'))
write("ascii_name_file", "unquoted", items("123", b"  Ann Doe ,1 Elm St,Town\nBob Roe,2 Oak,City\r\n"))
write("ascii_name_file", "doubled-quotes", items("12", b'"Say ""hi""","a,b"\r\n"open quote'))
write("ascii_name_file", "line-ends", items("19", b"a\rb\n\rc\r\nd\n"))
write("ascii_name_file", "bom-and-ctrl-z", items("1", b"\xef\xbb\xbfFirst\r\nSecond\x1aHidden\r\n"))
write("ascii_name_file", "nul-and-long", items("9", b"\x00AB\x00CDEFGHIJ" + b"x" * 300 + b"\r\n"))
write("ascii_name_file", "after-quote", items("111", b'"a" x,"b"  ,"c"\r\n'))


# --- the letter: digits, margin, form feed, date, nine lines, the letter ------
def letter(digits, margin, form_feed, year, month, day, lines, text):
    head = bytes([len(digits)] + [int(d) for d in digits] + [margin, form_feed, year, month, day])
    body = b"".join(line + b"\n" for line in (lines + [b""] * 9)[:9])
    return head + body + text


person = [b"Ann *Doe", b"1 Elm St", b"", b"Town ST 12345", b"Ann"]
write("letter", "plain", letter("125", 0, 1, 45, 5, 17, person, b"DATE\r\n\r\nBLANK\r\nBLANK\r\n\r\nDear BLANK,\r\n"))
write("letter", "lf-only", letter("1", 3, 0, 45, 12, 31, person, b"Dear BLANK,\nyour card.\n\x1a"))
write("letter", "blank-in-name", letter("11", 0, 0, 45, 1, 1, [b"BLANK BLANKET"], b"BLANKBLANK DATE"))
write("letter", "no-month", letter("0", 60, 1, 0, 13, 0, person, b"DADATETE BLANK\r"))
write("letter", "too-long", letter("1", 0, 0, 45, 2, 2, person, b"BLANK" + b"x" * 20000))

# --- the catalogue: a screen number, then the script's lines ------------------
write("catalogue", "two-screens", b"\x05#5,@20.08,\"HELLO, ~WORLD~\",plain text\n#6,@1.1,a\n#99")
write("catalogue", "open-quote", b"\x01#1,@3.04,\"never closed\n  ,  ,\t\n#2")
write("catalogue", "no-screen", b"\x63@1.1,text before a header\n#98,@2.02,x")
write("catalogue", "bad-position", b"\x02#2,@,@x.y,@99.99,@-1.5,text\n#99")


# --- the settings file: its bytes ----------------------------------------------
zone = lambda value: (" %d " % value if value >= 0 else "%d " % value).ljust(14)
write("configuration", "as-written", (zone(0) + zone(7) + zone(0) + zone(0) + "B:\r\n").encode())
write("configuration", "commas", b"1,14,1,0,C:")
write("configuration", "quoted-drive", b'0 15 7 1 "h:" trailing')
write("configuration", "out-of-range", b"-32768 99 -1 5 Z:\r\n\x1aafter the end")
write("configuration", "overflow", b"32768 7 0 0 A:")
write("configuration", "too-few", b"1 2 3")
write("configuration", "not-numbers", b"on grey black direct A:")


# --- vCard: the size of the pieces it is read in, then the file -------------------
write("vcard", "two-cards", b"\x07" + (
    "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Doe\r\nN:Doe;Ann;;;\r\n"
    "ADR:;Apt 4;1 Elm St;Springfield;IL;62704;\r\nTEL:555-0101\r\nNOTE:likes tea\r\n"
    "CATEGORIES:VIP,friends\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\nVERSION:2.1\nN;CHARSET=ISO-8859-1:M\xfcller;J\xfcrgen\nEND:VCARD\n").encode("latin-1"))
write("vcard", "folded-qp", b"\x01" + (
    "\ufeffBEGIN:VCARD\r\nFN;ENCODING=QUOTED-PRINTABLE:Zo=C3=AB =\r\n=C3=85ngstr=C3=B6m\r\n"
    "NOTE:a long note that goes on\r\n  and on\r\nitem1.ADR;TYPE=\"home;work\":;;Stra\u00dfe 1\\, Hof;K\u00f6ln;;50667;\r\n"
    "END:VCARD\r\n").encode("utf-8"))
write("vcard", "nested-and-cut", b"\x3f" + b"BEGIN:VCARD\rBEGIN:VCARD\rFN:inner\rEND:VCARD\rFN:outer\r"
      b"N:;;;;\rBEGIN:VCARD\rFN:cut off")

# --- key scripts: the text ------------------------------------------------------------
write("key_script", "monthly-labels", "# the monthly labels\nR NAMES.KIV<Enter>\nM<Enter><Enter>N\nX \n".encode())
write("key_script", "every-key", "<enter><ESC><Tab><BS><Del><Ins><Home><End><Up><Down><Left><Right><PgUp><PgDn>"
      "<F1><F2><F3><F4><F5><F6><F7><F8><F9><F10><<\u263a\u00e9\u2588".encode())
write("key_script", "bad-name", b"Ann <Enter><Nope>")
write("key_script", "open-bracket", b"<Enter")
write("key_script", "not-utf8", b"A\xff\xfeB\xc3")


# --- the key parser: choices (bit 0 typed ahead, bits 1-2 the listed sequences),
# --- the piece sizes, then the characters ----------------------------------------
def keys(characters, typed_ahead=False, listed=0, pieces=(16,)):
    return bytes([int(typed_ahead) | listed << 1, len(pieces) - 1] + [p - 1 for p in pieces]) + characters


E = b"\x1b"
terminals = {
    "vt100": b"".join(E + s for s in [b"[A", b"[B", b"[C", b"[D", b"OA", b"OB", b"OP", b"OQ", b"OR", b"OS",
                                       b"OM", b"Op", b"Oy", b"Om", b"Ol"]),
    "vt220": b"".join(E + b"[%d~" % n for n in [1, 2, 3, 4, 5, 6, 17, 18, 19, 20, 21, 23, 24]),
    "xterm": b"".join(E + s for s in [b"[H", b"[F", b"OH", b"OF", b"[Z", b"[E", b"[15~", b"[1;5A", b"[1;3H",
                                       b"[3;5~", b"[1;2P", b"[24;3~", b"O2P", b"[1;9A"]),
    "linux": b"".join(E + s for s in [b"[[A", b"[[B", b"[[C", b"[[D", b"[[E", b"[G", b"[17~", b"\t"]),
    "rxvt": b"".join(E + s for s in [b"[7~", b"[8~", b"[11~", b"Oa", b"Od", b"[a", b"[7^", b"[2$", b"[8@",
                                      b"[23$", b"\x1b[A", b"\x1bOD"]),
    "vt52": b"".join(E + s for s in [b"A", b"B", b"C", b"D", b"P", b"[2J"]),
}
for terminal, sent in terminals.items():
    write("key_parser", terminal, keys(sent, listed={"linux": 1, "vt52": 2}.get(terminal, 0)))
    write("key_parser", terminal + "-typed-ahead", keys(sent, typed_ahead=True, listed={"linux": 1, "vt52": 2}.get(terminal, 0), pieces=(1, 3, 7)))
write("key_parser", "alt-and-esc", keys(E + b"q" + E + b"X" + E + b"1" + E + b"!" + E + b"\r" + E + E + E + b"\x7f" + E))
write("key_parser", "alt-typed-ahead", keys(E + b"q" + E + b"[" + E + b"O" + E + b"[\r" + E, typed_ahead=True))
write("key_parser", "unknown-sequences", keys(E + b"[200~ab" + E + b"[201~" + E + b"[?1;2c" + E + b"[1 q" + E +
                                              b"Oz" + E + b"[[Z" + E + b"[12\r" + E + b"[1;5", pieces=(2, 1)))
write("key_parser", "too-long", keys(E + b"[" + b"1;" * 40 + b"A" + E + b"O" + b"9" * 40 + b"P"))
write("key_parser", "characters", keys(b"ab\x7f\n\r\x03\t\x9b\x85\xa0\xe1\xc4" + E + b"\x9c" + E + b"\xe1",
                                       pieces=(1,)))
write("key_parser", "listed-from-input", bytes([7, 0, 0, 3]) + b"[25~\n\t\nAB\n" + E + b"AB" + E + b"A" + E +
      b"[25~" + E + b"\t")


# --- the name file -------------------------------------------------------------
def field(text, width):
    return text[:width].ljust(width)


def name_record(name, add3, alpha, zip_key):
    return (field(name, 30) + field("", 60) + field(add3, 30) + field("", 100) + field("", 4) + "  " +
            field(alpha, 5) + field(zip_key, 6) + " " * 19).encode("cp437")


def record_of(p):
    return p + (p - 1) // 19 + 1


def stored_line(p, alpha, zip_key):
    return struct.pack("<h", p) + (field(alpha, 5) + field(zip_key, 6)).encode("cp437")


FILLER = b"00" + b"|" * 11
MARKED = b"*BAD*" + b" " * 242 + b"NAME1.1  "


def index_block(lines):
    return b"".join((lines + [FILLER] * 19)[:19]) + b"NAME1.1  "


def name_file(people, stored=True):
    """people: (name, add3, alpha, zip) in pointer order; stored: index lines in AlphaKey order."""
    records = {record_of(p): name_record(*person) for p, person in enumerate(people, 1)}
    if stored:
        lines = sorted((stored_line(p, person[2], person[3]) for p, person in enumerate(people, 1)),
                       key=lambda line: line[2:7])
        for k in range(len(lines) // 19 + 1):
            records[20 * k + 1] = index_block(lines[19 * k:19 * k + 19])
    else:
        records[1] = MARKED
    last = max(records)
    return b"".join(records.get(n, b" " * 256) for n in range(1, last + 1))


three = [("Ann Doe", "Town ST 10001", "DOE", "10001"), ("Bob Roe", "Town ST 10002", "ROE", "10002"),
         ("|DEL|", "", "|DEL|", "|DEL|")]
many = [("Person %03d" % p, "Town ST %05d" % p, "K%03d" % (40 - p), "%05d" % p) for p in range(1, 41)]
write("name_file", "stored", name_file(three))
write("name_file", "marked", name_file(three, stored=False))
write("name_file", "two-blocks", name_file(many[:25]))
write("name_file", "three-blocks", name_file(many))
write("name_file", "torn-last", name_file(three, stored=False) + b"Half a name")
write("name_file", "cut-in-index", name_file(many[:25])[:20 * 256 + 100])
write("name_file", "empty-index", index_block([]))
write("name_file", "not-a-name-file", b"Just some text, not a name file at all.\r\n" * 10)
