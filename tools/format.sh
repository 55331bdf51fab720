#!/usr/bin/env bash
# The house style, kept by clang-format (.clang-format at the top).
#   tools/format.sh          rewrites every tracked C++ file in place
#   tools/format.sh --check  changes nothing; fails and names each file that
#                            is not formatted
# Generated files live in the build directories and are never tracked; the
# data tables below are laid out by hand and left as they are.
set -euo pipefail
cd "$(dirname "$0")/.."

hand_laid=(
  raster/glyph_table.cpp  # the character table, one keyboard row a line
  raster/text_pages.cpp   # the invitation texts, one screen line a line
)

clang_format=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$clang_format" ]; then
  echo "format: clang-format not found (tools/install_deps.sh installs it)" >&2
  exit 1
fi

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
  mapfile -t files < <(find runtime display raster effects platform tools tests bench \
                         -name '*.cpp' -o -name '*.h' | sort)
fi
selected=()
for f in "${files[@]}"; do
  skip=0
  for h in "${hand_laid[@]}"; do [ "$f" = "$h" ] && skip=1; done
  [ "$skip" -eq 0 ] && [ -f "$f" ] && selected+=("$f")
done

if [ "${1:-}" = "--check" ]; then
  # One run over all files; each unformatted place is reported as an error.
  if report=$("$clang_format" --dry-run --Werror "${selected[@]}" 2>&1); then
    echo "format: ${#selected[@]} files formatted"
    exit 0
  fi
  echo "format: not formatted (make format rewrites them):" >&2
  printf '%s\n' "$report" | grep -o '^[^ :]*:[0-9]*:[0-9]*: error' | cut -d: -f1 | sort -u \
    | sed 's/^/  /' >&2
  printf '%s\n' "$report" | head -20 >&2
  exit 1
else
  "$clang_format" -i "${selected[@]}"
  echo "format: ${#selected[@]} files rewritten where needed"
fi
