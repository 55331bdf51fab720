# Sourced by the web build's scripts: what Debian's emscripten needs of the
# machine's node. emcc's own tools load acorn and friends from Debian's
# shared node folder, and the programs configure checks build must read
# their .wasm from the file system, not through node's fetch.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
case " ${NODE_OPTIONS:-} " in
  *" --no-experimental-fetch "*) ;;
  *) export NODE_OPTIONS="--no-experimental-fetch${NODE_OPTIONS:+ $NODE_OPTIONS}" ;;
esac
