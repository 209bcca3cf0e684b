// KESTREL: start-up lives in the shell; until it exists the program only starts and ends.
int main() { return 0; }
