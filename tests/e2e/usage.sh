#!/usr/bin/env bash
# What a user meets in the first runs: the exit choice of a menu keeps the work, runs say
# which files they append to and where they looked, failures say why, pictures that cannot be
# drawn leave nothing behind, and what README and the help claim is what the program does.
# Arguments: the program, the source tree.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/start.bash"
cp "$src/data/qor.k99" "$src/data/qor.def" .
export QOR=$work
unset DISPLAY
fail=0
ok() { echo "ok: $1"; }
bad() { echo "FAIL: $1"; fail=1; }
# expect NAME COMMAND...: the command succeeds
expect() {
  local name=$1
  shift
  if "$@"; then ok "$name"; else bad "$name"; fi
}

# A typo, then the menu's exit (or the end of the input, which acts as exit): the state typed
# so far is in exit.img, the run says so and ends with the menu's status; what went with the
# refused statement is named. Abort keeps nothing.
while IFS='|' read -r input status; do
  rm -f exit.img
  printf "$input" | "$qor" -a0 >typo.log 2>&1
  st=$?
  expect "exit choice for '$input': status $status" [ "$st" = "$status" ]
  expect "exit choice for '$input': says so" grep -q "image written to exit.img" typo.log
  expect "exit choice for '$input': names what was dropped" grep -q "Tt; dropped: p=0.2" typo.log
  printf 'key=-99;\n' | "$qor" -a0 exit >back.log 2>&1
  expect "exit choice for '$input': the state comes back" grep -q " x=0.5 " back.log
done <<'TABLE'
x=0.5 Tt=3 p=0.2\ne\n|100
x=0.5 Tt=3 p=0.2\n|100
TABLE
rm -f exit.img
(printf 'x=0.5 Tt=3 p=0.2\na\n' | "$qor" -a0 >abort.log 2>&1) 2>/dev/null
st=$?
expect "abort: status 134, nothing kept" [ "$st" = 134 -a ! -e exit.img ]
# An error report of level 1 answered with e: the state before the computation is kept.
rm -f exit.img
printf 'x=0.4 key=21;\ne\n' | "$qor" -a0 >eos.log 2>&1
st=$?
expect "level-1 report, exit: status 1" [ "$st" = 1 ]
printf 'key=-99;\n' | "$qor" -a0 exit >back.log 2>&1
expect "level-1 report, exit: state kept" grep -q " x=0.4 " back.log

# The first status display shows the state of qor.def, not the built-in one.
printf 'key=-99;\n' | "$qor" -a0 >start.log 2>&1
expect "no stale status display" [ "$(grep -c '=== van der Waals' start.log)" = 1 ]
expect "the status display shows qor.def" grep -q "x=0.95 " start.log

# Failures say what was wrong with the state, the message before where it came from.
while IFS='|' read -r input says; do
  printf '%s\nkey=-99;\n' "$input" | "$qor" -a0 >fail.log 2>&1
  expect "'$input' says: $says" grep -q -- "$says" fail.log
done <<'TABLE'
x=1.5;|the state is not sound: x=1.5 is no mole fraction (0..1)
x=0.5 a2=-3 key=4;|the state is not sound: a2=-3 is not positive
key=9;|key=9 needs 2 coexisting phases
TABLE
printf 'key=9;\nkey=-99;\n' | "$qor" -a0 >jump.log 2>&1
expect "a long jump: the message, then where" \
  grep -A1 -q "^cannot solve y:dG(x)/dx=dG(y)/dy" jump.log
expect "a long jump: where, after the message" grep -q '^(LONG JUMP from "qoreq", line' jump.log

# Images are named when written; they go to the current directory.
expect "history image named" grep -q "image written to history0.img" jump.log
expect "history image in the current directory" [ -s history0.img ]

# A wrong QOR: the reports name where the files were looked for.
mkdir -p elsewhere
(cd elsewhere && printf 'c\nc\nkey=-99;\n' | QOR=/nonexistent "$qor" -a0 >../qor.log 2>&1)
expect "help file: where it was looked for" \
  grep -q 'file "qor.k99" not found in the current directory, /nonexistent (QOR)' qor.log
