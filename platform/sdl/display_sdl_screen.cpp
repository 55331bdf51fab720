// The main thread's half of the SDL2 display: the newest flipped buffer goes
// into the streaming texture and onto the screen at the next message pump.
#include "platform/display_latency.h"
#include "platform/sdl/display_sdl.h"

namespace {

SdlScreenRecorder screen_recorder = nullptr;

void draw(PlatformWindow* window) {
    SDL_Renderer* renderer = window->renderer;
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);  // the borders around the scaled frame
    const SdlChain* chain = window->chain;
    if (chain != nullptr && chain->texture != nullptr && chain->shown_any) {
        SDL_RenderCopy(renderer, chain->texture, nullptr, nullptr);
    }
    SDL_RenderPresent(renderer);
}

}  // namespace

void sdl_screen_show_newest(PlatformWindow* window) {
    if (window == nullptr || window->renderer == nullptr) return;
    SdlChain* chain = window->chain;
    if (chain == nullptr || chain->texture == nullptr) return;
    if ((chain->ready.load(std::memory_order_acquire) & sdl_chain_fresh) == 0) return;
    // Hand the buffer the screen showed so far to the flipper, take the newest.
    const uint32_t newest = chain->ready.exchange(chain->front, std::memory_order_acq_rel);
    chain->front = newest & 3u;
    SDL_UpdateTexture(chain->texture, nullptr, chain->memory[chain->front], chain->pitch);
    chain->shown_any = true;
    draw(window);
    const uint64_t number = chain->flip_number[chain->front];
    const uint64_t skipped = number - chain->last_shown - 1;
    chain->last_shown = number;
    // With vsync the present returned at the blank that put the frame up.
    const uint64_t shown_ns = sdl_steady_ns();
    const uint64_t flip_ns = chain->flip_time_ns[chain->front];
    display_latency_record(static_cast<int64_t>(shown_ns - flip_ns));
    if (screen_recorder != nullptr) screen_recorder(flip_ns, shown_ns, skipped);
}

void sdl_screen_redraw(PlatformWindow* window) {
    if (window != nullptr && window->renderer != nullptr) draw(window);
}

void sdl_screen_set_recorder(SdlScreenRecorder recorder) { screen_recorder = recorder; }
