// The least a full-screen ncurses program does: start, draw one 80x25 screen of text
// in colours, wait for a key, end. Start-up and memory of the program are measured
// against it.
#include <curses.h>

#include <clocale>

int main() {
  std::setlocale(LC_ALL, "");
  initscr();
  raw();
  noecho();
  keypad(stdscr, TRUE);
  start_color();
  init_pair(1, COLOR_WHITE, COLOR_BLUE);
  init_pair(2, COLOR_BLACK, COLOR_CYAN);
  for (int row = 0; row < 25; ++row) {
    attrset(COLOR_PAIR(row % 2 == 0 ? 1 : 2));
    for (int col = 0; col < 80; ++col)
      mvaddch(row, col, static_cast<chtype>('A' + (row + col) % 26));
  }
  mvaddstr(24, 70, "[drawn]");
  refresh();
  getch();
  endwin();
  return 0;
}
