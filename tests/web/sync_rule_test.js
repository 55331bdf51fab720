// The sync run's pause rule (sync_rule.js) on made-up runs: beats one second
// apart, the jolt on the screen `ms` after the snare.
"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const { rule, bounds, stallsIn, judge } = require("./sync_rule.js");

const beat = (i, ms, extra = {}) => ({ row: 8 * i, snareAt: 1000 * i, shownAt: 1000 * i + ms - 5,
  screenAt: 1000 * i + ms, gap: false, ...extra });
const run = (n, ms = 3) => Array.from({ length: n }, (_, i) => beat(i + 1, ms));
const withBeat = (beats, k, extra) => beats.map((b, i) => (i === k ? { ...b, ...extra } : b));

test("stalls are the stretches longer than the rule's between neighbouring times", () => {
  // Exactly the rule's length apart is not a stall; one more is.
  const a = 32 + rule.stallMs, b = a + rule.stallMs + 1;
  assert.deepEqual(stallsIn([0, 16, 32, a, b, b + 300]), [[a, b], [b, b + 300]]);
  assert.deepEqual(stallsIn([]), []);
});

const cases = [
  { name: "all beats within the bounds pass", beats: run(10), stalls: [], ok: true, judged: 10 },
  { name: "one jolt past the bound fails",
    beats: withBeat(run(10), 4, { screenAt: 5000 + bounds.joltMs + 1 }), stalls: [], ok: false, judged: 10 },
  { name: "a median past its bound fails", beats: run(10, bounds.medianMs + 2), stalls: [], ok: false, judged: 10 },
  { name: "a late jolt shown just after a stall is excused",
    beats: withBeat(run(10), 4, { screenAt: 5100, shownAt: 5095 }), stalls: [[4900, 5000]], ok: true, judged: 9,
    excused: 1 },
  { name: "a late jolt shown long after a stall is judged, and fails",
    beats: withBeat(run(10), 4, { screenAt: 5100, shownAt: 5095 }),
    stalls: [[4600, 5095 - rule.afterStallMs - 1]], ok: false, judged: 10 },
  { name: "a sound gap with a stall in its stretch is excused",
    beats: withBeat(run(10), 4, { gap: true }), stalls: [[4300, 4700]], ok: true, judged: 9, excused: 1 },
  { name: "a sound gap with no stall near it fails",
    beats: withBeat(run(10), 4, { gap: true }), stalls: [[1000, 1300]], ok: false, judged: 9 },
  { name: "a beat whose sound was not matched counts as a gap",
    beats: withBeat(run(10), 4, { snareAt: null }), stalls: [], ok: false, judged: 9 },
  { name: "a beat never on the screen fails without a stall",
    beats: withBeat(run(10), 4, { screenAt: null }), stalls: [], ok: false, judged: 9 },
  { name: "a beat never on the screen is excused after a stall",
    beats: withBeat(run(10), 4, { screenAt: null }), stalls: [[4800, 4950]], ok: true, judged: 9, excused: 1 },
  { name: "a run in which every beat was excused fails",
    beats: run(3).map(b => ({ ...b, gap: true })), stalls: [[0, 4000]], ok: false, judged: 0, excused: 3 },
];

for (const c of cases) {
  test(c.name, () => {
    const verdict = judge(c.beats, c.stalls, 0);
    assert.equal(verdict.ok, c.ok, JSON.stringify(verdict.faults));
    assert.equal(verdict.judged.length, c.judged);
    assert.equal(verdict.excused.length, c.excused || 0);
  });
}
