// The pause rule of the headed sync run (sync_run.js): which beats a held
// page or machine excuses, and the judgement of all the others by the full
// bounds. Times are milliseconds on one monotonic clock.
//
// A stall is a stretch in which the page or the machine was held: the page's
// frames reached its canvas more than stallMs apart, or the run's own timer,
// due every few milliseconds, came more than stallMs late (then every
// process on the machine was held, the browser's audio thread with it).
// - A jolt shown while a stall lasted or within afterStallMs after it ends
//   was held on its way to the screen: it is excused.
// - A sound gap (the song moved on in the recording since the beat before,
//   or the beat's sound could not be matched) is excused only where a stall
//   overlaps the stretch in which the gap fell, from queueMs before the
//   previous beat's snare to this beat's snare: the sound's queue outlasts
//   shorter holds, so a gap no stall explains is the page's own fault and
//   fails the run.
// - A beat whose frame never reached the screen is excused as a held jolt
//   would be, and fails otherwise.
// Every other beat is judged: each jolt within joltMs of its snare and the
// median within medianMs. A run in which nothing could be judged has
// measured nothing and fails.
"use strict";

const rule = { stallMs: 75, afterStallMs: 200, queueMs: 250 };
const bounds = { medianMs: 10, joltMs: 35 };

// The stalls in a list of increasing times: each stretch between two
// neighbours more than stallMs apart, as [from, to].
function stallsIn(times, stallMs = rule.stallMs) {
  const stalls = [];
  for (let i = 1; i < times.length; ++i) {
    if (times[i] - times[i - 1] > stallMs) stalls.push([times[i - 1], times[i]]);
  }
  return stalls;
}

const median = v => {
  const s = [...v].sort((a, b) => a - b);
  return s.length ? s[Math.floor(s.length / 2)] : NaN;
};

// beats, in order: { row, shownAt (canvas time), screenAt (null: never
// seen on the screen), snareAt (null: its sound was not matched), gap (the
// song moved in the recording since the beat before) }. Returns the judged
// beats with their jolt minus snare, the excused and the faults, each with
// why, the median and whether the run passes.
function judge(beats, stalls, startAt = -Infinity) {
  const judged = [], excused = [], faults = [];
  const overlaps = (from, to) => stalls.some(([a, b]) => b >= from && a <= to);
  const held = at => stalls.some(([a, b]) => at >= a && at < b + rule.afterStallMs);
  let previousSnare = startAt;
  for (const beat of beats) {
    const from = previousSnare - rule.queueMs;
    const to = beat.snareAt !== null ? beat.snareAt : beat.shownAt;
    if (beat.snareAt !== null) previousSnare = beat.snareAt;
    if (beat.gap || beat.snareAt === null) {
      if (overlaps(from, to)) excused.push({ row: beat.row, why: "a sound gap during a stall" });
      else faults.push({ row: beat.row, why: "a sound gap with no stall near it" });
      continue;
    }
    if (held(beat.shownAt)) {
      excused.push({ row: beat.row, why: "shown during or just after a stall" });
      continue;
    }
    if (beat.screenAt === null) {
      faults.push({ row: beat.row, why: "never reached the screen, with no stall" });
      continue;
    }
    judged.push({ row: beat.row, ms: beat.screenAt - beat.snareAt });
  }
  const m = median(judged.map(j => j.ms));
  for (const j of judged) {
    if (Math.abs(j.ms) > bounds.joltMs) faults.push({ row: j.row, why: `jolt ${j.ms.toFixed(1)} ms from its snare` });
  }
  if (!judged.length) faults.push({ row: -1, why: "no beat could be judged" });
  else if (Math.abs(m) > bounds.medianMs) faults.push({ row: -1, why: `median ${m.toFixed(1)} ms` });
  return { judged, excused, faults, median: m, ok: faults.length === 0 };
}

module.exports = { rule, bounds, stallsIn, judge, median };
