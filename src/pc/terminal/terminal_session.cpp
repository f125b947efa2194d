#include "pc/terminal/terminal_session.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <term.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <iterator>

#include "pc/cp437.h"
#include "pc/terminal_colours.h"

namespace orvanel::pc {

namespace {

// What the signal handlers need, kept process-wide because a handler can
// reach nothing else: the terminal modes from before the session and the
// bytes that put the screen back. g_restore_pending is set only while the
// session has the terminal in its own mode.
volatile sig_atomic_t g_restore_pending = 0;
struct termios g_saved_in;
struct termios g_saved_out;
bool g_have_in = false;
bool g_have_out = false;
char g_reset[256];
size_t g_reset_length = 0;
TerminalSession* g_session = nullptr;

// Every signal whose default action ends the process and that a program
// can catch, but SIGPIPE (a terminal gives none; the printer ignores it) and
// SIGXFSZ (which the program survives): a terminating one ends it as killed
// by that signal, a crash one keeps its core dump.
constexpr int kTerminateSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGALRM, SIGUSR1, SIGUSR2, SIGPROF, SIGVTALRM};
constexpr int kCrashSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGQUIT, SIGTRAP, SIGSYS, SIGXCPU};

// Async-signal-safe: write and tcsetattr only.
void PutTerminalBack() {
  if (!g_restore_pending) return;
  g_restore_pending = 0;
  if (write(STDOUT_FILENO, g_reset, g_reset_length) < 0) {
    // Nothing more can be done for a terminal that is gone.
  }
  if (g_have_out) tcsetattr(STDOUT_FILENO, TCSANOW, &g_saved_out);
  if (g_have_in) tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_in);
}

// Both kinds are installed with SA_RESETHAND | SA_NODEFER, so the raise
// takes the default action at once: the process ends as killed by the
// signal (a shell shows 128 + its number), with a core dump where the
// signal has one and dumps are enabled.
void OnSignal(int signal_number) {
  PutTerminalBack();
  raise(signal_number);
}

// The dispositions found before the session, put back after it.
struct sigaction g_old_terminate[std::size(kTerminateSignals)];
struct sigaction g_old_crash[std::size(kCrashSignals)];

// The handler of one signal. Every other signal waits while it runs, so
// that a second one (SIGTERM just after SIGHUP) cannot end the process
// before the terminal is back.
struct sigaction HandlerFor(int signal_number) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  sigfillset(&action.sa_mask);
  sigdelset(&action.sa_mask, signal_number);
  action.sa_handler = OnSignal;
  action.sa_flags = SA_RESETHAND | SA_NODEFER;
  return action;
}

void SetHandlers() {
  for (size_t i = 0; i < std::size(kTerminateSignals); ++i) {
    sigaction(kTerminateSignals[i], nullptr, &g_old_terminate[i]);
    // An ignored signal (nohup) stays ignored.
    if (g_old_terminate[i].sa_handler == SIG_IGN) continue;
    const struct sigaction action = HandlerFor(kTerminateSignals[i]);
    sigaction(kTerminateSignals[i], &action, nullptr);
  }
  for (size_t i = 0; i < std::size(kCrashSignals); ++i) {
    const struct sigaction action = HandlerFor(kCrashSignals[i]);
    sigaction(kCrashSignals[i], &action, &g_old_crash[i]);
  }
}

void ResetHandlers() {
  for (size_t i = 0; i < std::size(kTerminateSignals); ++i)
    sigaction(kTerminateSignals[i], &g_old_terminate[i], nullptr);
  for (size_t i = 0; i < std::size(kCrashSignals); ++i) sigaction(kCrashSignals[i], &g_old_crash[i], nullptr);
}

void RestoreAtExit() {
  if (g_session != nullptr) g_session->Restore();
}

// Appends a terminfo string without its padding marks ("$<5>").
void AppendCapability(const char* name, std::string* out) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return;
  for (const char* at = value; *at != '\0'; ++at) {
    if (at[0] == '$' && at[1] == '<') {
      const char* end = std::strchr(at, '>');
      if (end != nullptr) {
        at = end;
        continue;
      }
    }
    out->push_back(*at);
  }
}

