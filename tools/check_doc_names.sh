#!/usr/bin/env bash
# Keeps docs/architecture.md from rotting: every name it quotes in backticks
# must still exist. A name with a slash is a path that must exist in the tree
# (for build/... only its file name must appear in the sources, since the build
# writes it); any other name must occur as a whole word in a source file, a
# build list, a script or the README.
#   tools/check_doc_names.sh [doc.md]      checks the guide (or the given file)
#   tools/check_doc_names.sh --self-test   shows that a made-up name fails
set -euo pipefail
cd "$(dirname "$0")/.."

# Whole-word search over everything but the guide itself and build output.
name_exists() {
  grep -rqwF --exclude-dir='build*' --exclude-dir=.git --exclude-dir=docs \
    --include='*.cpp' --include='*.h' --include='*.sh' --include='*.cmake' \
    --include='CMakeLists.txt' --include='Makefile' \
    --include='.clang-tidy' --include='.clang-format' \
    --exclude=check_doc_names.sh -- "$1" .
}

check() {
  local doc=$1 missing=0 checked=0
  [ -f "$doc" ] || { echo "doc names: $doc missing" >&2; return 1; }
  # Inline code spans outside fenced blocks, one per line.
  local spans
  spans=$(awk '/^```/ { fenced = !fenced; next } !fenced' "$doc" | grep -o '`[^`]*`' | tr -d '`' || true)
  while IFS= read -r span; do
    [ -n "$span" ] || continue
    for token in $(printf '%s\n' "$span" | tr -c 'A-Za-z0-9_./\n-' ' '); do
      token=${token%.}
      token=${token#./}
      token=${token##-}
      token=${token##-}
      [ "${#token}" -ge 2 ] || continue
      [[ "$token" =~ ^[0-9.x-]+$ ]] && continue  # a number or a size
      checked=$((checked + 1))
      if [[ "$token" == */* ]]; then
        if [[ "$token" == build/* ]]; then
          name_exists "$(basename "$token")" && continue
        else
          [ -e "$token" ] && continue
        fi
      elif name_exists "$token"; then
        continue
      fi
      echo "doc names: \`$token\` (in \`$span\`) is not in the sources" >&2
      missing=$((missing + 1))
    done
  done <<< "$spans"
  if [ "$missing" -ne 0 ]; then return 1; fi
  echo "doc names: $checked names in $doc all found"
}

if [ "${1:-}" = "--self-test" ]; then
  sample=$(mktemp)
  trap 'rm -f "$sample"' EXIT
  printf 'Real: `present_tick`, `runtime/timeline.cpp`.\n' > "$sample"
  check "$sample" >/dev/null || { echo "doc names self-test: real names refused" >&2; exit 1; }
  printf 'Made up: `present_tick_q7z`.\n' >> "$sample"
  if check "$sample" 2>/dev/null; then
    echo "doc names self-test: a made-up name passed" >&2
    exit 1
  fi
  printf 'Made up: `runtime/no_such_file_q7z.cpp`.\n' > "$sample"
  if check "$sample" 2>/dev/null; then
    echo "doc names self-test: a made-up path passed" >&2
    exit 1
  fi
  echo "doc names self-test: made-up names and paths are caught"
  exit 0
fi
check "${1:-docs/architecture.md}"
