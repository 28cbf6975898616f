#!/usr/bin/env bash
# Builds Trekwise Ledger and starts it, runs its tests or prints its benchmark figures.
#   scripts/dev.sh run     build, then start the program in the current folder
#   scripts/dev.sh test    build, then run every test (also under ASan/UBSan)
#   scripts/dev.sh bench   build, then print the benchmark figures
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 2)

# Debian packages the build needs; each is installed only when it is missing.
packages=(g++ cmake ninja-build pkg-config libncurses-dev libgtest-dev libgmock-dev
          libbenchmark-dev libvterm-dev clang libclang-rt-14-dev)

install_missing() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing missing packages: ${missing[*]}" >&2
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq >&2
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}" >&2
}

configure_and_build() { # dir extra-cmake-args...
  local dir=$1; shift
  cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

cmd=${1:-run}
install_missing
case "$cmd" in
  run)
    configure_and_build "$root/build" -DTREKWISE_TESTS=OFF -DTREKWISE_BENCH=OFF >&2
    exec "$root/build/trekwise"
    ;;
  test)
    configure_and_build "$root/build"
    # The unit tests again with AddressSanitizer and UndefinedBehaviorSanitizer.
    configure_and_build "$root/build-asan" -DTREKWISE_SANITIZE=ON -DTREKWISE_BENCH=OFF
    (cd "$root/build-asan" && ctest --output-on-failure -j "$jobs" -L unit --timeout 600)
    # The soak prints its figures; the fuzzers run for a bounded time each.
    "$root/build/trekwise_soak" --gtest_brief=1
    "$root/scripts/fuzz.sh"
    # Every unit and end-to-end test of the normal build, last, so that its
    # summary closes the run.
    (cd "$root/build" && ctest --output-on-failure -j "$jobs" --timeout 600)
    ;;
  bench)
    configure_and_build "$root/build"
    for b in "$root"/build/bench/*; do [ -x "$b" ] && "$b"; done
    ;;
  *)
    echo "usage: scripts/dev.sh run|test|bench" >&2; exit 2 ;;
esac
