// Runs ProgramMain without passing it arguments; its result becomes the exit status.
int ProgramMain();

int main() { return ProgramMain(); }
