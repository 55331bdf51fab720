#!/usr/bin/env bash
# Rewrites tests/tools/golden_hashes.txt from a built capture program. Run it
# only when a change of content or drawing is meant to change the frames, and
# say in the commit which change that was.
#   tests/tools/make_golden_hashes.sh build/tools/capture/quorvel_capture
set -euo pipefail
capture=${1:?usage: make_golden_hashes.sh path/to/quorvel_capture}
out=$(dirname "$0")/golden_hashes.txt
all=$(mktemp)
trap 'rm -f "$all" "$out.new"' EXIT
"$capture" --hashes > "$all"
{
  echo "# Frames of the whole show: first, middle and last of every timeline event"
  echo "# and every 250th frame, as written by: quorvel_capture --hashes"
  echo "# k order row event hash"
  awk '{ k = $1; ev = $4; line[k] = $0; if (!(ev in first)) first[ev] = k; last[ev] = k; n = k }
       END {
         for (ev in first) { pick[first[ev]] = 1; pick[last[ev]] = 1; pick[int((first[ev] + last[ev]) / 2)] = 1 }
         for (k = 0; k <= n; k += 250) pick[k] = 1
         for (k = 0; k <= n; k++) if (k in pick) print line[k]
       }' "$all"
} > "$out.new"
mv "$out.new" "$out"
echo "wrote $(grep -vc '^#' "$out") frames to $out"
