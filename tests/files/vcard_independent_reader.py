#!/usr/bin/env python3
"""Reads the vCard file the program writes with a reader of its own, made
from the vCard 3.0 rules and nothing of the program: every line ends with
CR LF and is at most 75 bytes; a line that begins with a blank continues the
one before; the text is UTF-8; each card runs from BEGIN:VCARD to END:VCARD
with VERSION:3.0, FN and N; values are unescaped and structured values
parted at the semicolons and commas that are not escaped (the street of ADR
is a list of its lines).

usage: vcard_independent_reader.py PATH-TO-VCARD-EXPORT-SAMPLE
"""

import os
import subprocess
import sys
import tempfile


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def physical_lines(data):
    if not data.endswith(b"\r\n"):
        fail("the file does not end with CR LF")
    lines = data[:-2].split(b"\r\n")
    for line in lines:
        if b"\r" in line or b"\n" in line:
            fail("a line end other than CR LF in %r" % line)
        if len(line) > 75:
            fail("a line of %d bytes: %r" % (len(line), line))
    return lines


def unfold(lines):
    logical = []
    for line in lines:
        if line[:1] in (b" ", b"\t"):
            if not logical:
                fail("the file begins with a continuation")
            logical[-1] += line[1:]
        else:
            logical.append(line)
    return [line.decode("utf-8") for line in logical]  # strict: fails on bad UTF-8


def split_unescaped(value, separator):
    parts, part, escaped = [], "", False
    for ch in value:
        if escaped:
            part += "\\" + ch
            escaped = False
        elif ch == "\\":
            escaped = True
        elif ch == separator:
            parts.append(part)
            part = ""
        else:
            part += ch
    parts.append(part)
    return parts


def unescape(value):
    out, i = "", 0
    while i < len(value):
        if value[i] == "\\" and i + 1 < len(value):
            nxt = value[i + 1]
            out += "\n" if nxt in "nN" else nxt
            i += 2
        else:
            out += value[i]
            i += 1
    return out


def cards(lines):
    found, card = [], None
    for line in lines:
        name, sep, value = line.partition(":")
        if not sep:
            fail("a line without a colon: %r" % line)
        name = name.split(";")[0].upper()
        if name == "BEGIN":
            if card is not None or value.upper() != "VCARD":
                fail("BEGIN inside a card, or not of a VCARD")
            card = {}
        elif name == "END":
            if card is None or value.upper() != "VCARD":
                fail("END outside a card")
            found.append(card)
            card = None
        else:
            if card is None:
                fail("a property outside a card: %r" % line)
            if name in card:
                fail("%s twice in a card" % name)
            card[name] = value
    if card is not None:
        fail("the last card has no END")
    return found


def structured(value):
    return [unescape(part) for part in split_unescaped(value, ";")]


def address(value):
    """ADR's components, the street as the list of its lines."""
    parts = split_unescaped(value, ";")
    if len(parts) != 7:
        fail("ADR of %d components: %r" % (len(parts), value))
    return [[unescape(v) for v in split_unescaped(part, ",")] if number == 2 else unescape(part)
            for number, part in enumerate(parts)]


EXPECTED = [
    {"FN": "Ann Van Dyke", "N": ["Van Dyke", "Ann", "", "", ""],
     "ADR": ["", "", ["1 Elm St", "Apt 4"], "Springfield", "IL", "62704", ""],
     "TEL": "555-0101", "NOTE": "likes tea", "CATEGORIES": ["VIP"],
     "X-ORVANEL-DEAR": "Dear Ann", "X-ORVANEL-MISC2": "back door"},
    {"FN": "Zoë Ångström", "N": ["Ångström", "Zoë", "", "", ""],
     "ADR": ["", "", ["Straße 1; Hof \\ 2"], "London", "", "SW1A 1AA", ""],
     "NOTE": "a,b;c", "X-ORVANEL-DEAR": "Liebe Zoë"},
    {"FN": "ACME SUPPLY", "N": ["", "ACME SUPPLY", "", "", ""], "ADR": ["", "", [""], "Köln", "", "", ""]},
    {"FN": "Bo Park", "N": ["Park", "Bo", "", "", ""],
     "ADR": ["", "", ["88 Beacon St", "Unit 3R", "c/o Ann, Bob"], "Boston", "MA", "02108", ""]},
    {"FN": "Cy Clark", "N": ["Clark", "Cy", "", "", ""],
     "ADR": ["", "Apt 4", [""], "Salem", "OR", "97301", ""]},
    {"FN": "─" * 29, "N": ["─" * 29, "", "", "", ""],
     "ADR": ["", "", [""], "╔" + "═" * 27 + "╗", "", "", ""]},
    {"FN": "", "N": ["", "", "", "", ""]},
]


def main():
    if len(sys.argv) != 2:
        fail(__doc__)
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, "PEOPLE.VCF")
        subprocess.run([sys.argv[1], path], check=True)
        with open(path, "rb") as f:
            data = f.read()
    found = cards(unfold(physical_lines(data)))
    if len(found) != len(EXPECTED):
        fail("%d cards, not %d" % (len(found), len(EXPECTED)))
    for number, (card, want) in enumerate(zip(found, EXPECTED), 1):
        if card.get("VERSION") != "3.0":
            fail("card %d: VERSION %r" % (number, card.get("VERSION")))
        got = {}
        for name, value in card.items():
            if name == "VERSION":
                continue
            if name == "N":
                got[name] = structured(value)
            elif name == "ADR":
                got[name] = address(value)
            elif name == "CATEGORIES":
                got[name] = [unescape(v) for v in split_unescaped(value, ",")]
            else:
                got[name] = unescape(value)
        if got != want:
            fail("card %d reads\n  %r\nnot\n  %r" % (number, got, want))
    print("PASS: %d cards" % len(found))


main()
