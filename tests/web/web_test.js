// The web page in a real browser: Debian's Chromium, headless, driven through
// the DevTools protocol (puppeteer-core), the page served over the loopback
// by a plain static server (no cross-origin isolation).
//   QUORVEL_WEB_DIR     the page's folder (build/web)
//   QUORVEL_WEB_BUILD   the web build's folder, with the capture's wasm (build-web)
//   QUORVEL_NATIVE_WAV  the native capture's soundtrack of the whole show
//   QUORVEL_SOURCE_DIR  the source tree (the golden hashes)
//   QUORVEL_NATIVE_CAPTURE  the native capture program, timed beside the wasm
//                       ones for the report (nothing is judged by time)
// Run by tools/test_web.sh with node's test runner.
"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const crypto = require("node:crypto");
const fs = require("node:fs");
const http = require("node:http");
const os = require("node:os");
const path = require("node:path");
const zlib = require("node:zlib");
const puppeteer = require("puppeteer-core");

const source = process.env.QUORVEL_SOURCE_DIR || path.resolve(__dirname, "../..");
const webDir = process.env.QUORVEL_WEB_DIR || path.join(source, "build/web");
const webBuild = process.env.QUORVEL_WEB_BUILD || path.join(source, "build-web");
const nativeWav = process.env.QUORVEL_NATIVE_WAV;
const nativeCapture = process.env.QUORVEL_NATIVE_CAPTURE;
const childProcess = require("node:child_process");

// The page's two builds: what the engine's spans and converters run on, the
// page's program, and the capture's program of the same build.
const builds = [
  { name: "simd128", stem: "quorvel_simd128", capture: "quorvel_capture_web_simd128" },
  { name: "scalar", stem: "quorvel", capture: "quorvel_capture_web" },
];

// The page's folder at /, the capture's test page and program under /test/.
const files = { "/test/capture.html": path.join(__dirname, "capture.html") };
for (const build of builds) {
  for (const ext of [".js", ".wasm"]) files[`/test/${build.capture}${ext}`] = path.join(webBuild, build.capture + ext);
}
const types = { ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".wasm": "application/wasm" };
function serve(request, response) {
  const name = new URL(request.url, "http://localhost").pathname;
  const file = files[name] || (name.includes("..") ? null : path.join(webDir, name === "/" ? "index.html" : name));
  fs.readFile(file || "", (error, body) => {
    if (error) { response.writeHead(404); response.end(); return; }
    response.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream" });
    response.end(body);
  });
}

let server, browser, base, profile;

test.before(async () => {
  server = http.createServer(serve);
  await new Promise(resolve => server.listen(0, "127.0.0.1", resolve));
  base = `http://127.0.0.1:${server.address().port}`;
  profile = fs.mkdtempSync(path.join(os.tmpdir(), "quorvel-chromium-"));
  browser = await puppeteer.launch({
    executablePath: "/usr/bin/chromium",
    headless: true,
    args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
      "--disable-background-networking", "--disable-component-update", "--disable-sync",
      "--autoplay-policy=no-user-gesture-required", `--user-data-dir=${profile}`],
  });
});

test.after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
  if (profile) fs.rmSync(profile, { recursive: true, force: true });
});

// A page whose console errors and uncaught exceptions are collected.
async function openPage(url) {
  const page = await browser.newPage();
  const problems = [];
  page.on("console", m => { if (m.type() === "error") problems.push(m.text()); });
  page.on("pageerror", e => problems.push(String(e)));
  page.on("requestfailed", r => problems.push(`request failed: ${r.url()}`));
  await page.setViewport({ width: 1280, height: 960 });
  await page.goto(url, { waitUntil: "load" });
  return { page, problems };
}

async function waitFor(page, predicate, what, seconds = 20) {
  try {
    await page.waitForFunction(predicate, { timeout: seconds * 1000, polling: 50 });
  } catch (e) {
    throw new Error(`waited ${seconds} s for ${what}: ${e.message}`);
  }
}

