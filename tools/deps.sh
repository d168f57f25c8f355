#!/usr/bin/env bash
# Checks the Debian packages that the build needs and installs the missing ones.
#   tools/deps.sh demo    what `make demo` needs: the compiler, CMake, libX11, cairo, readline
#   tools/deps.sh check   also what `make check` needs: GoogleTest, python3 with mpmath for
#                         the reference values; and what some tests use when it is there
#                         (they are skipped otherwise): Google Benchmark, Xvfb, xdotool and
#                         the X tools for the window tests, tmux; pybind11, the Python headers,
#                         NumPy and pytest for the Python module qor and its tests
# As root the missing packages are installed with apt-get. Otherwise the one apt-get line to
# run is printed, and the script fails when a package that is not optional is missing.
# Without dpkg (not Debian) it checks nothing.
set -euo pipefail

demo=(cmake g++ make pkg-config libx11-dev libcairo2-dev libreadline-dev)
check=(libgtest-dev python3 python3-mpmath)
optional=(libbenchmark-dev xvfb xauth xdotool x11-apps imagemagick tmux poppler-utils
          python3-pybind11 python3-dev python3-numpy python3-pytest)

case "${1:-check}" in
  demo) want=("${demo[@]}"); optional=() ;;
  check) want=("${demo[@]}" "${check[@]}") ;;
  *) echo "usage: tools/deps.sh [demo|check]" >&2; exit 2 ;;
esac

if ! command -v dpkg >/dev/null 2>&1; then
  echo "tools/deps.sh: no dpkg (not Debian): the packages are not checked" >&2
  exit 0
fi

missing=() needed=0
for pkg in "${want[@]}" "${optional[@]}"; do
  dpkg -s "$pkg" >/dev/null 2>&1 && continue
  missing+=("$pkg")
  [[ " ${optional[*]} " == *" $pkg "* ]] || needed=1
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  if [ $needed = 1 ]; then
    echo "Missing Debian packages. Run as root, then make again:" >&2
  else
    echo "Optional Debian packages are missing (the tests that need them are skipped):" >&2
  fi
  echo "  apt-get install -y ${missing[*]}" >&2
  exit $needed
fi
echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq "${missing[@]}"
