#pragma once
// Setting and removing an environment variable of this process, for a
// library that reads one while it starts (libpulse reads PULSE_LATENCY_MSEC).

void set_environment_variable(const char* name, const char* value);
void unset_environment_variable(const char* name);
