#pragma once
// Readable, writable pages with an unreadable page on each side: a kernel
// that reads or writes even one byte before begin or from end on dies with
// SIGSEGV, where guard values next to a span would only catch writes.
#include <cstddef>
#include <cstdint>

struct GuardedPages {
    uint8_t* begin = nullptr;  // page aligned
    uint8_t* end = nullptr;    // page aligned; the unreadable page starts here
    uint8_t* mapping = nullptr;
    size_t mapping_size = 0;
};

// At least `bytes` usable bytes (a whole number of pages). Fails the calling
// test through ADD_FAILURE and returns an empty GuardedPages if mmap fails.
GuardedPages map_guarded_pages(size_t bytes);
void unmap_guarded_pages(GuardedPages& pages);
