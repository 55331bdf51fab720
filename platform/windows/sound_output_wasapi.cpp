// The system's own sound output on Windows: WASAPI in shared mode, opened
// directly (SDL's WASAPI driver keeps its IAudioClient to itself), so that the
// device's clock can be read: IAudioClock::GetPosition says how much of the
// stream the device has played and, with it, the performance counter's
// reading at that moment. The player places its position clock on that
// (platform/sdl/module_player.cpp) as it does on Linux from the PulseAudio
// stream's timing.
//
// One thread of its own, woken by the device's event once a device period:
// it reads the clock, then fills what room the device's buffer has through the
// player's fill, in pieces of at most the player's buffer size, under the
// output's lock. The buffer is asked for module_player_server_buffering_ms,
// as much as the player asks a sound server to hold on Linux, and is kept full.
#include <windows.h>
// After windows.h.
#include <audioclient.h>
#include <mmdeviceapi.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "platform/audio_position.h"
#include "platform/module_player.h"
#include "platform/sound_output.h"

namespace {

// The COM identities, spelled out as SDL spells them (no import library needed).
constexpr CLSID clsid_device_enumerator = {
    0xbcde0395, 0xe52f, 0x467c, {0x8e, 0x3d, 0xc4, 0x57, 0x92, 0x91, 0x69, 0x2e}};
constexpr IID iid_device_enumerator = {
    0xa95664d2, 0x9614, 0x4f35, {0xa7, 0x46, 0xde, 0x8d, 0xb6, 0x36, 0x17, 0xe6}};
constexpr IID iid_audio_client = {
    0x1cb9ad4c, 0xdbfa, 0x4c32, {0xb1, 0x78, 0xc2, 0xf5, 0x68, 0xa7, 0x03, 0xb2}};
constexpr IID iid_render_client = {
    0xf294acfc, 0x3146, 0x4483, {0xa7, 0xbf, 0xad, 0xdc, 0xa7, 0xc2, 0x60, 0xe2}};
constexpr IID iid_audio_clock = {
    0xcd63314f, 0x3fba, 0x4a1b, {0x81, 0x2c, 0xef, 0x96, 0x35, 0x87, 0x28, 0xe7}};

// REFERENCE_TIME counts 100 ns.
constexpr REFERENCE_TIME buffer_duration =
    REFERENCE_TIME{module_player_server_buffering_ms} * 10000;
// The longest wait for the device's event before the stop flag is looked at.
constexpr DWORD wake_timeout_ms = 200;

template <typename T>
void release(T*& object) {
    if (object) object->Release();
    object = nullptr;
}

// The device's objects: the output's thread alone makes, uses and releases them.
struct Device {
    IMMDeviceEnumerator* enumerator = nullptr;
    IMMDevice* endpoint = nullptr;
    IAudioClient* client = nullptr;
    IAudioRenderClient* render = nullptr;
    IAudioClock* clock = nullptr;
    UINT64 clock_frequency = 0;
};

struct Output {
    std::thread thread;
    std::mutex fill_lock;
    std::atomic<bool> stop{false};
    HANDLE wake = nullptr;
    SoundOutputFill fill = nullptr;
    uint32_t rate = 0;
    uint32_t piece_frames = 0;
    // The device's buffer, in frames: written by the thread before it says
    // the open went well.
    uint32_t buffer_frames = 0;
    // The thread's own (read by fill, on the thread).
    int64_t frames_written = 0;
    bool timing_fresh = false;
    SoundOutputTiming timing = {};
    // The least the device held at a wake once started (-1: not yet woken).
    int64_t least_held = -1;
};

Output output;

// The thread's word on the open, waited for by open.
struct Setup {
    std::mutex lock;
    std::condition_variable done_signal;
    bool done = false;
    bool opened = false;
};

int64_t now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int64_t counter_now_100ns() {
    LARGE_INTEGER count;
    LARGE_INTEGER frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return audio_position_counter_to_100ns(count.QuadPart, frequency.QuadPart);
}

void release_device(Device* device) {
    if (device->client) device->client->Stop();
    release(device->clock);
    release(device->render);
    release(device->client);
    release(device->endpoint);
    release(device->enumerator);
}

// Our format as it is, where the device's mixer takes it (Wine's does), else
// with Windows' own converter (Windows 8 on). A client whose Initialize
// failed is not tried again: a fresh one is activated for each.
bool initialize_client(Device* device, uint32_t rate) {
    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = rate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 4;
    format.nAvgBytesPerSec = rate * 4;
    const DWORD flags[] = {AUDCLNT_STREAMFLAGS_EVENTCALLBACK,
                           AUDCLNT_STREAMFLAGS_EVENTCALLBACK | AUDCLNT_STREAMFLAGS_AUTOCONVERTPCM |
                               AUDCLNT_STREAMFLAGS_SRC_DEFAULT_QUALITY};
    for (const DWORD f : flags) {
        release(device->client);
        if (FAILED(device->endpoint->Activate(iid_audio_client, CLSCTX_ALL, nullptr,
                                              reinterpret_cast<void**>(&device->client)))) {
            return false;
        }
        if (SUCCEEDED(device->client->Initialize(AUDCLNT_SHAREMODE_SHARED, f, buffer_duration, 0,
                                                 &format, nullptr))) {
            return true;
        }
    }
    release(device->client);
    return false;
}

bool open_device(Device* device) {
    UINT32 frames = 0;
    if (FAILED(CoCreateInstance(clsid_device_enumerator, nullptr, CLSCTX_ALL, iid_device_enumerator,
                                reinterpret_cast<void**>(&device->enumerator))) ||
        FAILED(device->enumerator->GetDefaultAudioEndpoint(eRender, eConsole, &device->endpoint)) ||
        !initialize_client(device, output.rate) ||
        FAILED(device->client->SetEventHandle(output.wake)) ||
        FAILED(device->client->GetBufferSize(&frames)) || frames == 0 ||
        FAILED(device->client->GetService(iid_render_client,
                                          reinterpret_cast<void**>(&device->render))) ||
        FAILED(device->client->GetService(iid_audio_clock,
                                          reinterpret_cast<void**>(&device->clock))) ||
        FAILED(device->clock->GetFrequency(&device->clock_frequency)) ||
        device->clock_frequency == 0) {
        return false;
    }
    output.buffer_frames = frames;
    return true;
}

// The clock's reading, kept for the next fill to take.
void read_clock(Device* device) {
    UINT64 position = 0;
    UINT64 stamp = 0;
    if (FAILED(device->clock->GetPosition(&position, &stamp))) return;
    DeviceClockReading reading;
    reading.position = position;
    reading.frequency = device->clock_frequency;
    reading.stamp_100ns = static_cast<int64_t>(stamp);
    reading.counter_now_100ns = counter_now_100ns();
    reading.now_ns = now_ns();
    if (audio_position_heard_from_device_clock(reading, output.rate, &output.timing.at_ns,
                                               &output.timing.heard_frame)) {
        output.timing_fresh = true;
    }
}

// Fills the room in the device's buffer. False when the device has gone.
// started: the device plays, and what it still holds counts for the report.
bool fill_room(Device* device, bool started) {
    UINT32 padding = 0;
    if (FAILED(device->client->GetCurrentPadding(&padding))) return false;
    if (started && (output.least_held < 0 || padding < output.least_held)) {
        output.least_held = padding;
    }
    uint32_t room = output.buffer_frames > padding ? output.buffer_frames - padding : 0;
    while (room > 0) {
        const uint32_t frames = std::min(room, output.piece_frames);
        BYTE* data = nullptr;
        if (FAILED(device->render->GetBuffer(frames, &data))) return false;
        {
            const std::lock_guard<std::mutex> hold(output.fill_lock);
            output.fill(reinterpret_cast<int16_t*>(data), frames);
        }
        device->render->ReleaseBuffer(frames, 0);
        output.frames_written += frames;
        room -= frames;
    }
    return true;
}

void run(Setup* setup) {
    const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    Device device;
    // The buffer full of the player's silence before the device starts.
    const bool opened = com && open_device(&device) && fill_room(&device, false) &&
                        SUCCEEDED(device.client->Start());
    {
        const std::lock_guard<std::mutex> hold(setup->lock);
        setup->opened = opened;
        setup->done = true;
    }
    setup->done_signal.notify_one();
    bool playing = opened;
    while (playing && !output.stop.load(std::memory_order_acquire)) {
        WaitForSingleObject(output.wake, wake_timeout_ms);
        if (output.stop.load(std::memory_order_acquire)) break;
        read_clock(&device);
        // A device that has gone (unplugged, its server ended) plays no
        // more; the player's clock then holds its position.
        playing = fill_room(&device, true);
    }
    release_device(&device);
    if (com) CoUninitialize();
    // Stopped by close alone: a device that went still waits for it.
    while (!output.stop.load(std::memory_order_acquire)) {
        WaitForSingleObject(output.wake, wake_timeout_ms);
    }
}

bool wasapi_open(uint32_t rate, uint32_t buffer_frames, SoundOutputFill fill) {
    output.rate = rate;
    output.piece_frames = buffer_frames;
    output.fill = fill;
    output.buffer_frames = 0;
    output.frames_written = 0;
    output.timing_fresh = false;
    output.least_held = -1;
    output.stop.store(false);
    output.wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!output.wake) return false;
    Setup setup;
    output.thread = std::thread(run, &setup);
    bool opened = false;
    {
        std::unique_lock<std::mutex> hold(setup.lock);
        setup.done_signal.wait(hold, [&setup] { return setup.done; });
        opened = setup.opened;
    }
    if (!opened) {
        output.stop.store(true, std::memory_order_release);
        SetEvent(output.wake);
        output.thread.join();
        CloseHandle(output.wake);
        output.wake = nullptr;
    }
    return opened;
}