bool HasCapability(const char* name) {
  const char* value = tigetstr(name);
  return value != nullptr && value != reinterpret_cast<const char*>(-1) && *value != '\0';
}

static_assert(COLOR_BLACK == curses_colour::kBlack && COLOR_RED == curses_colour::kRed &&
                  COLOR_GREEN == curses_colour::kGreen && COLOR_YELLOW == curses_colour::kYellow &&
                  COLOR_BLUE == curses_colour::kBlue && COLOR_MAGENTA == curses_colour::kMagenta &&
                  COLOR_CYAN == curses_colour::kCyan && COLOR_WHITE == curses_colour::kWhite,
              "the colour table's numbers are the library's");

attr_t CursesLook(unsigned flags) {
  attr_t look = A_NORMAL;
  if (flags & kLookBold) look |= A_BOLD;
  if (flags & kLookReverse) look |= A_REVERSE;
  if (flags & kLookUnderline) look |= A_UNDERLINE;
  return look;
}

// Line-drawing forms for where the locale cannot show the glyphs: each
// code page 437 byte with the alternate character set letter that comes
// closest (double lines become single ones).
struct AcsForm {
  uint8_t byte;
  char letter;
};
constexpr AcsForm kAcsForms[] = {
    {0x04, '`'}, {0x10, '+'}, {0x11, ','}, {0x18, '-'}, {0x19, '.'}, {0x1A, '+'}, {0x1B, ','}, {0x1E, '-'},
    {0x1F, '.'}, {0x9C, '}'}, {0xB0, 'h'}, {0xB1, 'a'}, {0xB2, 'a'}, {0xB3, 'x'}, {0xB4, 'u'}, {0xB5, 'u'},
    {0xB6, 'u'}, {0xB7, 'k'}, {0xB8, 'k'}, {0xB9, 'u'}, {0xBA, 'x'}, {0xBB, 'k'}, {0xBC, 'j'}, {0xBD, 'j'},
    {0xBE, 'j'}, {0xBF, 'k'}, {0xC0, 'm'}, {0xC1, 'v'}, {0xC2, 'w'}, {0xC3, 't'}, {0xC4, 'q'}, {0xC5, 'n'},
    {0xC6, 't'}, {0xC7, 't'}, {0xC8, 'm'}, {0xC9, 'l'}, {0xCA, 'v'}, {0xCB, 'w'}, {0xCC, 't'}, {0xCD, 'q'},
    {0xCE, 'n'}, {0xCF, 'v'}, {0xD0, 'v'}, {0xD1, 'w'}, {0xD2, 'w'}, {0xD3, 'm'}, {0xD4, 'm'}, {0xD5, 'l'},
    {0xD6, 'l'}, {0xD7, 'n'}, {0xD8, 'n'}, {0xD9, 'j'}, {0xDA, 'l'}, {0xDB, '0'}, {0xDC, '0'}, {0xDD, '0'},
    {0xDE, '0'}, {0xDF, '0'}, {0xE3, '{'}, {0xF1, 'g'}, {0xF2, 'z'}, {0xF3, 'y'}, {0xF8, 'f'}, {0xF9, '~'},
    {0xFA, '~'}, {0xFE, '0'},
};

char AcsLetter(uint8_t byte) {
  for (const AcsForm& form : kAcsForms) {
    if (form.byte == byte) return form.letter;
  }
  return 0;
}

}  // namespace

TerminalSession::TerminalSession(const Video& video) : video_(video) { shown_.fill(-1); }

TerminalSession::~TerminalSession() { Restore(); }

