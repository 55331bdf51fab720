// Loaded into the real intro with LD_PRELOAD by the end-to-end tests: notes,
// with the monotonic clock, every frame the intro puts on the screen (a hash
// of the texture it uploaded, taken when the picture is presented) and every
// buffer SDL's disk audio driver writes (the file's length after it). The
// intro itself is not changed in any way; the shim only watches the calls it
// makes into SDL and SDL makes into the C library.
//
// Trace lines, one per event, in QUORVEL_TRACE_FILE:
//   F <ns> <hash>   a new frame reached the screen
//   A <ns> <bytes>  the sound file has grown to this length
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

int trace_fd = -1;
std::atomic<FILE*> audio_file{nullptr};
std::atomic<uint64_t> audio_bytes{0};
// Main thread only (SDL's rendering calls).
uint64_t uploaded_hash = 0;
bool uploaded = false;

uint64_t now_ns() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<uint64_t>(t.tv_sec) * 1000000000u + static_cast<uint64_t>(t.tv_nsec);
}

void trace(char kind, uint64_t ns, uint64_t value) {
    if (trace_fd < 0) return;
    char line[64];
    const int n =
        std::snprintf(line, sizeof line, "%c %llu %llu\n", kind,
                      static_cast<unsigned long long>(ns), static_cast<unsigned long long>(value));
    // One small append is one atomic write: no lock between the threads.
    if (n > 0) (void)!write(trace_fd, line, static_cast<size_t>(n));
}

__attribute__((constructor)) void open_trace() {
    const char* path = std::getenv("QUORVEL_TRACE_FILE");
    if (path && *path)
        trace_fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
}

template <typename F>
F next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// 64-bit FNV-1a over the rows of a 640-pixel, 32-bit frame.
uint64_t frame_hash(const void* pixels, int pitch, int rows) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (int y = 0; y < rows; ++y) {
        const auto* row = static_cast<const uint8_t*>(pixels) + static_cast<ptrdiff_t>(y) * pitch;
        for (int i = 0; i < 640 * 4; ++i) {
            hash ^= row[i];
            hash *= 0x100000001b3ull;
        }
    }
    return hash;
}

bool is_audio_file(const char* path) {
    const char* audio = std::getenv("SDL_DISKAUDIOFILE");
    return path && audio && std::strcmp(path, audio) == 0;
}

FILE* note_open(FILE* file, const char* path) {
    if (file && is_audio_file(path)) {
        audio_bytes.store(0);
        audio_file.store(file);
    }
    return file;
}

}  // namespace

extern "C" {

int SDL_UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels, int pitch) {
    static const auto real =
        next<int (*)(SDL_Texture*, const SDL_Rect*, const void*, int)>("SDL_UpdateTexture");
    int width = 0, height = 0;
    Uint32 format = 0;
    if (rect == nullptr && SDL_QueryTexture(texture, &format, nullptr, &width, &height) == 0 &&
        width == 640 && height == 480 && SDL_BYTESPERPIXEL(format) == 4) {
        uploaded_hash = frame_hash(pixels, pitch, height);
        uploaded = true;
    }
    return real(texture, rect, pixels, pitch);
}

void SDL_RenderPresent(SDL_Renderer* renderer) {
    static const auto real = next<void (*)(SDL_Renderer*)>("SDL_RenderPresent");
    real(renderer);
    if (uploaded) {
        trace('F', now_ns(), uploaded_hash);
        uploaded = false;
    }
}

FILE* fopen(const char* path, const char* mode) {
    static const auto real = next<FILE* (*)(const char*, const char*)>("fopen");
    return note_open(real(path, mode), path);
}

FILE* fopen64(const char* path, const char* mode) {
    static const auto real = next<FILE* (*)(const char*, const char*)>("fopen64");
    return note_open(real(path, mode), path);
}

size_t fwrite(const void* data, size_t size, size_t count, FILE* stream) {
    static const auto real = next<size_t (*)(const void*, size_t, size_t, FILE*)>("fwrite");
    if (stream != audio_file.load()) return real(data, size, count, stream);
    // Noted when handed over: the disk driver plays a buffer out from here.
    const uint64_t at = now_ns();
    const size_t written = real(data, size, count, stream);
    trace('A', at, audio_bytes.fetch_add(written * size) + written * size);
    return written;
}

}  // extern "C"
