/*
 * Calls AttachParentConsole before ProgramMain, whose result becomes the exit status.
 */
#include "calvora/base/main.h"

int main() {
  AttachParentConsole();
  return ProgramMain();
}
