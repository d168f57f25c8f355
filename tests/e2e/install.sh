#!/usr/bin/env bash
# cmake --install puts the program and its data files in place: the installed program, run
# from an empty directory, finds its help file and its default data.
# Arguments: the program, the source tree, the build tree.
set -u
build=$(realpath "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >/dev/null || { echo "FAIL: install"; exit 1; }
mkdir "$work/run" && cd "$work/run"
out=$(printf 'key=-66;\nkey=-99;\n' | env -u QOR "$work/prefix/bin/qor" -a0 2>&1)
fail=0
echo "$out" | grep -q "not found" && { echo "FAIL: a data file was not found"; fail=1; }
echo "$out" | grep -q "no default file" && { echo "FAIL: qor.def not found"; fail=1; }
echo "$out" | grep -q "2=critical line" || { echo "FAIL: no key names from the help file"; fail=1; }
[ -s exit.img ] || { echo "FAIL: no exit image"; fail=1; }
# The Python package, when it was built: from the prefix alone (no build tree on the path), a
# new interpreter starts from qor.def and computes; its state is the one
# the installed program leaves.
if [ -d "$work/prefix/lib/python3/dist-packages/qor" ]; then
  py=$(sed -n 's/^Python_EXECUTABLE:[^=]*=//p' "$build/CMakeCache.txt")
  check='import logging, qor
logging.basicConfig(level=logging.INFO, format="%(message)s")
qor.save_image("module.img")
print(qor.get("a2"), qor.compute(13, x=1)["key"])'
  # A sanitized build's module needs its runtime loaded first (QOR_PY_PRELOAD, set by ctest).
  pyout=$(cd "$work/run" && env -u QOR PYTHONPATH="$work/prefix/lib/python3/dist-packages" \
          ${QOR_PY_PRELOAD:+LD_PRELOAD=$QOR_PY_PRELOAD ASAN_OPTIONS=detect_leaks=0} \
          "${py:-python3}" -c "$check" 2>&1)
  echo "$pyout" | grep -q "not found\|no default file" && { echo "FAIL: module: $pyout"; fail=1; }
  echo "$pyout" | tail -1 | grep -qx "2.5 3" || { echo "FAIL: installed module: $pyout"; fail=1; }
  cmp -s <(head -c 608 exit.img) <(head -c 608 module.img) ||
    { echo "FAIL: the installed module does not start as the installed program"; fail=1; }
fi
[ $fail = 0 ] && echo "ok: installed program finds its files"
exit $fail