test("the page loads with its title, description, icon, start line and noscript text, and no error", async () => {
  const { page, problems } = await openPage(base + "/");
  const seen = await page.evaluate(() => ({
    title: document.title,
    description: document.querySelector('meta[name="description"]').content,
    icon: document.querySelector('link[rel="icon"]').href.slice(0, 22),
    prompt: document.getElementById("prompt").textContent,
    noscript: document.querySelector("noscript").textContent,
    background: getComputedStyle(document.body).backgroundColor,
    rendering: getComputedStyle(document.getElementById("canvas")).imageRendering,
  }));
  assert.equal(seen.title, "Quorvel 2002 invitation");
  assert.match(seen.description, /Quorvel 2002/);
  assert.equal(seen.icon, "data:image/png;base64,");
  assert.equal(seen.prompt, "click (or press a key, or tap) to start");
  assert.match(seen.noscript, /JavaScript/);
  assert.equal(seen.background, "rgb(0, 0, 0)");
  assert.equal(seen.rendering, "pixelated");
  // The folder holds the page, its script and its wasm, and nothing else.
  assert.deepEqual(fs.readdirSync(webDir).sort(),
    ["index.html", "quorvel.js", "quorvel.wasm", "quorvel_simd128.js", "quorvel_simd128.wasm"]);
  assert.deepEqual(problems, []);
  await page.close();
});

test("the page's transfer size, gzip-compressed as a web server sends it, stays under 2.5 MB", () => {
  // A browser fetches the page and one build; the whole folder, both builds,
  // stays under the bound as well.
  const sent = {};
  let total = 0;
  for (const name of fs.readdirSync(webDir).sort()) {
    const bytes = fs.readFileSync(path.join(webDir, name));
    sent[name] = zlib.gzipSync(bytes, { level: 9 }).length;
    console.log(`# ${name}: ${bytes.length} bytes, ${sent[name]} gzip`);
    total += sent[name];
  }
  for (const build of builds) {
    const fetched = sent["index.html"] + sent[build.stem + ".js"] + sent[build.stem + ".wasm"];
    console.log(`# transfer of the ${build.name} page: ${fetched} bytes gzip`);
    assert.ok(fetched < 2.5e6, `${build.name}: ${fetched} bytes`);
  }
  console.log(`# the whole folder: ${total} bytes gzip`);
  assert.ok(total < 2.5e6, `${total} bytes`);
});

// Bytes out of a page: base64 in chunks, far quicker than a list of numbers.
const base64InPage = `(u8 => { let s = ""; for (let i = 0; i < u8.length; i += 32768)
  s += String.fromCharCode.apply(null, u8.subarray(i, i + 32768)); return btoa(s); })`;