uint32_t wasapi_buffer_frames() { return output.buffer_frames; }

void wasapi_lock() { output.fill_lock.lock(); }

void wasapi_unlock() { output.fill_lock.unlock(); }

void wasapi_close() {
    if (!output.thread.joinable()) return;
    output.stop.store(true, std::memory_order_release);
    SetEvent(output.wake);
    output.thread.join();
    CloseHandle(output.wake);
    output.wake = nullptr;
}

int64_t wasapi_frames_written() { return output.frames_written; }

bool wasapi_take_timing(SoundOutputTiming* timing) {
    if (!output.timing_fresh) return false;
    *timing = output.timing;
    output.timing_fresh = false;
    return true;
}

int64_t wasapi_least_held_frames() { return output.least_held; }

const SoundOutputOps wasapi_output = {
    "wasapi (direct)",     wasapi_open,        wasapi_buffer_frames,
    wasapi_lock,           wasapi_unlock,      wasapi_close,
    wasapi_frames_written, wasapi_take_timing, wasapi_least_held_frames};

}  // namespace

// SDL's drivers when SDL_AUDIODRIVER names them (the user's choice, or the
// tests' disk and dummy drivers); WASAPI directly otherwise, and SDL's again
// where that cannot open.
const SoundOutputOps* system_sound_output() {
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    if (driver && *driver) return nullptr;
    return &wasapi_output;
}
