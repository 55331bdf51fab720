// Loading the display library by file name. There is one library to load:
// "ddraw.dll" (any letter case, as file names go on the platform the show was
// made for) is our SDL2 display library; every other name fails to load.
#include <strings.h>

#include <cstring>

#include "platform/display_library.h"
#include "platform/sdl/display_sdl.h"

struct LoadedLibrary {
    const char* file_name;
    int32_t references;
};

namespace {

LoadedLibrary display_library_image = {"ddraw.dll", 0};

LibraryHandle real_load_library(const char* file_name) {
    if (file_name == nullptr || strcasecmp(file_name, display_library_image.file_name) != 0) {
        return nullptr;
    }
    ++display_library_image.references;
    return &display_library_image;
}

void* real_get_proc_address(LibraryHandle library, const char* name) {
    if (library != &display_library_image || library->references <= 0 || name == nullptr) {
        return nullptr;
    }
    // Entry point names are matched exactly.
    if (std::strcmp(name, "DirectDrawCreate") == 0) {
        return reinterpret_cast<void*>(&sdl_direct_draw_create);
    }
    return nullptr;
}

void real_free_library(LibraryHandle library) {
    if (library == &display_library_image && library->references > 0) --library->references;
}

}  // namespace

const LibraryOps real_library_ops = {real_load_library, real_get_proc_address, real_free_library};
const LibraryOps* library_ops = &real_library_ops;
