#!/usr/bin/env bash
# The C++ sources follow .clang-format. Files in the list below still wait for their
# formatting pass (they are being changed on other branches); every other file, new ones
# included, is checked.
set -u
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "clang-format not found (Debian: clang-format)"; exit 1; }
pending="
examples/drawdemo.cpp
src/gen/calc.cpp
src/gen/getdata.cpp
src/gen/ground.cpp
src/gen/ground.h
src/gen/minimize.cpp
src/gen/qmin.cpp
src/gen/scroll.cpp
src/gen/solve2.cpp
src/qor/cubic/cubic.cpp
src/qor/cubic/cubic.h
src/qor/qor.cpp
src/qor/qor.h
src/qor/qordata.cpp
src/qor/qoreq.cpp
src/qor/qoreq.h
src/qor/qorfunc.cpp
src/qor/qorfunc.h
src/qor/qorglob.cpp
src/qor/qorimg.h
src/qor/qorkey.cpp
src/qor/qorres.cpp
src/qor/qorres.h
src/qor/qorsys.cpp
src/qor/qorsys.h
tests/fuzz/fuzz_getdata.cpp
tests/gen/calc_test.cpp
tests/gen/getdata_test.cpp
tests/gen/ground_test.cpp
tests/gen/minimize_test.cpp
tests/gen/qmin_test.cpp
tests/gen/scroll_test.cpp
tests/gen/solve2_test.cpp
tests/qor/modeltest.h
tests/qor/qordata_test.cpp
tests/qor/qoreq_test.cpp
tests/qor/qorfunc_test.cpp
tests/qor/qorglob_test.cpp
tests/qor/qorimg_test.cpp
tests/qor/qorkey_test.cpp
tests/qor/qorres_test.cpp
tests/qor/qorsys_test.cpp
tests/x11/drawplus_xtest.cpp
"
fail=0
for f in $(git ls-files '*.cpp' '*.h'); do
  case "$pending" in *" $f "*|*"
$f
"*) continue ;; esac
  if ! clang-format --style=file --dry-run --Werror "$f" 2>/dev/null; then
    echo "not formatted: $f (clang-format -i $f)"
    fail=1
  fi
done
exit $fail
