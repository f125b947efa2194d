# Helpers for the real-terminal tests: the program in a pane of its own
# private tmux server, 80 x 25, UTF-8, read back with capture-pane.
#
# Source it, then call start_pane "COMMAND"; everything else works on that
# pane. Every check polls the screen until it holds or a deadline passes,
# so no test relies on fixed sleeps.

export LC_ALL=C.UTF-8 # bash substrings count characters, not bytes
SOCKET="orvanel-test-$$"
WORK_DIR=$(mktemp -d)
DEADLINE_SECONDS=${DEADLINE_SECONDS:-10}

tm() { tmux -L "$SOCKET" "$@"; }

cleanup() {
  tm kill-server 2>/dev/null
  rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$SOCKET"
  rm -rf "$WORK_DIR"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  echo "--- the pane (with its history):"
  tm capture-pane -p -t T -S - 2>/dev/null
  exit 1
}

# The settings file a first start answered with 1 leaves: sounds on, grey on
# black, direct video, drive A:.
write_settings() {
  printf '%-14s%-14s%-14s%-14sA:\r\n' " 0" " 7" " 0" " 0" >"$WORK_DIR/KIV.DEF"
}

# Runs COMMAND in a fresh pane (80 x 25 unless COLUMNS ROWS are given) whose
# current directory is WORK_DIR. The pane stays when the command ends, so
# that its last words can be read. The program finds a settings file there
# (written unless the test made its own), so it starts at the title picture.
start_pane() {
  [[ -e "$WORK_DIR/KIV.DEF" ]] || write_settings
  open_pane "$@"
}

# As start_pane, but with no settings file: the program's very first start.
start_first_pane() {
  rm -f "$WORK_DIR/KIV.DEF"
  open_pane "$@"
}

open_pane() {
  tm -f /dev/null start-server \; set -g default-terminal tmux-256color \; \
    set -g remain-on-exit on \; \
    new-session -d -s T -x "${2:-80}" -y "${3:-25}" -c "$WORK_DIR" \
    -e LANG=C.UTF-8 -e LC_ALL=C.UTF-8 "$1" ||
    fail "tmux did not start"
}

screen() { tm capture-pane -p -t T; }
history() { tm capture-pane -p -t T -S -; }

# The text of LENGTH cells at ROW, COLUMN (from 1). The capture drops
# trailing blanks; they are put back.
text_at() {
  local line
  line=$(screen | sed -n "${1}p")
  while ((${#line} < 80)); do line+=" "; done
  printf '%s' "${line:$(($2 - 1)):$3}"
}

# Waits until TEXT stands at ROW, COLUMN.
wait_at() {
  local row=$1 column=$2 text=$3 end=$((SECONDS + DEADLINE_SECONDS))
  while [[ "$(text_at "$row" "$column" "${#text}")" != "$text" ]]; do
    ((SECONDS < end)) || fail "expected \"$text\" at row $row, column $column"
    sleep 0.05
  done
}

# Waits until the pane's history matches the extended regular expression.
wait_history() {
  local pattern=$1 end=$((SECONDS + DEADLINE_SECONDS))
  until history | grep -Eq -- "$pattern"; do
    ((SECONDS < end)) || fail "expected a line matching /$pattern/"
    sleep 0.05
  done
}

# The colour codes (SGR numbers, in order) sent before TEXT on ROW; the
# capture carries colours over from line to line.
colours_before() {
  local captured line
  captured=$(tm capture-pane -p -e -t T)
  line=$(sed -n "${1}p" <<<"$captured")
  line=${line%%"$2"*}
  { sed -n "1,$(($1 - 1))p" <<<"$captured"; printf '%s' "$line"; } |
    grep -oE $'\e\\[[0-9;]*m' | tr -d $'\e[m' | tr ';' '\n'
}

# Checks that TEXT on ROW is drawn in SGR foreground FG on background BG.
expect_colours() {
  local row=$1 text=$2 fg=$3 bg=$4 code last_fg=39 last_bg=49
  for code in $(colours_before "$row" "$text"); do
    case $code in
      0) last_fg=39 last_bg=49 ;;
      3[0-9] | 9[0-7]) last_fg=$code ;;
      4[0-9] | 10[0-7]) last_bg=$code ;;
    esac
  done
  [[ $last_fg == "$fg" && $last_bg == "$bg" ]] ||
    fail "\"$text\" on row $row has colours $last_fg/$last_bg, not $fg/$bg"
}

# Waits for the title picture and leaves it with Space.
pass_title() {
  wait_at 24 31 "Press <Spacebar> to Continue"
  wait_at 7 28 "ORVANEL"
  tm send-keys -t T Space
}

# Types the text literally, then Enter.
type_line() { tm send-keys -t T -l "$1"; tm send-keys -t T Enter; }
# Esc, with a pause for the screen it leads to.
escape() { tm send-keys -t T Escape; sleep 0.3; }
# In the name editor while adding: a name as its lines, then Enter through
# to line 9, which writes it.
add_name() {
  local line n
  for line in "$@"; do type_line "$line"; done
  for ((n = $#; n < 9; n++)); do tm send-keys -t T Enter; done
}
# At the menu: C makes the file NAMES of the people given, each as its lines
# joined by "|"; Esc ends adding, Esc leaves the editor, S stores the index.
create_names() {
  local person n=1 lines
  tm send-keys -t T C
  wait_at 24 50 "NEW FILE: A:"
  type_line "NAMES"
  for person in "$@"; do
    wait_at 18 2 "$(printf '(%04d)' "$n")"
    IFS='|' read -r -a lines <<<"$person"
    add_name "${lines[@]}"
    n=$((n + 1))
  done
  wait_at 18 2 "$(printf '(%04d)' "$n")"
  escape
  wait_at 20 3 "F1 Add New Name(s)"
  escape
  wait_at 23 49 "SELECT BY LETTER:"
  tm send-keys -t T S
  wait_at 21 17 "Index Stored"
}
