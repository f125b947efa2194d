#!/usr/bin/env bash
# The whole program as a process, run from key scripts (orvanel --keys) on a
# file of 4538 generated names, each work timed beside its floor in one run:
# the two commands take turns (A B A B ...) and the ratio is taken pair by
# pair, so that a machine whose speed drifts moves both alike. Prints the
# min, median and max of each one's wall and CPU time and of the ratios,
# then the largest resident memory of one more run of the program.
#
# The floors:
# - starting and exiting: a C program linked to the C and C++ libraries and
#   ncurses that starts and exits (built here with cc);
# - printing: cat of the bytes the program printed into its printer file in
#   a first run into a new file, then sync of that file, as the program
#   syncs its printer file at the end of a printing run.
# - labels to a pdf: printer: bench/pdf_floor.cpp, a plain cairo program
#   drawing the text the program printed in the first run above on the same
#   pages, one show_text a line, and syncing its file. Its largest resident
#   memory is measured beside the program's.
# - reading in and writing out: the console address book's conversion of
#   the same names (abook --convert), and again that conversion followed by
#   a sync of the file it wrote and of its folder, as the program makes what
#   it wrote durable before it says it is done.
# Both commands run under /bin/sh, and both remove what they write first.
#
# usage: bench/process_bench.sh [BUILD-DIR]   (default build/release)
#        RUNS=N sets the number of pairs (default 21).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$top/build/release}" && pwd)"
bin="$build/orvanel"
make_names="$build/bench/orvanel_make_names"
pdf_floor="$build/bench/orvanel_pdf_floor"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"

# A settled user's settings, so that the program starts at its title.
printf '%-14s%-14s%-14s%-14sA:\r\n' " 0" " 7" " 0" " 0" >KIV.DEF
printf 'DATE\r\n\r\nBLANK\r\nBLANK\r\nBLANK\r\n\r\nDear BLANK,\r\n\r\n%s\r\n%s\r\n\r\nYours,\r\n' \
  "Thank you for your order of last month. Your card is in the post, and" \
  "the catalogue for the new season will follow it within the week." >LETTER.TXT

# The title picture, R, the file name; X and a key at the end.
cat >retrieve.keys <<'EOF'
 RNAMES<Enter>
X<Enter>
EOF
cat >rebuild.keys <<'EOF'
 RNAMES<Enter>S
X<Enter>
EOF
# Labels: FILE W/NAMES, USE ALL NAMES, ZIP ORDER, LINES TO USE, SETS and
# HEIGHT as they stand; ACROSS 3, WIDTH 27, MARGIN 0; N prints every name.
cat >labels.keys <<'EOF'
 RNAMES<Enter>
M<Enter><Enter><Enter><Enter><Enter><Enter>3<Enter>27<Enter><Enter>N
X<Enter>
EOF
# Letters: LINES TO USE 1235, the letter, MARGIN and FORMFEED as they stand.
cat >letters.keys <<'EOF'
 RNAMES<Enter>
F<Enter><Enter><Enter>1235 <Enter>LETTER.TXT<Enter><Enter><Enter>N
X<Enter>
EOF

cat >exit.keys <<'EOF'
 X<Enter>
EOF

# The timer, and the floor of starting.
cc -O2 -o pair "$top/bench/pair_timer.c"
printf 'int main(void) { return 0; }\n' >floor.c
cc -O2 -o floor floor.c -Wl,--no-as-needed -lncursesw -ltinfo -lstdc++
runs=${RUNS:-21}

"$make_names" 4538 NAMES.stored stored
"$make_names" 4538 NAMES.unstored unstored
cp NAMES.stored NAMES

run_keys="exec '$bin' --keys"

# Times a work beside its floor; "what" heads it.
paired() {
  echo "$1"
  ./pair "$runs" "$2" "$3"
}

# The largest resident set of one run of the program.
resident() {
  /usr/bin/time -f %M -o rss.txt sh -c "$1"
  echo "  max resident $(cat rss.txt) KiB"
}

# A printing run: a first run gives the bytes the floor copies; every run
# of the program begins on no printer file, as the floor's copy does.
printing() {
  local what=$1 script=$2
  rm -f PRINTER.TXT
  "$bin" --keys "$script" </dev/null >/dev/null
  mv PRINTER.TXT "$script.printed"
  paired "$what, $(wc -c <"$script.printed" | tr -d ' ') bytes printed" \
    "rm -f PRINTER.TXT; $run_keys $script </dev/null >/dev/null" \
    "rm -f COPY.TXT; cat $script.printed >COPY.TXT; exec sync COPY.TXT"
  cmp -s PRINTER.TXT "$script.printed" || {
    echo "$what: a later run printed other bytes" >&2
    exit 1
  }
  resident "rm -f PRINTER.TXT; $run_keys $script </dev/null >/dev/null"
}

echo "4538 names; $(nproc) CPUs; $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2-); $runs pairs"
echo "A is the program, B its floor"
paired "start, a key script that only exits" "$run_keys exit.keys </dev/null >/dev/null" "exec ./floor"
resident "$run_keys exit.keys </dev/null >/dev/null"
paired "start, retrieve (stored), exit" "$run_keys retrieve.keys </dev/null >/dev/null" "exec ./floor"
# The store changes the file: each run, and its floor, copy it afresh.
paired "start, retrieve (rebuild), store" \
  "cp NAMES.unstored NAMES; $run_keys rebuild.keys </dev/null >/dev/null" \
  "cp NAMES.unstored NAMES; exec ./floor"
