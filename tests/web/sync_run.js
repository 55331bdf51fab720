// Picture against sound in a real, headed Chromium: does each beat's jolt
// reach the screen with its snare? The page plays through a private
// PulseAudio server (one null sink at 44,100 Hz, tests/e2e/sound_server.sh)
// onto a private X server (Xvfb, 640x480, so the page's canvas fills it at
// scale 1), and tests/web/sync_ear.py records the sink's monitor and reads
// the screen, both on the monotonic clock.
//
//   node tests/web/sync_run.js [SECONDS [BUILD]]   BUILD: simd128 (the page's
//                                                  own choice here) or scalar
//   QUORVEL_WEB_DIR, QUORVEL_WEB_BUILD, QUORVEL_NATIVE_WAV as for web_test.js
//
// The screen's ear is outside the browser: Chromium puts its window's pixels
// into the X server, and the ear reads the root window in a loop (about a
// read a millisecond), so a change is seen when a viewer would see it (Xvfb
// has no refresh to wait for beyond that). Which of the show's frames a
// change brought is told by the page: it logs, from requestAnimationFrame,
// when each turn's frame reached the canvas; the first screen change after
// that is that frame's arrival (the frames are 50 ms apart, the page-to-
// screen time is printed so that the pairing can be judged). Which frames
// began a beat's shake is found by drawing the run again with the engine
// (capture_web_jolts). The snare: the song as the native capture renders
// it is found in the recording, and the beat row's first frame is heard when
// the monitor's reads say that frame was played. Which beats a held page or
// machine excuses, and the verdict on the rest, is sync_rule.js's.
//
// QUORVEL_SYNC_OUTPUT_DELAY=off runs the page with its output delay left out
// (QUORVEL_WEB_OUTPUT_DELAY=off, platform/web/sound_output_web.cpp), to show
// what allowing for it does; such a run reports and is not judged.
"use strict";
const childProcess = require("node:child_process");
const fs = require("node:fs");
const http = require("node:http");
const os = require("node:os");
const path = require("node:path");
const puppeteer = require("puppeteer-core");
const syncRule = require("./sync_rule.js");

const source = process.env.QUORVEL_SOURCE_DIR || path.resolve(__dirname, "../..");
const webDir = process.env.QUORVEL_WEB_DIR || path.join(source, "build/web");
const webBuild = process.env.QUORVEL_WEB_BUILD || path.join(source, "build-web");
const nativeWav = process.env.QUORVEL_NATIVE_WAV;
const seconds = Number(process.argv[2] || 45);
const wantedBuild = process.argv[3] || "simd128";
const rate = 44100, framesPerRow = 5292;  // 120 ms a row
const delayOff = process.env.QUORVEL_SYNC_OUTPUT_DELAY === "off";

const monoNs = () => process.hrtime.bigint();  // CLOCK_MONOTONIC, as the ear's

function serve(request, response) {
  const name = new URL(request.url, "http://localhost").pathname;
  const file = name.startsWith("/test/")
    ? (name === "/test/capture.html" ? path.join(__dirname, "capture.html") : path.join(webBuild, path.basename(name)))
    : path.join(webDir, name === "/" ? "index.html" : path.basename(name));
  fs.readFile(file, (error, body) => {
    if (error) { response.writeHead(404); response.end(); return; }
    const types = { ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".wasm": "application/wasm" };
    response.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream" });
    response.end(body);
  });
}

function startXvfb() {
  return new Promise((resolve, reject) => {
    const xvfb = childProcess.spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "640x480x24", "-nolisten", "tcp"],
      { stdio: ["ignore", "ignore", "ignore", "pipe"] });
    let text = "";
    xvfb.stdio[3].on("data", d => {
      text += d;
      if (text.includes("\n")) resolve({ xvfb, display: ":" + text.trim() });
    });
    xvfb.on("exit", code => reject(new Error(`Xvfb ended (${code})`)));
  });
}

const median = syncRule.median;

