#!/usr/bin/env bash
# Writes that fail in batch runs (a full device, a full file system, a vanished directory):
# each is reported with the system's reason and ends the run with status 1, never shown as
# WRITTEN, and a res-file keeps whole lines only.
# Arguments: the program, the source tree.
set -u
qor=$(realpath "$1")
src=$(realpath "$2")
work=$(mktemp -d)
mnt=""
cleanup() {
  [ -n "$mnt" ] && umount "$mnt" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"
cp "$src/data/qor.k99" .
export QOR=$work
fail=0
check() {  # check NAME EXPECTED ACTUAL
  if [ "$2" != "$3" ]; then echo "FAIL: $1: expected $2, got $3"; fail=1; else echo "ok: $1"; fi
}
found() {  # found NAME PATTERN FILE: the pattern is in the file
  if grep -q -- "$2" "$3"; then echo "ok: $1"; else echo "FAIL: $1: no \"$2\" in $3"; fail=1; fi
}
absent() {  # absent NAME PATTERN FILE
  if grep -q -- "$2" "$3"; then echo "FAIL: $1: \"$2\" in $3"; fail=1; else echo "ok: $1"; fi
}
# Every data line of a res-file is whole: the file ends with a line end and each line has as
# many fields as its count fields say.
wholelines() {
  python3 - "$1" <<'PY'
import sys
text = open(sys.argv[1]).read()
ok = text.endswith("\n") or text == ""
for line in text.splitlines():
    if line.startswith("#"):
        continue
    f = line.split()
    try:
        nx = int(f[8]); nrho = int(f[9 + nx])
        ok = ok and len(f) == 10 + nx + nrho
    except (IndexError, ValueError):
        ok = False
print("whole" if ok else "cut")
PY
}
cp "$src/examples/vdw_typeI.img" sys.img
full="No space left on device"

# The res-file on a full device.
printf 'key=2 res=1;\nkey=-99;\n' >sys.get
"$qor" -s-1 -o /dev/full sys 2>err.log
check "res-file on /dev/full: status" 1 $?
found "res-file on /dev/full: the reason" "write \"/dev/full\": $full" err.log
absent "res-file on /dev/full: nothing shown as written" "WRITTEN" sys.prt

# A traced line into a small file system that fills up: the run ends with the report, and the
# res-file holds the points written before, each line whole and correct.
if [ "$(id -u)" = 0 ] && mkdir mnt && mount -t tmpfs -o size=16k tmpfs mnt 2>/dev/null; then
  mnt=$work/mnt
  # One free page of 4 KiB: the headers and some 30 points fit, the whole line does not.
  head -c $((12 * 1024)) /dev/zero >mnt/fill 2>/dev/null
  cp "$src/examples/vdw_typeI.get" sys.get
  "$qor" -s-1 -o mnt/run.res sys 2>err.log
  check "full file system: status" 1 $?
  found "full file system: the reason" "write \"mnt/run.res\": $full" err.log
  check "full file system: only whole lines" whole "$(wholelines mnt/run.res)"
  points=$(grep -vc '^#' mnt/run.res)
  [ "$points" -ge 5 ] && [ "$points" -lt 63 ]
  check "full file system: the points before the failure kept ($points)" 0 $?
  python3 "$src/tests/e2e/checkres.py" mnt/run.res 4 >check.log
  check "full file system: the kept points are right" 0 $?
  umount mnt && mnt=""
else
  echo "skip: a small tmpfs needs root"
fi

# The listing on a full device: the run ends at the first check with the reason.
printf 'key=4;\nkey=-99;\n' >sys.get
rm -f sys.prt && ln -s /dev/full sys.prt
"$qor" -s-1 sys 2>err.log
check "listing on /dev/full: status" 1 $?
found "listing on /dev/full: the reason" "write listing: $full" err.log
rm sys.prt

# The plot file gnu on a full device.
printf 'key=100 n=500;\nkey=-99;\n' >sys.get
ln -s /dev/full gnu
"$qor" -s-1 sys 2>err.log
check "gnu on /dev/full: status" 1 $?
found "gnu on /dev/full: the reason" "write \"gnu\": $full" err.log
rm gnu

# Images on a full device: one asked for by key -1, and exit.img of key -99.
printf 'key=-1;\nfull\nkey=-99;\n' >sys.get
ln -s /dev/full full.img
"$qor" -s-1 sys 2>err.log
check "image on /dev/full: status" 1 $?
found "image on /dev/full: the reason" "write img full.img: $full" err.log
absent "image on /dev/full: not shown as written" "image written" sys.prt
printf 'key=-99;\n' >sys.get
rm -f exit.img && ln -s /dev/full exit.img
"$qor" -s-1 sys 2>err.log
check "exit.img on /dev/full: status" 1 $?
found "exit.img on /dev/full: the reason" "write img exit.img: $full" err.log
rm exit.img full.img

# History images in a directory that has vanished (the batch files are elsewhere).
printf 'key=2;\nkey=-99;\n' >sys.get
mkdir gone
(cd gone && rmdir ../gone && "$qor" -s-1 "$work/sys" 2>"$work/err.log")
check "history in a vanished directory: status" 1 $?
found "history in a vanished directory: the reason" \
  "open img history0.img: No such file or directory" err.log
# And in a directory that may not be written (root may write anywhere).
if [ "$(id -u)" != 0 ]; then
  mkdir ro && chmod a-w ro
  (cd ro && "$qor" -s-1 "$work/sys" 2>"$work/err.log")
  check "history in a read-only directory: status" 1 $?
  found "history in a read-only directory: the reason" \
    "open img history0.img: Permission denied" err.log
  chmod u+w ro
fi
exit $fail