// The live page's frame on the canvas, drawn again by the wasm engine from
// the turns the page's loop reports: byte for byte the same picture.
async function frameMatchesReplay(livePage, label) {
  const live = await livePage.evaluate(toBase64 => {
    const show = window.quorvelPage.show;
    const shown = show._quorvel_web_shown_turn();
    const at = show._quorvel_web_turns();
    const turns = show.HEAPU8.slice(at, at + 8 * (shown + 1));
    const canvas = document.getElementById("canvas");
    const pixels = canvas.getContext("2d").getImageData(0, 0, 640, 480).data;
    return { shown, turns: toBase64(turns), rgba: toBase64(pixels), build: window.quorvelPage.build,
      order: turns[8 * shown] | (turns[8 * shown + 1] << 8), row: turns[8 * shown + 2] | (turns[8 * shown + 3] << 8) };
  }, await livePage.evaluateHandle(base64InPage));
  assert.ok(live.shown >= 0, `${label}: a frame is on the canvas`);
  // The capture's program is loaded into the show's own page: another tab
  // would send this one to the background, which holds the show.
  if (!(await livePage.evaluate(() => typeof createCapture === "function"))) {
    const build = builds.find(b => b.name === live.build);
    await livePage.addScriptTag({ url: `${base}/test/${build.capture}.js` });
  }
  const redrawn = await livePage.evaluate(async (turnsBase64, toBase64) => {
    const turns = Uint8Array.from(atob(turnsBase64), c => c.charCodeAt(0));
    const program = await createCapture({ printErr: t => console.warn(t) });
    const at = program._malloc(turns.length);
    program.HEAPU8.set(turns, at);
    const frame = program._capture_web_replay(at, turns.length / 8);
    return toBase64(program.HEAPU8.subarray(frame, frame + 640 * 480 * 4));
  }, live.turns, await livePage.evaluateHandle(base64InPage));
  const canvas = Buffer.from(live.rgba, "base64");
  const engine = Buffer.from(redrawn, "base64");
  // The engine's pixels are 0x00RRGGBB words; the canvas holds R, G, B, A.
  let differing = 0, first = -1;
  for (let i = 0; i < 640 * 480; ++i) {
    const same = canvas[4 * i] === engine[4 * i + 2] && canvas[4 * i + 1] === engine[4 * i + 1] &&
      canvas[4 * i + 2] === engine[4 * i] && canvas[4 * i + 3] === 255;
    if (!same) { ++differing; if (first < 0) first = i; }
  }
  assert.equal(differing, 0, `${label}: the frame on the canvas (turn ${live.shown}, order ${live.order} ` +
    `row ${live.row}) differs from the engine's redraw in ${differing} pixels, first at ${first}`);
  return live;
}

// Two seconds into the show the frame on the canvas is the engine's; Escape
// ends it, and nothing went wrong on the page meanwhile.
async function playsThenEndsCleanly(page, problems, what) {
  await new Promise(r => setTimeout(r, 2000));
  await frameMatchesReplay(page, what);
  await page.keyboard.press("Escape");
  await waitFor(page, () => window.quorvelPage.state === "idle", "Escape to end the show");
  assert.deepEqual(problems, []);
  await page.close();
}

test("a click starts the show with running sound and frames the engine draws; Escape ends it and it plays again", async () => {
  const { page, problems } = await openPage(base + "/");
  await page.click("#start");
  await waitFor(page, () => window.quorvelPage.state === "running", "the show to start");
  await waitFor(page, () => window.quorvelPage.firstFrameAt > 0, "the first frame");
  const started = await page.evaluate(() => ({
    audio: window.quorvelPage.audio.state,
    rate: window.quorvelPage.audio.sampleRate,
    firstFrameMs: window.quorvelPage.firstFrameAt - window.quorvelPage.clickedAt,
    build: window.quorvelPage.build,
    path: window.quorvelPage.show.UTF8ToString(window.quorvelPage.show._quorvel_web_simd_path()),
    output: window.quorvelPage.show.UTF8ToString(window.quorvelPage.show._quorvel_web_sound_output()),
  }));
  // Chromium has WebAssembly SIMD: the page takes that build, and its spans
  // and converters take that path.
  assert.equal(started.build, "simd128");
  assert.equal(started.path, "simd128");
  // And AudioWorklet: the page's own sound output plays.
  assert.equal(started.output, "audio worklet");
  assert.equal(started.audio, "running");
  assert.equal(started.rate, 44100);
  // The audio context's own output clock tells the delay after the player's
  // buffer; the show allows for it.
  await waitFor(page, () => window.quorvelPage.show._quorvel_web_output_delay_ms() > 0,
    "the audio context's output delay");
  const delay = await page.evaluate(() => window.quorvelPage.show._quorvel_web_output_delay_ms());
  assert.ok(delay < 500, `output delay ${delay} ms`);
  console.log(`# audio context output delay: ${delay} ms`);
  console.log(`# click to first frame: ${started.firstFrameMs.toFixed(0)} ms`);
  // Three seconds in (the title picture fading in), and later in the clouds.
  await new Promise(r => setTimeout(r, 3000));
  const early = await frameMatchesReplay(page, "3 s in");
  await waitFor(page, () => {
    const s = window.quorvelPage.show, t = s._quorvel_web_shown_turn();
    return t >= 0 && s.HEAPU8[s._quorvel_web_turns() + 8 * t] >= 2;
  }, "the show to reach order 2", 40);
  const later = await frameMatchesReplay(page, "order 2");
  assert.ok(later.shown > early.shown);

  await page.keyboard.press("Escape");
  await waitFor(page, () => window.quorvelPage.state === "idle", "Escape to end the show");
  assert.match(await page.$eval("#prompt", e => e.textContent), /play it again/);
  await page.click("#start");
  await waitFor(page, () => window.quorvelPage.state === "running" && window.quorvelPage.firstFrameAt > 0,
    "the show to play again");
  assert.equal(await page.evaluate(() => window.quorvelPage.showings), 2);
  assert.equal(await page.evaluate(() => window.quorvelPage.audio.state), "running");
  await frameMatchesReplay(page, "second showing");
  await page.keyboard.press("Escape");
  await waitFor(page, () => window.quorvelPage.state === "idle", "Escape to end the second showing");
  assert.deepEqual(problems, []);
  await page.close();
});

