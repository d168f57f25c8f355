#!/usr/bin/env bash
# Setting up on a new machine: the configure step names the Debian package of each missing
# dependency (libX11 and, for the tests, GoogleTest are required; readline and Google
# Benchmark are optional), the demo configuration needs no GoogleTest, and tools/deps.sh
# prints the one apt-get line when it cannot install (failing only for packages that are not
# optional). Each dependency is hidden from CMake in turn; a fake dpkg and id play a user
# without the packages. Arguments: the program, the source tree.
set -u
command -v cmake >/dev/null || { echo "cmake not found: skipped"; exit 77; }
src=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail=0
check() {  # check NAME STATUS(0 = passed) [LOG]
  if [ "$2" != 0 ]; then echo "FAIL: $1"; [ -n "${3:-}" ] && tail -20 "$3"; fail=1; else echo "ok: $1"; fi
}
# configure NAME EXPECTED-STATUS(0 or 1) OPTIONS...: configures into NAME, output in NAME.log
configure() {
  local name=$1 want=$2
  shift 2
  cmake -S "$src" -B "$name" -DQOR_BENCH=OFF "$@" >"$name.log" 2>&1
  local got=$?
  [ "$got" = 0 ] && got=0 || got=1
  check "$name: configure status $want" $([ "$got" = "$want" ] && echo 0 || echo 1) "$name.log"
}

configure nox11 1 -DCMAKE_DISABLE_FIND_PACKAGE_X11=ON
grep -q "libX11 (Xlib) not found" nox11.log && grep -q "apt-get install libx11-dev" nox11.log
check "nox11: the message names libx11-dev" $? nox11.log

PKG_CONFIG_LIBDIR=/nonexistent configure nocairo 1
grep -q "apt-get install pkg-config libcairo2-dev" nocairo.log
check "nocairo: the message names libcairo2-dev" $? nocairo.log

configure noreadline 0 -DCMAKE_DISABLE_FIND_PACKAGE_Readline=ON
grep -q "GNU readline not found.*libreadline-dev" noreadline.log
check "noreadline: the message names libreadline-dev" $? noreadline.log

configure nogtest 1 -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DQOR_TESTS=ON
grep -q "apt-get install libgtest-dev" nogtest.log
check "nogtest: the message names libgtest-dev" $? nogtest.log
configure demo 0 -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DQOR_TESTS=OFF
! grep -q "GoogleTest" demo.log && [ ! -e demo/tests ]
check "demo: configured without GoogleTest and without tests" $? demo.log

configure nobench 0 -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON -DQOR_TESTS=OFF -DQOR_BENCH=ON
grep -q "Google Benchmark not found.*libbenchmark-dev" nobench.log
check "nobench: the message names libbenchmark-dev" $? nobench.log

configure nopybind11 0 -DCMAKE_DISABLE_FIND_PACKAGE_pybind11=ON -DQOR_TESTS=OFF
grep -q "pybind11 not found: the Python module qor is not built.*python3-pybind11" nopybind11.log &&
  [ ! -e nopybind11/src/python ]
check "nopybind11: configured without the Python module, the message names python3-pybind11" \
      $? nopybind11.log

# tools/deps.sh as a user without the packages: the one apt-get line, and failure. The
# packages it checks are the ones README lists.
mkdir bin
printf '#!/bin/sh\nexit 1\n' >bin/dpkg
printf '#!/bin/sh\necho 1000\n' >bin/id
chmod +x bin/dpkg bin/id
for target in demo check; do
  PATH=$work/bin:$PATH bash "$src/tools/deps.sh" $target >deps.out 2>deps.err
  status=$?
  line=$(grep -c '^  apt-get install -y ' deps.err)
  check "deps.sh $target: fails and prints one apt-get line" \
        $([ "$status" = 1 ] && [ "$line" = 1 ] && echo 0 || echo 1) deps.err
  for pkg in $(sed -n 's/^  apt-get install -y //p' deps.err); do
    grep -q "$pkg" "$src/README.md" || { echo "FAIL: README does not list $pkg"; fail=1; }
  done
done
grep -q "apt-get install -y cmake g++ make pkg-config libx11-dev libcairo2-dev libreadline-dev$" <(
  PATH=$work/bin:$PATH bash "$src/tools/deps.sh" demo 2>&1)
check "deps.sh demo: the packages of make demo" $?
# Only optional packages missing: they are named, and make goes on.
printf '#!/bin/sh
case "$2" in xvfb|tmux) exit 1;; esac
exit 0
' >bin/dpkg
PATH=$work/bin:$PATH bash "$src/tools/deps.sh" check 2>deps.err
check "deps.sh check: optional packages do not stop make" $? deps.err
grep -q "^  apt-get install -y xvfb tmux$" deps.err
check "deps.sh check: the optional packages are named" $? deps.err
exit $fail