expect "default file: where it was looked for" \
  grep -q 'no default file "qor.def" in the current directory, /nonexistent (QOR)' qor.log

# A second batch run appends to the res-file, and says so.
cp "$src/examples/vdw_azeotrope.img" "$src/examples/vdw_azeotrope.get" .
"$qor" -s-1 vdw_azeotrope 2>/dev/null
n=$(grep -c '^ *[0-9]' vdw_azeotrope.res)
"$qor" -s-1 vdw_azeotrope 2>/dev/null
expect "second run: appending said" \
  grep -q "appending to vdw_azeotrope.res, which holds $n points already" vdw_azeotrope.prt
expect "README says the res-file is appended to" grep -q "res-file is never rewritten" \
  "$src/README.md"

# Pictures that cannot be drawn: the res-file named, no file left behind, no temporary one.
cp "$src/examples/picture.img" "$src/examples/picture.get" .
: >empty.res
printf '# a comment\n#k------T----------p----------x\n' >comment.res
printf ' 2 0.5 0.1 0.5\n' >nohead.res  # points, but no column header to read them by
while IFS='|' read -r res says; do
  mkdir -p pic && rm -f pic/*
  PRTSCR=pic/out.png "$qor" -s-1 "-o$res" picture 2>/dev/null
  st=$?
  expect "picture of $res: status 1" [ "$st" = 1 ]
  expect "picture of $res: says '$says'" grep -q "$says" picture.prt
  expect "picture of $res: no file left" [ -z "$(ls pic)" ]
done <<'TABLE'
nothere.res|no res-file "nothere.res": No such file or directory
empty.res|no points in the res-file "empty.res"
comment.res|no points in the res-file "comment.res"
nohead.res|bad info line
TABLE

# What README and the help say about batch runs is what they do.
mkfifo term.get
cp picture.img term.img
"$qor" -s-1 term 2>/dev/null &
pid=$!
exec 3>term.get
sleep 0.5
kill -TERM $pid
wait $pid
st=$?
exec 3>&-
expect "one SIGTERM ends a batch run with 143" [ "$st" = 143 ]
expect "the help says so" grep -q "SIGTERM ends the run after" "$src/data/qor.k99"
expect "the help does not say a first SIGTERM only stops iterations" \
  bash -c "! grep -q 'interrupt (^C or SIGTERM) stops' '$src/data/qor.k99'"
printf 'key=-55;\nkey=-99;\n' >view.get
cp picture.img view.img
"$qor" -s-1 -ovdw_azeotrope.res view 2>/dev/null
expect "batch key -55 draws into a file" grep -q "points drawn into" view.prt
expect "batch key -55 does not say it cannot start graphics" \
  bash -c "! grep -q 'cannot start graphics' view.prt && ! grep -q '(and in batch mode)' '$src/README.md'"
printf 'diagram=2 key=37;\nkey=-99;\n' >k37.get
cp picture.img k37.img
"$qor" -s-1 k37 2>/dev/null
expect "key 37 in diagram 2 is refused" grep -q "illegal key for diagram=2" k37.prt
expect "README says so" grep -q 'refused in diagrams 0 to 2 with "illegal key for diagram=N"' \
  "$src/README.md"

# The demo names the units of the res-file it wrote.
mkdir -p fake/src/qor && ln -sf "$qor" fake/src/qor/qor
bash "$src/examples/demo.sh" fake >demo.log 2>&1
expect "demo: units as the run wrote them" grep -q "T and p in the model's units (red=0)" demo.log

# The repository carries no files that merges or Python leave behind.
if git -C "$src" rev-parse >/dev/null 2>&1; then
  stray=$(git -C "$src" ls-files | grep -E '\.orig$|\.rej$|__pycache__|\.pyc$')
  expect "no stray files tracked" [ -z "$stray" ]
  for f in tests/e2e/__pycache__/x.pyc README.md.orig; do
    expect "$f ignored" git -C "$src" check-ignore -q "$f"
  done
fi
exit $fail
