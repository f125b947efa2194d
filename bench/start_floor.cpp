// The floor of the program's start-up: a program that does nothing but
// start and end, loading the same base libraries (the C and C++ run-time
// libraries and ncurses).

#include <curses.h>

int main(int argc, char**) {
  // Never so: the calls only make the libraries needed.
  if (argc < 0) {
    initscr();
    throw argc;
  }
  return 0;
}
