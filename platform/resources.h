#pragma once
// Resources built into the executable, found by name and type ("#103", "RAW").
// The bytes are read-only and stay valid for the whole run.
#include <cstddef>
#include <cstdint>

struct EmbeddedResource {
    const char* name;
    const char* type;
    const uint8_t* data;
    size_t size;
};

struct ResourceBytes {
    const uint8_t* data;  // null when the resource is not there
    size_t size;
};

// Looks a resource up by exact name and type; {nullptr, 0} when there is none.
ResourceBytes find_resource(const char* name, const char* type);

// Replaces the table that find_resource searches. The executable's own table
// installs itself before main; tests install theirs. The table must outlive
// every lookup.
void install_resource_table(const EmbeddedResource* table, size_t count);

// The table that find_resource searches now, so that a test which installs its
// own can put this one back afterwards.
struct ResourceTable {
    const EmbeddedResource* table;
    size_t count;
};
ResourceTable installed_resource_table();
