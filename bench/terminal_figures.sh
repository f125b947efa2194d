#!/usr/bin/env bash
# What the program costs in a real terminal (a tmux pane of 80 x 25) with
# 4538 generated names loaded: its resident memory, the CPU it uses while it
# waits at the menu, and the bytes it sends to the terminal for a character
# typed in the name editor.
#
# usage: bench/terminal_figures.sh [BUILD-DIR]   (default build/release)
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$top/build/release}" && pwd)"
dir=$(mktemp -d)
socket="orvanel-figures-$$"
tm() { tmux -L "$socket" "$@"; }
trap 'tm kill-server 2>/dev/null || true; rm -rf "$dir"' EXIT
cd "$dir"
printf '%-14s%-14s%-14s%-14sA:\r\n' " 0" " 7" " 0" " 0" >KIV.DEF
"$build/bench/orvanel_make_names" 4538 NAMES stored

# Waits until the pane shows the text.
wait_for() {
  for _ in $(seq 200); do
    tm capture-pane -p -t T | grep -qF -- "$1" && return 0
    sleep 0.05
  done
  echo "the pane never showed: $1" >&2
  tm capture-pane -p -t T >&2
  exit 1
}

tm new-session -d -s T -x 80 -y 25 -c "$dir" "TERM=xterm-256color LC_ALL=C.UTF-8 '$build/orvanel'"
pid=$(tm display -p -t T '#{pane_pid}')
tm pipe-pane -t T -o "cat >>'$dir/sent'"
wait_for "Press <Spacebar> to Continue"
tm send-keys -t T Space
wait_for "SELECT BY LETTER:"
tm send-keys -t T R
wait_for "RETRIEVE"
tm send-keys -t T NAMES Enter
wait_for "4538 RECORDS"
sleep 0.5

rss=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status")
cpu() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
before=$(cpu)
sleep 5
idle=$(($(cpu) - before))

tm send-keys -t T E
wait_for "(0001)"
sleep 0.5
sent_before=$(stat -c %s sent)
tm send-keys -t T z
sleep 0.5
typed=$(($(stat -c %s sent) - sent_before))

echo "resident memory with 4538 names loaded: $rss KiB"
echo "CPU while waiting at the menu for 5 s:   $idle ticks of $(getconf CLK_TCK) a second"
echo "bytes to the terminal for one character: $typed"