// Where the song begins in the recording: the first loud frame of each gives
// a first guess, the smallest difference over a stretch the frame. The
// browser's float path may move a sample by a step or two, so the match is
// the least difference, not an equality; it is checked again further on.
function songOffset(recording, song, near) {
  const loud = (s, from) => { for (let i = from; i < s.length / 2; ++i) if (Math.abs(s[2 * i]) > 1000) return i; return -1; };
  const songLoud = loud(song, 0), recLoud = loud(recording, 0);
  if (songLoud < 0 || recLoud < 0) return null;
  const guess = near === undefined ? recLoud - songLoud : near;
  // Near the start, or (checking a found offset) ten seconds before the
  // recording's end.
  const at = near === undefined ? songLoud : Math.max(songLoud, recording.length / 2 - near - 10 * rate);
  let best = null;
  for (let offset = guess - 3000; offset <= guess + 3000; ++offset) {
    let diff = 0;
    for (let i = at; i < at + 2048 && diff < (best ? best.diff : Infinity); ++i) {
      const r = i + offset;
      if (r < 0 || r >= recording.length / 2 || i >= song.length / 2) { diff = Infinity; break; }
      diff += Math.abs(recording[2 * r] - song[2 * i]) + Math.abs(recording[2 * r + 1] - song[2 * i + 1]);
    }
    if (!best || diff < best.diff) best = { offset, diff, at };
  }
  return best;
}

// The song's offset in the recording at one song frame: a stretch of the
// song from a little before it, matched within a second either side of the
// offset found before.
function songOffsetAt(recording, song, songFrame, previous) {
  const at = Math.max(0, songFrame - 4096);
  let best = null;
  for (let offset = previous - rate; offset <= previous + rate; ++offset) {
    let diff = 0, loud = 0;
    for (let i = at; i < at + 4096 && diff < (best ? best.diff : Infinity); i += 1) {
      const r = i + offset;
      if (r < 0 || r >= recording.length / 2 || i >= song.length / 2) { diff = Infinity; break; }
      diff += Math.abs(recording[2 * r] - song[2 * i]) + Math.abs(recording[2 * r + 1] - song[2 * i + 1]);
      loud += Math.abs(song[2 * i]);
    }
    if (!best || diff < best.diff) best = { offset, diff, loud };
  }
  // A match must be far closer than the sound itself is loud.
  return best && best.diff < best.loud / 8 ? best : null;
}

// When a recorded frame was played: the first read back after a lull
// brings a block of the sink's sound that it posted as it began to play it,
// so that read's time, less the frames of it before the one asked about,
// bounds when the frame played; the earliest bound within a second is taken.
function heardNs(reads, frame) {
  let best = Infinity;
  for (let i = 1; i < reads.length; ++i) {
    if (reads[i].ns - reads[i - 1].ns < 1e6) continue;  // not after a lull
    const blockStart = reads[i - 1].frames;  // recorded before this read
    if (Math.abs(blockStart - frame) > rate) continue;
    best = Math.min(best, reads[i].ns + ((frame - blockStart) / rate) * 1e9);
  }
  return best;
}