std::string TerminalSession::Start() {
  if (g_session != nullptr) return "the terminal is already in use";
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    return "standard input and output must be a terminal";
  }
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') return "TERM is not set, so the terminal type is unknown";
  // setupterm answers where newterm would print its own message and exit.
  int problem = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &problem) != OK) {
    if (problem < 0) return "the terminal description database (terminfo) cannot be found";
    return "terminal type '" + std::string(term) + "' is not known to terminfo";
  }
  bool addressable = tigetflag("hc") <= 0 && HasCapability("cup");
  del_curterm(cur_term);
  if (!addressable) return "terminal type '" + std::string(term) + "' cannot place the cursor";

  std::setlocale(LC_ALL, "");
  // Numbers keep their '.' whatever the user's locale says.
  std::setlocale(LC_NUMERIC, "C");
  utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;

  g_have_in = tcgetattr(STDIN_FILENO, &g_saved_in) == 0;
  g_have_out = tcgetattr(STDOUT_FILENO, &g_saved_out) == 0;
  // Before newterm: the library installs its own handlers only where none is.
  SetHandlers();
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr) {
    ResetHandlers();
    return "terminal type '" + std::string(term) + "' cannot be used";
  }
  screen_ = screen;
  // From here Restore gives the terminal back, even when what follows fails.
  g_session = this;
  active_ = true;
  raw();
  nonl();
  noecho();
  intrflush(stdscr, FALSE);
  // Keys are read as the characters the terminal sends and decoded by the
  // program's own parser, which knows the common terminals' sequences
  // whatever TERM says (so no keypad mode, and no Esc delay here).
  keypad(stdscr, FALSE);
  SetUpColours();

  std::string reset;
  AppendCapability("sgr0", &reset);
  AppendCapability("cnorm", &reset);
  AppendCapability("rmkx", &reset);
  AppendCapability("rmcup", &reset);
  if (reset.empty()) reset = "\033[0m\033[?25h\033[?1049l";
  reset += "\r\n";
  g_reset_length = std::min(reset.size(), sizeof g_reset);
  std::memcpy(g_reset, reset.data(), g_reset_length);

  static bool at_exit_registered = false;
  if (!at_exit_registered) at_exit_registered = std::atexit(RestoreAtExit) == 0;
  g_restore_pending = 1;
  shown_.fill(-1);
  cursor_mode_ = -1;
  return "";
}

void TerminalSession::Restore() {
  if (!active_) return;
  active_ = false;
  // A signal waits until the terminal is back and the old handlers are in
  // place: in between, its handler would find nothing left to restore and
  // the terminal half put back.
  sigset_t all, before;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &before);
  g_restore_pending = 0;
  endwin();
  delscreen(static_cast<SCREEN*>(screen_));
  screen_ = nullptr;
  if (g_have_out) tcsetattr(STDOUT_FILENO, TCSANOW, &g_saved_out);
  if (g_have_in) tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_in);
  ResetHandlers();
  g_session = nullptr;
  sigprocmask(SIG_SETMASK, &before, nullptr);
  std::fflush(stdout);
}

void TerminalSession::SetUpColours() {
  scheme_ = ColourScheme::kMono;
  if (!has_colors() || start_color() != OK) return;
  const ColourScheme scheme = ColourSchemeFor(COLORS, COLOR_PAIRS);
  if (scheme == ColourScheme::kSixteen) {
    // With the terminal's own colours as the default, grey on black is sent
    // as such instead of as "default colours" (which may be dark on light).
    use_default_colors();
  } else if (scheme == ColourScheme::kEight) {
    // Pair 0 cannot be changed, so it is made grey on black, the usual text.
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
  }
  for (const ColourPair& entry : ColourPairs(scheme))
    init_pair(static_cast<short>(entry.pair), static_cast<short>(entry.fore), static_cast<short>(entry.back));
  scheme_ = scheme;
}

bool TerminalSession::Fits() const { return LINES >= Video::kRows && COLS >= Video::kColumns; }

void TerminalSession::DrawCell(int row, int column, uint8_t character, uint8_t attr) {
  const CellLook cell_look = LookOf(scheme_, attr);
  if (cell_look.hidden) character = ' ';
  const attr_t look = CursesLook(cell_look.flags);
  const auto pair = static_cast<short>(cell_look.pair);

  const char32_t glyph = Cp437Glyph(character);
  bool wide = utf8_ || glyph < 0x80;
  if (!wide) {
    if (char letter = AcsLetter(character)) {
      mvaddch(row - 1, column - 1, NCURSES_ACS(letter) | look | static_cast<chtype>(COLOR_PAIR(pair)));
      return;
    }
    char bytes[MB_LEN_MAX];
    std::mbstate_t state{};
    wide = std::wcrtomb(bytes, static_cast<wchar_t>(glyph), &state) != static_cast<size_t>(-1);
  }
  wchar_t text[2] = {wide ? static_cast<wchar_t>(glyph) : L'?', L'\0'};
  cchar_t cell;
  setcchar(&cell, text, look, pair, nullptr);
  // The bottom right cell reports an error (the cursor cannot move past
  // it) but is drawn all the same.
  mvadd_wch(row - 1, column - 1, &cell);
}

