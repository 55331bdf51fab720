// The intro's process entry: no arguments, no set-up of its own.
#include "runtime/intro.h"

int main() { run_intro(); }
