/*
 * Maps a read-write region of whole pages with an inaccessible page on each side, so that an
 * access just past either end faults at once; unmap_guarded_pages releases it. On failure the test
 * is marked failed and an empty GuardedPages is returned.
 */
#include "tests/support/guarded_pages.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

GuardedPages map_guarded_pages(size_t bytes) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    // Rounds up to whole pages: with 4096-byte pages, a request for 5000 bytes gives 8192 usable
    // bytes.
    const size_t usable = (bytes + page - 1) / page * page;
    GuardedPages pages;
    pages.mapping_size = usable + 2 * page;
    void* mapping =
        mmap(nullptr, pages.mapping_size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) {
        ADD_FAILURE() << "mmap: " << std::strerror(errno);
        return GuardedPages{};
    }
    pages.mapping = static_cast<uint8_t*>(mapping);
    pages.begin = pages.mapping + page;
    pages.end = pages.begin + usable;
    if (mprotect(pages.begin, usable, PROT_READ | PROT_WRITE) != 0) {
        ADD_FAILURE() << "mprotect: " << std::strerror(errno);
        unmap_guarded_pages(pages);
    }
    return pages;
}

void unmap_guarded_pages(GuardedPages& pages) {
    if (pages.mapping != nullptr) munmap(pages.mapping, pages.mapping_size);
    pages = GuardedPages{};
}
