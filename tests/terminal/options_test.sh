#!/usr/bin/env bash
# The command line, and starting without a usable terminal: the program
# must end with one clear line and leave the screen alone; with a usable
# one it starts whatever the printer target is.
#
# usage: bash options_test.sh PATH-TO-ORVANEL
set -u
BIN=$(realpath "${1:?usage: options_test.sh PATH-TO-ORVANEL}")
source "$(dirname "$0")/lib.sh"

OUT="$WORK_DIR/out"
ERR="$WORK_DIR/err"
failures=0
problem() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
lines() { wc -l <"$1" | tr -d ' '; }

# Runs the program with the arguments, stdin from /dev/null and output to
# files; sets status.
run() {
  (cd "$WORK_DIR" && "$BIN" "$@" </dev/null >"$OUT" 2>"$ERR")
  status=$?
}

run --help
[[ $status == 0 ]] || problem "--help: status $status"
grep -q "usage: orvanel" "$OUT" || problem "--help: no usage text"
grep -q -- "--drive X=DIR" "$OUT" || problem "--help: --drive not described"
grep -q -- "--printer TARGET" "$OUT" || problem "--help: --printer not described"
for form in FILE DEVICE "'|COMMAND'" PRINTER.TXT pdf:FILE "--page letter|a4" --close-up; do
  grep -qF -- "$form" "$OUT" || problem "--help: --printer form $form not described"
done
[[ -s "$ERR" ]] && problem "--help: wrote to stderr"

run --version
[[ $status == 0 ]] || problem "--version: status $status"
grep -qx "ORVANEL 2.11" "$OUT" || problem "--version: printed $(cat "$OUT")"

# A command line that is refused: status 2, one usage line on stderr,
# nothing on stdout, before any look at the terminal.
expect_refused() {
  local shown
  shown=$(printf '%q ' "$@")
  run "$@"
  [[ $status == 2 ]] || problem "$shown: status $status, not 2"
  [[ $(lines "$ERR") == 1 ]] || problem "$shown: $(lines "$ERR") lines on stderr"
  grep -q "usage: orvanel" "$ERR" || problem "$shown: no usage line"
  [[ -s "$OUT" ]] && problem "$shown: wrote to stdout"
}
bad_command_lines=(
  "--bogus"
  "-x"
  "NAMES"
  "--drive"
  "--drive B"
  "--drive B="
  "--drive =DIR"
  "--drive I=/tmp"
  "--drive BB=/tmp"
  "--drive=B"
  "--help --bogus"
)
for command_line in "${bad_command_lines[@]}"; do
  # shellcheck disable=SC2086 # the words of the command line
  expect_refused $command_line
done
# Printer targets that name nothing: no path, or a pipe with no command.
expect_refused --printer
expect_refused --printer ""
expect_refused --printer=
expect_refused --printer "|"
expect_refused "--printer=|  "
expect_refused --printer "|" --help

# A PDF with no file, paper that is not letter or A4, and paper for a
# printer that is not a PDF.
expect_refused --printer pdf:
expect_refused --printer=pdf:
expect_refused --printer pdf:out.pdf --page
expect_refused --printer pdf:out.pdf --page legal
expect_refused --printer pdf:out.pdf --page=
expect_refused --page a4
expect_refused --printer pdf:out.pdf --printer out.txt --page a4
expect_refused --close-up=yes

# A PDF target with its paper, and close-up, pass the command line and
# make no file at start; a build without cairo says it has no PDF printing.
run --printer "pdf:$WORK_DIR/out.pdf" --page A4 --close-up --version
pdf_status=0
if [[ $status == 2 ]] && grep -q "without PDF printing" "$ERR"; then
  echo "note: this build has no PDF printing"
  pdf_status=2
else
  [[ $status == 0 ]] || problem "pdf: target: status $status: $(cat "$ERR")"