test("a browser without WebAssembly SIMD gets the plain build, and it plays the same frames", async () => {
  // Such a browser refuses any module with a SIMD instruction, the page's
  // probe among them (SIMD instructions begin with the prefix byte 0xFD).
  const page = await browser.newPage();
  const problems = [];
  page.on("console", m => { if (m.type() === "error") problems.push(m.text()); });
  page.on("pageerror", e => problems.push(String(e)));
  await page.evaluateOnNewDocument(() => {
    const validate = WebAssembly.validate;
    WebAssembly.validate = bytes => !new Uint8Array(bytes.buffer || bytes).includes(0xFD) && validate(bytes);
  });
  await page.setViewport({ width: 1280, height: 960 });
  const fetched = [];
  page.on("request", r => fetched.push(new URL(r.url()).pathname));
  await page.goto(base + "/", { waitUntil: "load" });
  await page.click("#start");
  await waitFor(page, () => window.quorvelPage.state === "running" && window.quorvelPage.firstFrameAt > 0,
    "the show to start");
  const seen = await page.evaluate(() => ({ build: window.quorvelPage.build,
    path: window.quorvelPage.show.UTF8ToString(window.quorvelPage.show._quorvel_web_simd_path()) }));
  assert.deepEqual(seen, { build: "scalar", path: "scalar" });
  console.log(`# click to first frame, plain build: ${(await page.evaluate(() =>
    window.quorvelPage.firstFrameAt - window.quorvelPage.clickedAt)).toFixed(0)} ms`);
  assert.ok(!fetched.some(f => f.includes("simd128")), `fetched ${fetched}`);
  await playsThenEndsCleanly(page, problems, "plain build");
});

