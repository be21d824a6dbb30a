# Sourced by the comparison scripts that time the release build: sets root (the tree), cli
# (the release velmora-cli) and lock (the build lock every build here shares), and
# `build_release TARGET...` configures the release preset when it is not yet and builds
# the targets under that lock, leaving the script in the tree's folder.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cli="$root/build/release/bin/velmora-cli"
lock=/tmp/velmora-build.lock

build_release() {
  cd "$root"
  [ -f build/release/build.ninja ] || flock "$lock" cmake --preset release >/dev/null
  flock "$lock" cmake --build --preset release --target "$@" >/dev/null
}