cp NAMES.stored NAMES
printing "labels three across, every name" labels.keys
printing "letters, every name" letters.keys

# The same labels into a PDF, beside the plain cairo program drawing what
# the first labels run printed (the program built without PDF printing
# has no floor, and skips it).
if [[ -x "$pdf_floor" ]]; then
  paired "labels three across, every name, to pdf:" \
    "rm -f labels.pdf; $run_keys labels.keys --printer pdf:labels.pdf </dev/null >/dev/null" \
    "rm -f floor.pdf; exec '$pdf_floor' labels.keys.printed floor.pdf"
  echo "  pdf: $(wc -c <labels.pdf | tr -d ' ') bytes, floor $(wc -c <floor.pdf | tr -d ' ') bytes"
  resident "rm -f labels.pdf; $run_keys labels.keys --printer pdf:labels.pdf </dev/null >/dev/null"
  resident "rm -f floor.pdf; exec '$pdf_floor' labels.keys.printed floor.pdf"
fi

# Reading names in and writing them out, each beside the console address
# book's conversion of the same names (abook --convert, HOME a scratch
# folder of its own; installed here when missing). The program's read-in
# creates a name file, reads the source in, stores the index and exits; the
# address book converts the source into its own format. The program's
# write-out retrieves the stored file and writes every name out; the
# address book converts its own file of the same names into the format.
# The CSV source is the program's own write-out with three accented names,
# so that it reads as UTF-8, as a file from elsewhere often does.
command -v abook >/dev/null || "$top/scripts/deps.sh" abook
mkdir -p peer-home
peer="HOME='$dir/peer-home' exec abook --convert"
cat >write-csv.keys <<'EOF2'
 RNAMES<Enter>
AWOUT.CSV<Enter>A<Enter><Enter><Enter><Enter>P
X<Enter>
EOF2
cat >write-vcard.keys <<'EOF2'
 RNAMES<Enter>
AWOUT.VCF<Enter>V<Enter><Enter><Enter>P
X<Enter>
EOF2
cat >read-csv.keys <<'EOF2'
 CNEW<Enter><Esc>
ARIN.CSV<Enter>A<Enter>12346<Enter>P
SX<Enter>
EOF2
cat >read-vcard.keys <<'EOF2'
 CNEW<Enter><Esc>
ARIN.VCF<Enter>V<Enter>P
SX<Enter>
EOF2
"$bin" --keys write-csv.keys </dev/null >/dev/null
"$bin" --keys write-vcard.keys </dev/null >/dev/null
sed -e '100s/Mary/Zoë/' -e '2000s/Abbott/Müller/' -e '4000s/Oak/Café/' OUT.CSV >IN.CSV
mv OUT.VCF IN.VCF
HOME="$dir/peer-home" abook --convert --informat csv --infile IN.CSV --outformat abook --outfile BOOK
paired "read in CSV ($(wc -c <IN.CSV | tr -d ' ') bytes), store, exit" \
  "rm -f NEW; $run_keys read-csv.keys </dev/null >/dev/null" \
  "rm -f BOOK.CSV; $peer --informat csv --infile IN.CSV --outformat abook --outfile BOOK.CSV"
paired "read in vCard ($(wc -c <IN.VCF | tr -d ' ') bytes), store, exit" \
  "rm -f NEW; $run_keys read-vcard.keys </dev/null >/dev/null" \
  "rm -f BOOK.VCF; $peer --informat vcard --infile IN.VCF --outformat abook --outfile BOOK.VCF"
paired "write out CSV" \
  "rm -f OUT.CSV; $run_keys write-csv.keys </dev/null >/dev/null" \
  "rm -f PEER.CSV; $peer --informat abook --infile BOOK --outformat csv --outfile PEER.CSV"
paired "write out vCard" \
  "rm -f OUT.VCF; $run_keys write-vcard.keys </dev/null >/dev/null" \
  "rm -f PEER.VCF; $peer --informat abook --infile BOOK --outformat vcard --outfile PEER.VCF"

# The same four beside the address book whose new file, and the folder that
# holds it, are then made durable (sync FILE .): the program syncs what it
# writes before it says it is done, which the address book does not.
peer_durable="HOME='$dir/peer-home' abook --convert"
paired "read in CSV, store, exit; beside the peer and a sync" \
  "rm -f NEW; $run_keys read-csv.keys </dev/null >/dev/null" \
  "rm -f BOOK.CSV; $peer_durable --informat csv --infile IN.CSV --outformat abook --outfile BOOK.CSV; exec sync BOOK.CSV ."
paired "read in vCard, store, exit; beside the peer and a sync" \
  "rm -f NEW; $run_keys read-vcard.keys </dev/null >/dev/null" \
  "rm -f BOOK.VCF; $peer_durable --informat vcard --infile IN.VCF --outformat abook --outfile BOOK.VCF; exec sync BOOK.VCF ."
paired "write out CSV; beside the peer and a sync" \
  "rm -f OUT.CSV; $run_keys write-csv.keys </dev/null >/dev/null" \
  "rm -f PEER.CSV; $peer_durable --informat abook --infile BOOK --outformat csv --outfile PEER.CSV; exec sync PEER.CSV ."
paired "write out vCard; beside the peer and a sync" \
  "rm -f OUT.VCF; $run_keys write-vcard.keys </dev/null >/dev/null" \
  "rm -f PEER.VCF; $peer_durable --informat abook --infile BOOK --outformat vcard --outfile PEER.VCF; exec sync PEER.VCF ."
