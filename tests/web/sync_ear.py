#!/usr/bin/env python3
"""The browser sync run's two ears, on the monotonic clock (CLOCK_MONOTONIC,
which node's process.hrtime and Chromium's own clock read too):

  sync_ear.py OUT_DIR SECONDS X,Y,W,H

- the sound: the monitor of the PulseAudio server's default sink (the server
  named by PULSE_SERVER), read 88 frames (2 ms) at a time through
  libpulse-simple; OUT_DIR/monitor.raw gets the samples (stereo s16le,
  44,100 Hz) and OUT_DIR/monitor_reads.txt one line per read: the time it
  returned and the frames recorded once it had;
- the screen: the rectangle X,Y,W,H of the X server's root window (DISPLAY),
  read whole with XGetSubImage in a loop; OUT_DIR/screen.txt gets one line
  per change of its contents: the time the read that saw the change began,
  the time the read before it ended, and a CRC of the new contents.

Chromium draws its window into the X server itself, so what the root window
holds is what a viewer sees, seen from outside the browser. Prints "ready"
once both ears run, and stops after SECONDS.
"""
import ctypes
import ctypes.util
import os
import sys
import threading
import time
import zlib

RATE = 44100
READ_FRAMES = 88


class SampleSpec(ctypes.Structure):
    _fields_ = [("format", ctypes.c_int), ("rate", ctypes.c_uint32), ("channels", ctypes.c_uint8)]


class BufferAttr(ctypes.Structure):
    _fields_ = [(name, ctypes.c_uint32) for name in ("maxlength", "tlength", "prebuf", "minreq", "fragsize")]


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


def record_monitor(out_dir, until_ns, ready, failures):
    pulse = ctypes.CDLL(ctypes.util.find_library("pulse-simple") or "libpulse-simple.so.0")
    pulse.pa_simple_new.restype = ctypes.c_void_p
    pulse.pa_simple_new.argtypes = [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int, ctypes.c_char_p,
                                    ctypes.c_char_p, ctypes.POINTER(SampleSpec), ctypes.c_void_p,
                                    ctypes.POINTER(BufferAttr), ctypes.POINTER(ctypes.c_int)]
    pulse.pa_simple_read.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_size_t,
                                     ctypes.POINTER(ctypes.c_int)]
    pulse.pa_simple_free.argtypes = [ctypes.c_void_p]
    spec = SampleSpec(3, RATE, 2)  # PA_SAMPLE_S16LE
    bytes_per_read = 4 * READ_FRAMES
    attr = BufferAttr(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, bytes_per_read)
    error = ctypes.c_int(0)
    stream = pulse.pa_simple_new(None, b"quorvel sync ear", 2, b"quorvel_sink.monitor", b"monitor",
                                 ctypes.byref(spec), None, ctypes.byref(attr), ctypes.byref(error))
    if not stream:
        failures.append("cannot record the sink's monitor (pulse error %d)" % error.value)
        ready.set()
        return
    buffer = ctypes.create_string_buffer(bytes_per_read)
    frames = 0
    with open(os.path.join(out_dir, "monitor.raw"), "wb") as raw, \
            open(os.path.join(out_dir, "monitor_reads.txt"), "w") as reads:
        ready.set()
        while time.monotonic_ns() < until_ns:
            if pulse.pa_simple_read(stream, buffer, bytes_per_read, ctypes.byref(error)) < 0:
                failures.append("monitor read failed (pulse error %d)" % error.value)
                break
            now = time.monotonic_ns()
            frames += READ_FRAMES
            raw.write(buffer.raw)
            reads.write("%d %d\n" % (now, frames))
    pulse.pa_simple_free(stream)


def watch_screen(out_dir, until_ns, rect, ready, failures):
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XGetImage.restype = ctypes.POINTER(XImage)
    x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                              ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x11.XGetSubImage.restype = ctypes.POINTER(XImage)
    x11.XGetSubImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                 ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int,
                                 ctypes.POINTER(XImage), ctypes.c_int, ctypes.c_int]
    display = x11.XOpenDisplay(None)
    if not display:
        failures.append("cannot open the X display %s" % os.environ.get("DISPLAY"))
        ready.set()
        return
    root = x11.XDefaultRootWindow(display)
    x, y, w, h = rect
    all_planes, z_pixmap = 0xFFFFFFFF, 2
    image = x11.XGetImage(display, root, x, y, w, h, all_planes, z_pixmap)
    if not image:
        failures.append("cannot read the screen")
        ready.set()
        return
    size = image.contents.bytes_per_line * h
    last_crc = None
    previous_end = time.monotonic_ns()
    with open(os.path.join(out_dir, "screen.txt"), "w") as out:
        ready.set()
        while time.monotonic_ns() < until_ns:
            begun = time.monotonic_ns()
            x11.XGetSubImage(display, root, x, y, w, h, all_planes, z_pixmap, image, 0, 0)
            ended = time.monotonic_ns()
            crc = zlib.crc32(ctypes.string_at(image.contents.data, size))
            if crc != last_crc:
                out.write("%d %d %08x\n" % (begun, previous_end, crc))
                last_crc = crc
            previous_end = ended
            time.sleep(0.0005)


def main():
    out_dir, seconds, rect = sys.argv[1], float(sys.argv[2]), [int(v) for v in sys.argv[3].split(",")]
    until_ns = time.monotonic_ns() + int(seconds * 1e9)
    failures = []
    sound_ready, screen_ready = threading.Event(), threading.Event()
    ears = [threading.Thread(target=record_monitor, args=(out_dir, until_ns, sound_ready, failures)),
            threading.Thread(target=watch_screen, args=(out_dir, until_ns, rect, screen_ready, failures))]
    for ear in ears:
        ear.start()
    sound_ready.wait()
    screen_ready.wait()
    print("ready" if not failures else "failed: " + "; ".join(failures), flush=True)
    for ear in ears:
        ear.join()
    if failures:
        print("failed: " + "; ".join(failures), file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
