#!/usr/bin/env bash
# Every user variable set to each of a handful of extreme values, then a point, a traced line,
# the plot file of key 100 and an image round trip, all in batch mode. Each run must end by
# itself within its time with a status the program gives (no signal, no sanitizer report):
# refused values end the run with a named report, accepted ones run the keys. Also the
# numbers of the command line. Arguments: the program, the source tree.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/start.bash"
cp "$src/examples/vdw_typeI.img" start.img
cp "$src/data/qor.k99" .
export QOR=$work
unset DISPLAY  # the explorer keys that a value may select fail at once instead of drawing
export ASAN_OPTIONS=detect_leaks=0:exitcode=97
export UBSAN_OPTIONS=halt_on_error=1:exitcode=98:print_stacktrace=1
fail=0

# the variables as the program lists them
printf '??\n;key=-99;\n' >list.get
cp start.img list.img
"$qor" -s-1 list 2>/dev/null
names=$(sed -n '/^??/,/^;/p' list.prt | sed '1d;$d')
count=$(echo $names | wc -w)
[ "$count" -ge 69 ] || { echo "FAIL: $count variables listed"; cat list.prt; exit 1; }

runs=0
for name in $names; do
  for value in 3e9 -3e9 0/0 1/0 -1/0 0 -1 1e-300 1e300; do
    # a line followed without limit runs until it fails: not a case for a time limit
    [ "$name" = line ] && [ "$value" = -1 ] && continue
    cp start.img sys.img
    rm -f sys.res sys.prt gnu
    cat >sys.get <<EOF
key=4 $name=$value;
key=2 diagram=2 line=3 pred=-1 q=0.99 res=1 $name=$value;
key=100 n=5 $name=$value;
key=-1 $name=$value;
round
key=-2;
round
key=-99;
EOF
    timeout 60 "$qor" -s-1 sys >/dev/null 2>err.log
    st=$?
    runs=$((runs + 1))
    # 0 the exit key, 1 and 2 a report, 255 a failed computation, letters data-entry reports
    if [ $st = 124 ] || [ $st = 97 ] || [ $st = 98 ] || { [ $st -gt 128 ] && [ $st != 255 ]; } ||
       grep -q "runtime error\|AddressSanitizer" err.log; then
      echo "FAIL: $name=$value: status $st"
      tail -15 err.log
      fail=1
    fi
    # a refused value is named in the report
    case "$value" in
      0/0|1/0|-1/0)
        grep -q "$name=.* refused" sys.prt || { echo "FAIL: $name=$value not refused"; fail=1; } ;;
    esac
  done
done
echo "$runs runs over $count variables"

# The key of a write request (key -10) is held to the range of key: nothing is written.
for answer in 2000000000 -3000000000 99999999999999999999; do
  cp start.img sys.img
  rm -f sys.res
  printf 'key=-10;\n%s\nkey=-99;\n' "$answer" >sys.get
  timeout 20 "$qor" -s-1 sys >/dev/null 2>err.log
  st=$?
  if [ $st != 0 ] || grep -q '^ *[0-9-]' sys.res 2>/dev/null ||
     grep -q "runtime error\|AddressSanitizer" err.log; then
    echo "FAIL: write request $answer: status $st"
    fail=1
  fi
done

# Numbers of the command line: beyond the int range they are refused, not wrapped.
for opt in -s99999999999 -s-99999999999 -a3000000000 -n-3000000000 -t99999999999; do
  cp start.img sys.img
  printf 'key=-99;\n' >sys.get
  timeout 20 "$qor" "$opt" sys </dev/null >/dev/null 2>err.log
  st=$?
  if [ $st != 1 ] || ! grep -q -e "$opt: number out of range" err.log; then
    echo "FAIL: option $opt: status $st"
    tail -5 err.log
    fail=1
  fi
done
exit $fail