fi
run --printer=pdf:out.pdf --page=letter --version
[[ $status == "$pdf_status" ]] || problem "--printer=pdf: --page=: status $status: $(cat "$ERR")"
[[ -e "$WORK_DIR/out.pdf" ]] && problem "a pdf: target was written at start"

# Good printer targets pass the command line (the last one counts) and are
# not touched before anything is printed.
run --printer "$WORK_DIR/printed.txt" "--printer=|touch started" --version
[[ $status == 0 ]] || problem "good --printer targets: status $status: $(cat "$ERR")"
[[ -e "$WORK_DIR/printed.txt" || -e "$WORK_DIR/started" ]] && problem "a printer target was used at start"

# Standard input or output not a terminal: status 1 and one line.
run
[[ $status == 1 ]] || problem "stdin not a terminal: status $status, not 1"
[[ $(lines "$ERR") == 1 ]] || problem "stdin not a terminal: $(lines "$ERR") lines on stderr"
grep -q "terminal" "$ERR" || problem "stdin not a terminal: unclear message: $(cat "$ERR")"
[[ -s "$OUT" ]] && problem "stdin not a terminal: wrote to stdout"
ls "$WORK_DIR" | grep -qv '^\(out\|err\)$' && problem "stdin not a terminal: left files behind"

# The same with the output on a real terminal, and with terminal types that
# cannot be used: every byte the pane receives is recorded, and none may be
# an escape sequence. The pane waits for Enter, so that the recording is on
# before the first case starts.
cases=(
  "stdin from /dev/null|'$BIN' </dev/null|must be a terminal"
  "unknown TERM|TERM=no-such-terminal '$BIN'|no-such-terminal"
  "TERM unset|env -u TERM '$BIN'|TERM"
  "dumb terminal|TERM=dumb '$BIN'|cannot place the cursor"
)
script="read -r _; "
for entry in "${cases[@]}"; do
  IFS='|' read -r name command _ <<<"$entry"
  script+="$command; echo \"exit[$name]=\$?\"; "
done
script+="echo all-done"
recording="$WORK_DIR/pane-output"
start_pane "$script"
tm pipe-pane -t T -o "cat >'$recording'"
tm send-keys -t T Enter
wait_history '^all-done$'
end=$((SECONDS + DEADLINE_SECONDS))
until grep -q "all-done" "$recording" 2>/dev/null; do
  ((SECONDS < end)) || fail "the pane's output was not recorded"
  sleep 0.05
done
for entry in "${cases[@]}"; do
  IFS='|' read -r name _ message <<<"$entry"
  history | grep -qxF "exit[$name]=1" || problem "$name: status not 1"
  history | grep -q "^orvanel: .*$message" || problem "$name: no line saying \"$message\""
done
grep -q $'\e' "$recording" && problem "escape sequences were sent: $(od -c "$recording" | head -5)"

# The program starts on a terminal with a printer target of either kind,
# and starting prints nothing: the file is not made, the command not run.
for target in printed.txt "|touch started"; do
  # A fresh server for each pane; the old one must be gone first.
  tm kill-server 2>/dev/null
  end=$((SECONDS + DEADLINE_SECONDS))
  while tm has-session 2>/dev/null; do
    ((SECONDS < end)) || fail "the old tmux server did not stop"
    sleep 0.05
  done
  start_pane "$BIN --printer '$target'; echo exit=\$?"
  end=$((SECONDS + DEADLINE_SECONDS))
  until screen | grep -qE "Type 1 or 2, and <return>|Press <Spacebar> to Continue"; do
    ((SECONDS < end)) || fail "--printer '$target': the program did not start"
    sleep 0.05
  done
  history | grep -q "^exit=" && problem "--printer '$target': the program ended"
  [[ -e "$WORK_DIR/printed.txt" || -e "$WORK_DIR/started" ]] && problem "--printer '$target': used at start"
done

((failures == 0)) || exit 1
echo "PASS"
