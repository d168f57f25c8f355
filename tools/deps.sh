#!/usr/bin/env bash
# Checks the Debian packages that the build needs and installs the missing ones.
#   tools/deps.sh demo    what `make demo` needs: the compiler, CMake, libX11, readline
#   tools/deps.sh check   also what `make check` needs: GoogleTest, Google Benchmark, python3
#                         with mpmath for the reference values, Xvfb and xdotool for the
#                         window tests, tmux for the terminal tests
# As root the missing packages are installed with apt-get; otherwise the one apt-get line to
# run is printed and the script fails. Without dpkg (not Debian) it checks nothing.
set -euo pipefail

demo=(cmake g++ make libx11-dev libreadline-dev)
check=(libgtest-dev libbenchmark-dev python3 python3-mpmath xvfb xauth xdotool x11-apps
       imagemagick tmux)

case "${1:-check}" in
  demo) want=("${demo[@]}") ;;
  check) want=("${demo[@]}" "${check[@]}") ;;
  *) echo "usage: tools/deps.sh [demo|check]" >&2; exit 2 ;;
esac

if ! command -v dpkg >/dev/null 2>&1; then
  echo "tools/deps.sh: no dpkg (not Debian): the packages are not checked" >&2
  exit 0
fi

missing=()
for pkg in "${want[@]}"; do
  dpkg -s "$pkg" >/dev/null 2>&1 || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing Debian packages. Run as root, then make again:" >&2
  echo "  apt-get install -y ${missing[*]}" >&2
  exit 1
fi
echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq "${missing[@]}"
