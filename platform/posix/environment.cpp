/*
 * Environment changes through POSIX setenv, which replaces any existing value, and unsetenv.
 */
#include <cstdlib>

#include "platform/environment.h"

void set_environment_variable(const char* name, const char* value) { setenv(name, value, 1); }

void unset_environment_variable(const char* name) { unsetenv(name); }