async function main() {
  if (!nativeWav) throw new Error("QUORVEL_NATIVE_WAV: the native capture's soundtrack is needed");
  const work = fs.mkdtempSync(path.join(os.tmpdir(), "quorvel-sync-"));
  const serverDir = path.join(work, "pulse");
  const cleanups = [];
  const cleanup = () => { for (const c of cleanups.reverse()) { try { c(); } catch (e) { /* going anyway */ } } };
  process.on("SIGINT", () => { cleanup(); process.exit(130); });
  try {
    childProcess.execFileSync(path.join(source, "tests/e2e/sound_server.sh"), ["pulseaudio", serverDir], { stdio: "inherit" });
    cleanups.push(() => childProcess.execFileSync(path.join(source, "tests/e2e/sound_server.sh"), ["stop", serverDir]));
    const soundEnv = Object.fromEntries(fs.readFileSync(path.join(serverDir, "env"), "utf8").trim().split("\n").map(l => l.split(/=(.*)/s).slice(0, 2)));
    const { xvfb, display } = await startXvfb();
    cleanups.push(() => xvfb.kill());
    const env = { ...process.env, ...soundEnv, DISPLAY: display };

    const server = http.createServer(serve);
    await new Promise(r => server.listen(0, "127.0.0.1", r));
    cleanups.push(() => server.close());
    const base = `http://127.0.0.1:${server.address().port}`;

    const profile = fs.mkdtempSync(path.join(work, "chromium-"));
    const browser = await puppeteer.launch({
      executablePath: "/usr/bin/chromium", headless: false, env, defaultViewport: null,
      ignoreDefaultArgs: ["--enable-automation"],
      args: ["--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-quic", "--disable-sync",
        "--disable-background-networking", "--disable-component-update", "--window-position=0,0",
        "--window-size=640,480", "--kiosk", "--autoplay-policy=no-user-gesture-required",
        `--user-data-dir=${profile}`],
    });
    cleanups.push(() => browser.process() && browser.process().kill("SIGKILL"));
    const page = (await browser.pages())[0] || await browser.newPage();
    const problems = [];
    page.on("pageerror", e => problems.push(String(e)));
    page.on("console", m => { if (m.type() === "error") problems.push(m.text()); });
    await page.goto(base + (wantedBuild === "scalar" ? "/?simd=0" : "/"), { waitUntil: "load" });
    // When each turn's frame reached the canvas, from the page's frames.
    await page.evaluate(() => {
      window.syncLog = [];
      let last = -1;
      const look = () => {
        const show = window.quorvelPage.show;
        if (show && window.quorvelPage.state === "running") {
          const t = show._quorvel_web_shown_turn();
          if (t !== last) { window.syncLog.push([performance.now(), t]); last = t; }
        }
        requestAnimationFrame(look);
      };
      requestAnimationFrame(look);
    });
    // The page's clock against the monotonic one: the reading with the
    // shortest round trip, its middle.
    let clockMap = null;
    for (let i = 0; i < 20; ++i) {
      const before = monoNs();
      const p = await page.evaluate(() => performance.now());
      const after = monoNs();
      const trip = Number(after - before);
      if (!clockMap || trip < clockMap.trip) clockMap = { trip, offsetNs: Number(before) + trip / 2 - p * 1e6 };
    }
    const toMono = ms => ms * 1e6 + clockMap.offsetNs;

    const ear = childProcess.spawn("python3", [path.join(__dirname, "sync_ear.py"), work, String(seconds + 4), "0,236,640,8"],
      { env, stdio: ["ignore", "pipe", "inherit"] });
    cleanups.push(() => ear.kill());
    const earDone = new Promise(resolve => ear.on("exit", resolve));
    await new Promise((resolve, reject) => {
      ear.stdout.on("data", d => (String(d).includes("ready") ? resolve() : reject(new Error(String(d)))));
      ear.on("exit", code => reject(new Error(`the ear ended (${code})`)));
    });
    if (delayOff) await page.evaluate(() => { window.quorvelPage.env.QUORVEL_WEB_OUTPUT_DELAY = "off"; });
    // The machine's stalls: this process's own timer, due every 5 ms, seen
    // late (the whole machine was held, not only the page).
    const ticks = [];
    const ticker = setInterval(() => ticks.push(Number(monoNs()) / 1e6), 5);
    cleanups.push(() => clearInterval(ticker));
    const clickedAt = Number(monoNs()) / 1e6;
    await page.click("#start");
    const delays = [];
    // By the clock, not by the count: on a busy machine each look takes a while.
    const endAt = clickedAt + 1000 * seconds;
    while (Number(monoNs()) / 1e6 < endAt) {
      await new Promise(r => setTimeout(r, Math.min(1000, Math.max(1, endAt - Number(monoNs()) / 1e6))));
      const d = await page.evaluate(() => window.quorvelPage.show ? window.quorvelPage.show._quorvel_web_output_delay_ms() : -1);
      if (d > 0) delays.push(d);
    }
    clearInterval(ticker);
    const live = await page.evaluate(() => {
      const s = window.quorvelPage.show, n = s._quorvel_web_turn_count(), at = s._quorvel_web_turns();
      const sound = s.quorvelSound;
      return { build: window.quorvelPage.build, turns: Array.from(s.HEAPU8.slice(at, at + 8 * n)), log: window.syncLog,
        soundOutput: s._quorvel_web_sound_output ? s.UTF8ToString(s._quorvel_web_sound_output()) : "script processor",
        worklet: sound ? { dryFrames: sound.dryFrames, gaps: sound.gaps } : null,
        firstSound: sound ? sound.firstSound : -1, timings: sound ? sound.timings : [],
        paintWaitMs: s.quorvelPaint ? s.quorvelPaint.median : null,
        fullScreen: !!document.fullscreenElement, canvas: document.getElementById("canvas").getBoundingClientRect().toJSON(),
        baseLatency: window.quorvelPage.audio.baseLatency, outputLatency: window.quorvelPage.audio.outputLatency };
    });
    await page.keyboard.press("Escape");
    await earDone;
    fs.writeFileSync(path.join(work, "live.json"), JSON.stringify({ live, clockMap }));

    // Which drawing turns began a beat's shake.
    const capturePage = await browser.newPage();
    await capturePage.goto(base + "/test/capture.html", { waitUntil: "load" });
    const marks = await capturePage.evaluate(async turns => {
      const program = await createCapture({});
      const at = program._malloc(turns.length), out = program._malloc(turns.length / 8);
      program.HEAPU8.set(turns, at);
      program._capture_web_jolts(at, turns.length / 8, out);
      return Array.from(program.HEAPU8.slice(out, out + turns.length / 8));
    }, live.turns);
    await browser.close();

    // The ears' records.
    const reads = fs.readFileSync(path.join(work, "monitor_reads.txt"), "utf8").trim().split("\n")
      .map(l => { const [ns, frames] = l.split(" ").map(Number); return { ns, frames }; });
    const rawBytes = fs.readFileSync(path.join(work, "monitor.raw"));
    const recording = new Int16Array(rawBytes.buffer, rawBytes.byteOffset, rawBytes.length >> 1);
    const wav = fs.readFileSync(nativeWav);
    const song = new Int16Array(wav.buffer.slice(wav.byteOffset + 44, wav.byteOffset + wav.length));
    const screen = fs.readFileSync(path.join(work, "screen.txt"), "utf8").trim().split("\n")
      .map(l => { const [begun, before] = l.split(" ").map(Number); return (begun + before) / 2; });

    const found = songOffset(recording, song);
    if (!found) throw new Error("the song is not in the recording");
    const late = songOffset(recording, song, found.offset);
    const turn = i => ({ order: live.turns[8 * i] | (live.turns[8 * i + 1] << 8), row: live.turns[8 * i + 2] | (live.turns[8 * i + 3] << 8) });
    // Each canvas change paired with the first screen change after it.
    const arrivals = new Map(), pageToScreen = [];
    for (const [ms, t] of live.log) {
      if (t < 0) continue;
      const m = toMono(ms);
      const s = screen.find(ns => ns >= m - 2e6);
      // A frame whose strip of the screen did not change has no arrival.
      if (s === undefined || s - m > 50e6) continue;
      arrivals.set(t, s);
      pageToScreen.push((s - m) / 1e6);
    }
    // The stalls (sync_rule.js): the page's, from its frames reaching the
    // canvas, and the machine's, from this process's timer.
    const canvasTimes = new Map(live.log.filter(([, t]) => t >= 0).map(([ms, t]) => [t, toMono(ms) / 1e6]));
    const pageStalls = syncRule.stallsIn(live.log.filter(([, t]) => t >= 0).map(([ms]) => toMono(ms) / 1e6));
    const machineStalls = syncRule.stallsIn(ticks);
    const stalls = [...pageStalls, ...machineStalls];
    // Every beat of the run, with what was seen and heard of it: those shown
    // a second or more before the ear stopped recording.
    const recordedTo = reads.length ? reads[reads.length - 1].ns / 1e6 : 0;
    const beats = [];
    let offset = found.offset, matched = false;
    for (let i = 0; i < marks.length; ++i) {
      if (!marks[i]) continue;
      const { order, row } = turn(i);
      // A frame the canvas never showed (another went up before the page's
      // next look) is placed at the next one that it did.
      let shownAt = canvasTimes.get(i);
      if (shownAt === undefined) {
        const next = live.log.find(([, t]) => t > i);
        if (!next) continue;  // drawn as the run ended
        shownAt = toMono(next[0]) / 1e6;
      }
      if (shownAt > recordedTo - 1000) continue;
      // Where the song stands in the recording near this beat: a gap in
      // the sound (the browser's output ran dry) moves it on.
      // The first beat matched sets where the song stands, and only a move
      // between beats is a gap: the match at the song's opening has
      // disagreed with the first beat's in runs whose output never ran dry.
      const near = songOffsetAt(recording, song, (order * 64 + row) * framesPerRow, offset);
      const gap = !!near && matched && near.offset !== offset;
      if (near) { offset = near.offset; matched = true; }
      const snare = near ? heardNs(reads, (order * 64 + row) * framesPerRow + offset) : Infinity;
      beats.push({ row: order * 64 + row, shownAt, offset,
        screenAt: arrivals.has(i) ? arrivals.get(i) / 1e6 : null,
        snareAt: Number.isFinite(snare) ? snare / 1e6 : null, gap });
    }
    const verdict = syncRule.judge(beats, stalls, clickedAt);
    // The worklet's clock against the ear: when each of its timings says our
    // first sound was heard, against when the monitor played it.
    let soundClockMs = null;
    if (live.firstSound >= 0 && live.timings.length) {
      let first = 0;
      while (2 * first < recording.length && recording[2 * first] === 0 && recording[2 * first + 1] === 0) ++first;
      const heard = heardNs(reads, first) / 1e6;
      const claims = live.timings.map(t => toMono(t.atMs + ((live.firstSound - t.heard) * 1000) / rate) / 1e6 - heard);
      soundClockMs = { median: median(claims), min: Math.min(...claims), max: Math.max(...claims), timings: claims.length };
    }
    const jolts = verdict.judged.map(j => ({ ...j, offset: beats.find(b => b.row === j.row).offset }));
    const offsets = jolts.map(j => j.ms);
    const result = {
      build: live.build, fullScreen: live.fullScreen, canvas: live.canvas,
      seconds, screenChanges: screen.length, canvasChanges: live.log.length,
      songOffsetFrames: found.offset, songOffsetLater: late && late.offset,
      pageToScreenMs: { median: median(pageToScreen), min: Math.min(...pageToScreen), max: Math.max(...pageToScreen) },
      soundOutput: live.soundOutput, worklet: live.worklet, outputDelayLeftOut: delayOff,
      workletClockMinusEarMs: soundClockMs,
      paintWaitMs: live.paintWaitMs,
      outputDelayMs: { reported: median(delays), baseLatency: live.baseLatency, outputLatency: live.outputLatency },
      jolts: offsets.length,
      joltMinusSnareMs: { median: median(offsets), min: Math.min(...offsets), max: Math.max(...offsets) },
      byRow: jolts.map(j => `${j.row}:${j.ms.toFixed(1)}`).join(" "),
      beats: beats.length, pageStalls: pageStalls.length, machineStalls: machineStalls.length,
      longestStallMs: Math.max(0, ...stalls.map(([a, b]) => b - a)),
      soundGaps: beats.filter(b => b.gap || b.snareAt === null).length,
      excused: verdict.excused.map(e => `${e.row}: ${e.why}`),
      faults: verdict.faults.map(f => `${f.row}: ${f.why}`),
      songOffsetByBeat: [...new Set(jolts.map(j => j.offset))].join(" "),
      problems,
    };
    console.log(JSON.stringify(result, null, 1));
    if (delayOff) {
      console.log("sync: the output delay left out (a report, not judged)");
      return 0;
    }
    const ok = verdict.ok && live.build === wantedBuild && !problems.length;
    console.log(ok ? "sync: within the bounds" : "sync: OUTSIDE the bounds");
    return ok ? 0 : 1;
  } finally {
    cleanup();
    if (process.env.QUORVEL_SYNC_KEEP) console.log(`kept: ${work}`);
    else fs.rmSync(work, { recursive: true, force: true });
  }
}

main().then(code => process.exit(code), e => { console.error(e); process.exit(2); });