test("without AudioWorklet the page plays through SDL's script processor, and says so", async () => {
  const page = await browser.newPage();
  const problems = [], warnings = [];
  page.on("console", m => {
    if (m.type() === "error") problems.push(m.text());
    if (m.type() === "warn" || m.type() === "warning") warnings.push(m.text());
  });
  page.on("pageerror", e => problems.push(String(e)));
  await page.evaluateOnNewDocument(() => { delete window.AudioWorkletNode; });
  await page.setViewport({ width: 1280, height: 960 });
  await page.goto(base + "/", { waitUntil: "load" });
  await page.click("#start");
  await waitFor(page, () => window.quorvelPage.state === "running" && window.quorvelPage.firstFrameAt > 0,
    "the show to start");
  assert.equal(await page.evaluate(() => window.quorvelPage.show.UTF8ToString(
    window.quorvelPage.show._quorvel_web_sound_output())), "script processor");
  assert.ok(warnings.some(w => /no AudioWorklet; SDL's script processor plays instead/.test(w)), String(warnings));
  await playsThenEndsCleanly(page, problems, "script processor");
});

test("the show goes full screen, and leaving full screen (the browser's own Escape) ends it", async () => {
  const { page, problems } = await openPage(base + "/");
  await page.click("#start");
  await waitFor(page, () => window.quorvelPage.state === "running" && window.quorvelPage.firstFrameAt > 0,
    "the show to start");
  assert.equal(await page.evaluate(() => document.fullscreenElement && document.fullscreenElement.id), "stage");
  await page.evaluate(() => document.exitFullscreen());
  await waitFor(page, () => window.quorvelPage.state === "idle", "leaving full screen to end the show");
  assert.match(await page.$eval("#prompt", e => e.textContent), /play it again/);
  assert.deepEqual(problems, []);
  await page.close();
});

test("a tab in the background holds the sound and the show; both resume together", async () => {
  const { page, problems } = await openPage(base + "/");
  const clock = () => page.evaluate(() => {
    const p = window.quorvelPage, s = p.show, t = s._quorvel_web_shown_turn();
    const at = s._quorvel_web_turns() + 8 * t;
    const row = 64 * (s.HEAPU8[at] | (s.HEAPU8[at + 1] << 8)) + (s.HEAPU8[at + 2] | (s.HEAPU8[at + 3] << 8));
    return { audio: p.audio.state, heard: p.audio.currentTime, row, state: p.state };
  });
  await page.click("#start");
  await waitFor(page, () => window.quorvelPage.firstFrameAt > 0, "the first frame");
  await new Promise(r => setTimeout(r, 2000));
  const other = await browser.newPage();
  await new Promise(r => setTimeout(r, 500));
  const hidden = await clock();
  await new Promise(r => setTimeout(r, 2000));
  const stillHidden = await clock();
  await other.close();
  await page.bringToFront();
  await new Promise(r => setTimeout(r, 2000));
  const back = await clock();
  assert.equal(hidden.audio, "suspended");
  assert.equal(stillHidden.audio, "suspended");
  // Held: neither the sound's clock nor the picture's position moved (a
  // row is 120 ms; one row of slack for a frame on its way).
  assert.ok(stillHidden.heard - hidden.heard < 0.05, `the sound went on: ${JSON.stringify([hidden, stillHidden])}`);
  assert.ok(stillHidden.row - hidden.row <= 1, `the show went on: ${JSON.stringify([hidden, stillHidden])}`);
  // Resumed together: both went on, by the same amount within a few rows.
  assert.equal(back.state, "running");
  assert.equal(back.audio, "running");
  const heardRows = (back.heard - stillHidden.heard) / 0.12;
  assert.ok(back.row - stillHidden.row >= 8, `the show did not resume: ${JSON.stringify([stillHidden, back])}`);
  assert.ok(Math.abs(back.row - stillHidden.row - heardRows) <= 4,
    `picture and sound resumed apart: ${JSON.stringify([stillHidden, back])}`);
  await frameMatchesReplay(page, "after the background");
  assert.deepEqual(problems, []);
  await page.close();
});

test("the show's end offers to play it again", async () => {
  const { page, problems } = await openPage(base + "/");
  // The music (and so the show) begins at the last order, 7.7 s before the end.
  await page.evaluate(() => { window.quorvelPage.env.QUORVEL_START_ORDER = "23"; });
  await page.keyboard.press("Enter");
  await waitFor(page, () => window.quorvelPage.state === "running", "the show to start");
  await waitFor(page, () => window.quorvelPage.state === "idle", "the show to end by itself", 30);
  assert.equal(await page.evaluate(() => window.quorvelPage.showings), 1);
  assert.match(await page.$eval("#prompt", e => e.textContent), /play it again/);
  assert.deepEqual(problems, []);
  await page.close();
});

// Each build's engine: its spans and converters against the scalar ones,
// then the whole show against the golden hashes. The time each takes to draw
// the show is printed beside the native capture's, for the report.
async function runCapture(build, args) {
  const { page, problems } = await openPage(base + "/test/capture.html");
  await page.addScriptTag({ url: `${base}/test/${build.capture}.js` });
  const out = await page.evaluate(async args => {
    const lines = [];
    const program = await createCapture({ print: t => lines.push(t), printErr: t => console.warn(t) });
    const begun = performance.now();
    const code = program.callMain(args);
    return { code, lines, ms: performance.now() - begun };
  }, args);
  await page.close();
  assert.deepEqual(problems, []);
  return out;
}

const golden = () => fs.readFileSync(path.join(source, "tests/tools/golden_hashes.txt"), "utf8")
  .split("\n").filter(l => l && !l.startsWith("#"));

// The native capture's hash of every frame, pinned to its scalar path and on
// its widest one, each drawn once and timed.
const native = {};
function nativeHashes(pinned) {
  if (!native[pinned]) {
    const begun = process.hrtime.bigint();
    const run = childProcess.spawnSync(nativeCapture, ["--hashes"], {
      env: { ...process.env, QUORVEL_SIMD_PATH: pinned === "widest" ? "" : pinned }, maxBuffer: 1 << 26 });
    const ms = Number(process.hrtime.bigint() - begun) / 1e6;
    assert.equal(run.status, 0, `${nativeCapture}: ${run.stderr}`);
    native[pinned] = { ms, lines: run.stdout.toString().split("\n").filter(l => l) };
  }
  return native[pinned];
}

for (const build of builds) {
  test(`the ${build.name} build's spans and converters give the scalar bytes`, async () => {
    const { code, lines } = await runCapture(build, ["paths"]);
    assert.equal(lines[0], `path ${build.name}`);
    const checks = lines.slice(1);
    assert.deepEqual(checks.filter(l => !l.endsWith(" ok")), []);
    // The SIMD build has a variant of all six span operations and all eight
    // converters; the plain one has nothing to compare.
    assert.equal(checks.length, build.name === "scalar" ? 0 : 14);
    assert.equal(code, 0);
  });

  test(`the ${build.name} build's engine draws the whole show with the golden hashes, frame for frame as the native capture`, async () => {
    const { code, lines, ms } = await runCapture(build, ["hashes"]);
    assert.equal(code, 0);
    const byFrame = new Map(lines.map(l => [l.split(" ")[0], l]));
    assert.equal(lines.length, 3685, "the show's frames");
    for (const line of golden()) assert.equal(byFrame.get(line.split(" ")[0]), line);
    console.log(`# ${build.name} wasm: the whole show drawn in ${ms.toFixed(0)} ms (${(3685 * 1000 / ms).toFixed(0)} frames/s)`);
    if (!nativeCapture) return;
    // Every frame, not only the golden ones; and the time beside the
    // native program's, for the report (nothing is judged by time).
    for (const pinned of ["scalar", "widest"]) {
      const { ms: nativeMs, lines: nativeLines } = nativeHashes(pinned);
      assert.deepEqual(lines, nativeLines);
      console.log(`# native ${pinned}: ${nativeMs.toFixed(0)} ms; ${build.name} wasm takes ${(ms / nativeMs).toFixed(2)}x as long`);
    }
  });
}

test("the wasm player renders the song sample for sample as the native one", { skip: !nativeWav && "QUORVEL_NATIVE_WAV not set" }, async () => {
  const wav = fs.readFileSync(nativeWav);
  const data = wav.subarray(44);
  const frames = data.length / 4;
  const { page } = await openPage(base + "/test/capture.html");
  const digest = await page.evaluate(async frames => {
    const { program } = await window.capture();
    const at = program._capture_web_song(frames);
    if (!at) return "none";
    const bytes = program.HEAPU8.slice(at, at + 4 * frames);
    const hash = await crypto.subtle.digest("SHA-256", bytes);
    return Array.from(new Uint8Array(hash), b => b.toString(16).padStart(2, "0")).join("");
  }, frames);
  await page.close();
  assert.equal(digest, crypto.createHash("sha256").update(data).digest("hex"));
});
