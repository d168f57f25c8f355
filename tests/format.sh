#!/usr/bin/env bash
# The C++ sources follow .clang-format. Files in the list below are left out of the check
# (none at present); every other file, new ones included, is checked.
set -u
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "clang-format not found (Debian: clang-format)"; exit 1; }
pending="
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
