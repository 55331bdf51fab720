#include <cstdlib>

#include "platform/environment.h"

void set_environment_variable(const char* name, const char* value) { _putenv_s(name, value); }

// An empty value removes the variable from the environment on Windows.
void unset_environment_variable(const char* name) { _putenv_s(name, ""); }
