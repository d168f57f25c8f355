#!/usr/bin/env bash
# The command line and the conventions of a terminal program: the usage text, an unknown
# option, colours only at a terminal unless asked for, the shell and the external programs.
# Arguments: the program, the source tree.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/start.bash"
cp "$src/data/qor.k99" .
export QOR=$work
fail=0
check() {  # check NAME STATUS(0 = passed)
  if [ "$2" != 0 ]; then echo "FAIL: $1"; fail=1; else echo "ok: $1"; fi
}

# The usage: every option, the batch form, the environment, where the help file is found.
for opt in --help -h; do
  "$qor" "$opt" >usage.txt 2>usage.err
  check "$opt exits with 0" $?
  ok=0
  grep -q '^usage: qor' usage.txt || ok=1
  grep -q 'qor -s-1 .*NAME' usage.txt || ok=1
  for o in -a -b -c -g -k -m -n -o -p -r -s -t; do
    grep -q "^  $o" usage.txt || { echo "  $o missing"; ok=1; }
  done
  for v in QOR SCROLL MOUSEMAP PRTSCR SHELL HOME qor.k99; do
    grep -q "$v" usage.txt || { echo "  $v missing"; ok=1; }
  done
  check "$opt shows the whole usage" $ok
done
cmp -s usage.txt <("$qor" --help 2>/dev/null)
check "-h and --help say the same" $?
"$qor" -z </dev/null >/dev/null 2>err.txt
check "an unknown option ends with status 1" $([ $? = 1 ] && echo 0 || echo 1)
grep -q 'unknown option -z.*--help' err.txt
check "an unknown option points to --help" $?

# Colours: none into a pipe; -a asks for them anyway.
esc=$(printf '\033')
printf 'c\nkey=-99;\n' | "$qor" -s0 2>&1 | cat >plain.txt
grep -q "key=99" plain.txt && ! grep -q "$esc" plain.txt
check "no colour escapes into a pipe" $?
printf 'c\nkey=-99;\n' | "$qor" -s0 -a1 2>&1 | cat >coloured.txt
grep -q "$esc\[1;3" coloured.txt
check "-a1 colours a pipe as asked" $?

# The shell of key -4 is the user's when csh is not installed; a missing external program is
# reported in one line, not by a shell.
mkdir bin
printf '#!/bin/sh\necho ran >shell.ran\nexit 7\n' >usershell
chmod +x usershell
printf 'key=-99;\n' >sys.get
"$qor" -s0 >/dev/null 2>&1 <<<'c
key=-1;
sys
key=-99;'
printf 'key=-4;\nkey=-5;\nkey=-6;\nkey=-99;\n' >sys.get
PATH=$work/bin SHELL=$work/usershell "$qor" -s-1 -k5=nosuch_qor_program -k6=/bin/true sys 2>err.txt
check "batch run with external commands" $?
grep -q "shell return code=7" sys.prt && [ -f shell.ran ]
check "key -4 runs \$SHELL without csh" $?
grep -q 'key -5: the program "nosuch_qor_program" is not installed$' sys.prt
check "key -5 says the program is not installed" $?
! grep -qi "not found" err.txt sys.prt
check "no shell's 'not found'" $?
grep -q "system return code=0" sys.prt
check "key -6 runs an installed program" $?
exit $fail
