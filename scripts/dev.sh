#!/usr/bin/env bash
# Builds Trekwise Ledger and starts it, runs its tests or prints its benchmark figures.
#   scripts/dev.sh run     build, then start the program in the current folder
#   scripts/dev.sh test    build, then run every test (also under ASan/UBSan)
#   scripts/dev.sh bench   build, then print the benchmark figures
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 2)

# Debian packages each command needs; each is installed only when it is missing. The
# program needs a compiler and ncursesw, and its sibling trekwise-office (--xlsx, --pdf)
# libxlsxwriter, cairo, pango and a font; the tests GoogleTest and libvterm, and openpyxl,
# poppler's tools and the locales' sources to read workbooks and PDFs back; the fuzz targets
# clang and the fuzzing runtime of that clang (fuzzing_runtime), the package dpkg-dev.
program_packages=(g++ cmake ninja-build libncurses-dev pkg-config libxlsxwriter-dev libcairo2-dev
  libpango1.0-dev fonts-dejavu-core)
test_packages=(pkg-config libgtest-dev libvterm-dev clang dpkg-dev
  python3-openpyxl poppler-utils locales)
# The benchmarks count system calls with strace and measure nano and whiptail beside the program.
bench_packages=(strace nano whiptail)

install_missing() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing missing packages: ${missing[*]}" >&2
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq >&2
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}" >&2
}

# The package of the fuzzing runtime that goes with the installed clang, whatever its version.
fuzzing_runtime() {
  local major
  major=$(clang --version | sed -n 's/.*clang version \([0-9][0-9]*\).*/\1/p' | head -n 1)
  echo "libclang-rt-${major}-dev"
}

configure_and_build() { # dir extra-cmake-args...
  local dir=$1; shift
  cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

# The end-to-end tests that run the program as the user nobody (AsNobody in their names), once
# more from a copy of the build in a folder that no other user may enter (mode 0700, as a home
# folder often is; TMPDIR in it too): the tests must still run, none may skip. As another user
# than root they cannot run, and this says so.
tests_as_nobody_from_a_private_folder() {
  if [ "$(id -u)" -ne 0 ]; then
    echo "end-to-end tests as the user nobody from a private folder: not run, they need root"
    return 0
  fi
  local private out status=0
  private=$(mktemp -d)
  mkdir "$private/build" "$private/tmp"
  for f in trekwise_e2e trekwise trekwise-office; do
    if [ -e "$root/build/$f" ]; then cp "$root/build/$f" "$private/build/"; fi
  done
  out=$(cd "$private" && TMPDIR="$private/tmp" "$private/build/trekwise_e2e" \
    --gtest_filter='*AsNobody*' --gtest_brief=1 2>&1) || status=$?
  rm -rf "$private"
  local ran passed
  ran=$(sed -n 's/^\[==========\] \([0-9]*\) tests\{0,1\} from .* ran\..*/\1/p' <<<"$out")
  passed=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\{0,1\}\./\1/p' <<<"$out")
  if [ "$status" -ne 0 ] || [ "${ran:-0}" -eq 0 ] || [ "${passed:-0}" != "$ran" ]; then
    echo "$out"
    echo "end-to-end tests as the user nobody from a private folder: failed, or did not all run" >&2
    return 1
  fi
  echo "end-to-end tests as the user nobody from a private folder: $passed passed"
}

# The project's own builds: warnings are errors, and the tests' packages and the office
# libraries must be there.
checks=(-DTREKWISE_WERROR=ON -DTREKWISE_REQUIRE_TESTS=ON -DTREKWISE_REQUIRE_OFFICE=ON)

cmd=${1:-run}
case "$cmd" in
  run)
    install_missing "${program_packages[@]}"
    configure_and_build "$root/build-run" -DTREKWISE_TESTS=OFF -DTREKWISE_BENCH=OFF >&2
    # Started inside the checkout, the log is kept outside it, where no clean of the
    # checkout can take it; anywhere else, in the current folder, as the program does.
    case "$PWD/" in
      "$root"/*)
        logs="${HOME:?HOME is not set}/trekwise"
        mkdir -p "$logs"
        echo "trekwise: the log is kept in $logs, outside the checkout" >&2
        cd "$logs"
        ;;
    esac
    exec "$root/build-run/trekwise"
    ;;
  test)
    install_missing "${program_packages[@]}" "${test_packages[@]}"
    install_missing "$(fuzzing_runtime)"
    configure_and_build "$root/build" "${checks[@]}"
    # The unit tests again with AddressSanitizer and UndefinedBehaviorSanitizer.
    configure_and_build "$root/build-asan" "${checks[@]}" -DTREKWISE_SANITIZE=ON -DTREKWISE_BENCH=OFF
    (cd "$root/build-asan" && ctest --output-on-failure -j "$jobs" -L 'unit|office' --timeout 600)
    # All the unit tests in one process, in an order of their own: none may lean on another.
    seed=$(( $(od -An -N2 -tu2 /dev/urandom) % 10000 + 1 ))
    echo "unit tests shuffled with seed $seed"
    "$root/build/trekwise_tests" --gtest_shuffle --gtest_random_seed="$seed" --gtest_brief=1
    # The soak prints its figures; the fuzzers run for a bounded time each.
    "$root/build/trekwise_soak" --gtest_brief=1
    "$root/scripts/fuzz.sh"
    # The Debian package holds the program, trekwise-office beside it and the manual page.
    (cd "$root/build" && cpack -G DEB >/dev/null 2>&1)
    deb=$(ls "$root"/build/trekwise_*.deb)
    contents=$(dpkg-deb -c "$deb")
    grep -q ' ./usr/bin/trekwise$' <<<"$contents"
    grep -q ' ./usr/bin/trekwise-office$' <<<"$contents"
    grep -q ' ./usr/share/man/man1/trekwise.1.gz$' <<<"$contents"
    echo "package $(basename "$deb"): the program, trekwise-office and the manual page"
    tests_as_nobody_from_a_private_folder
    # Every unit and end-to-end test of the normal build, last, so that its
    # summary closes the run.
    (cd "$root/build" && ctest --output-on-failure -j "$jobs" --timeout 600)
    ;;
  bench)
    install_missing "${program_packages[@]}" "${test_packages[@]}" "${bench_packages[@]}"
    configure_and_build "$root/build" "${checks[@]}"
    for b in "$root"/build/bench/*; do [ -x "$b" ] && "$b"; done
    ;;
  *)
    echo "usage: scripts/dev.sh run|test|bench" >&2; exit 2 ;;
esac
