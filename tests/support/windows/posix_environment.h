#pragma once
// The tests set and clear environment variables the POSIX way; on Windows
// the build includes this header into every test source (tests/CMakeLists.txt)
// and the functions below do it through the C run-time.
#ifdef __cplusplus
extern "C" {
#endif
int setenv(const char* name, const char* value, int overwrite);
int unsetenv(const char* name);
#ifdef __cplusplus
}
#endif
