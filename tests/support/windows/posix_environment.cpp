#include "tests/support/windows/posix_environment.h"

#include <cstdlib>

extern "C" int setenv(const char* name, const char* value, int overwrite) {
    if (overwrite == 0 && std::getenv(name) != nullptr) return 0;
    // _putenv_s with an empty value would remove the variable instead.
    return _putenv_s(name, value) == 0 ? 0 : -1;
}

extern "C" int unsetenv(const char* name) { return _putenv_s(name, "") == 0 ? 0 : -1; }