void TerminalSession::Draw() {
  for (int row = 1; row <= Video::kRows; ++row) {
    for (int column = 1; column <= Video::kColumns; ++column) {
      const uint8_t character = video_.CharAt(row, column);
      const uint8_t attr = video_.AttrAt(row, column) & 0x7F;
      int& shown = shown_[static_cast<size_t>((row - 1) * Video::kColumns + column - 1)];
      const int cell = character << 8 | attr;
      if (shown == cell) continue;
      DrawCell(row, column, character, attr);
      shown = cell;
    }
  }
  // Start lines well above the end line make the tall insert cursor.
  int mode = 0;
  if (video_.CursorVisible()) mode = video_.CursorStartLine() < video_.CursorEndLine() - 2 ? 2 : 1;
  if (mode != cursor_mode_) {
    curs_set(mode);
    cursor_mode_ = mode;
  }
  move(video_.CursorRow() - 1, video_.CursorColumn() - 1);
  refresh();
  last_paint_ = std::chrono::steady_clock::now();
}

void TerminalSession::ShowNotice() {
  erase();
  attrset(A_NORMAL);
  mvaddstr(0, 0, "Please enlarge this window to at least 80 x 25");
  std::string size = "(it is now " + std::to_string(COLS) + " x " + std::to_string(LINES) + ")";
  mvaddstr(1, 0, size.c_str());
  curs_set(1);
  cursor_mode_ = 1;
  refresh();
  shown_.fill(-1);
}

void TerminalSession::Redraw() {
  while (!Fits()) {
    ShowNotice();
    // Keys typed at the notice are not the program's.
    for (;;) {
      wint_t code = 0;
      timeout(-1);
      int kind = get_wch(&code);
      if (kind == KEY_CODE_YES && code == KEY_RESIZE) break;
      if (kind == ERR) CheckHangUp();
    }
  }
  clear();
  shown_.fill(-1);
  Draw();
}

void TerminalSession::Paint() {
  if (!active_) return;
  if (Fits())
    Draw();
  else
    Redraw();
}

void TerminalSession::PaintIfDue() {
  if (std::chrono::steady_clock::now() - last_paint_ >= kFrame) Paint();
}

void TerminalSession::CheckHangUp() {
  struct pollfd input = {STDIN_FILENO, POLLIN, 0};
  int ready = poll(&input, 1, 0);
  if (ready < 0 && errno == EINTR) return;
  if (ready < 0 || (input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
    // The terminal has gone away, as on a hang-up.
    Restore();
    std::exit(128 + SIGHUP);
  }
  // Whatever failed, do not spin on it.
  struct timespec pause = {0, 10'000'000};
  nanosleep(&pause, nullptr);
}

std::optional<char32_t> TerminalSession::Read(int timeout_ms) {
  if (!active_) return std::nullopt;
  for (;;) {
    wint_t code = 0;
    timeout(timeout_ms < 0 ? -1 : timeout_ms);
    int kind = get_wch(&code);
    if (kind == ERR) {
      if (timeout_ms >= 0) return std::nullopt;
      CheckHangUp();
      continue;
    }
    if (kind == KEY_CODE_YES && code == KEY_RESIZE) {
      Redraw();
      continue;
    }
    // Without keypad mode no other key code is made.
    if (kind == KEY_CODE_YES) continue;
    return static_cast<char32_t>(code);
  }
}

std::string TerminalSession::KeyString(const char* capability) const {
  std::string characters;
  if (active_) AppendCapability(capability, &characters);
  return characters;
}

void TerminalSession::DiscardInput() {
  if (active_) flushinp();
}

void TerminalSession::Bell() {
  if (active_) beep();
}

}  // namespace orvanel::pc
