// Guarded pages on Windows: reserved and committed with no access, the
// usable middle then opened for reading and writing.
#include <gtest/gtest.h>
#include <windows.h>

#include "tests/support/guarded_pages.h"

GuardedPages map_guarded_pages(size_t bytes) {
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    const size_t page = system.dwPageSize;
    // Rounds bytes up to whole pages, so a request for 1 byte with 4096-byte pages gives one
    // usable page between the two guard pages.
    const size_t usable = (bytes + page - 1) / page * page;
    GuardedPages pages;
    pages.mapping_size = usable + 2 * page;
    void* mapping =
        VirtualAlloc(nullptr, pages.mapping_size, MEM_RESERVE | MEM_COMMIT, PAGE_NOACCESS);
    if (mapping == nullptr) {
        ADD_FAILURE() << "VirtualAlloc: error " << GetLastError();
        return GuardedPages{};
    }
    pages.mapping = static_cast<uint8_t*>(mapping);
    pages.begin = pages.mapping + page;
    pages.end = pages.begin + usable;
    DWORD old = 0;
    if (VirtualProtect(pages.begin, usable, PAGE_READWRITE, &old) == 0) {
        ADD_FAILURE() << "VirtualProtect: error " << GetLastError();
        // unmap_guarded_pages resets pages, so a failed protect returns an empty GuardedPages.
        unmap_guarded_pages(pages);
    }
    return pages;
}

void unmap_guarded_pages(GuardedPages& pages) {
    // MEM_RELEASE takes a size of 0 and the base address that VirtualAlloc returned.
    if (pages.mapping != nullptr) VirtualFree(pages.mapping, 0, MEM_RELEASE);
    pages = GuardedPages{};
}
