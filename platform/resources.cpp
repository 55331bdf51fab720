/*
 * Keeps one installed table of embedded resources and searches it from the start by exact name and
 * type, so the first matching entry wins.
 */
#include "platform/resources.h"

#include <cstring>

namespace {
const EmbeddedResource* resource_table = nullptr;
size_t resource_count = 0;
}  // namespace

void install_resource_table(const EmbeddedResource* table, size_t count) {
    resource_table = table;
    // A null table counts as empty whatever count comes with it, so find_resource never indexes
    // through null.
    resource_count = table ? count : 0;
}

ResourceBytes find_resource(const char* name, const char* type) {
    if (!name || !type) return {nullptr, 0};
    for (size_t i = 0; i < resource_count; ++i) {
        const EmbeddedResource& r = resource_table[i];
        if (std::strcmp(r.name, name) == 0 && std::strcmp(r.type, type) == 0) {
            return {r.data, r.size};
        }
    }
    return {nullptr, 0};
}

ResourceTable installed_resource_table() { return {resource_table, resource_count}; }
