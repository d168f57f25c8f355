#!/usr/bin/env bash
# Points with four phases on one tangent, run end to end in batch mode from the shipped examples
# and compared with the points solved beforehand by an independent 40-digit solver: a quadruple
# point (key 17, in two mixtures), the quadruple point whose liquid and gas have one composition
# (key 38, s2 solved) and the two where two of its phases merge into a critical one (key 39, aX
# solved). Each point also passes its defining conditions and the tangent plane test at 40
# digits (tests/e2e/checkglob.py). A start from which the fourth phase falls onto another one on
# the same root ends as a failure, not as a point. Arguments: the program, the source tree.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/start.bash"
need_mpmath
for e in vdw_quadruple vdw_quadruple_s2 vdw_azquadruple vdw_critquadruple vdw_lvquadruple; do
  cp "$src/examples/$e.img" "$src/examples/$e.get" .
done
export QOR=$work
fail=0
digits=(-pT:%.15f -pp:%.15f -px:%.15f -p1:aX%.15f -p2:a2%.15f -p3:s2%.15f)

# near NAME "T p x aX a2 s2 COMPS..." TOL: the first point of NAME.res against the reference,
# relative (absolute for compositions, columns 4 and 11 on), then its conditions at 40 digits.
near() {
  local row
  row=$(grep '^ *[0-9]' "$1.res" | head -1)
  [ -n "$row" ] || { echo "FAIL: $1 has no point"; fail=1; return; }
  awk -v r="$row" -v want="$2" -v tol="$3" -v name="$1" 'BEGIN {
    n = split(r, got); m = split(want, ref); worst = 0
    for (i = 1; i <= m; i++) {
      j = i < 7 ? i + 1 : i + 3  # T p x aX a2 s2, then after the count of further compositions
      d = got[j] - ref[i]; if (d < 0) d = -d
      if (i != 3 && i < 7) d /= ref[i]
      if (d > worst) worst = d
    }
    printf "%s: deviation from the reference %.2g\n", name, worst
    exit !(worst <= tol) }' || { echo "FAIL: $1 is not the reference point"; fail=1; }
  { grep '^#' "$1.res"; echo "$row"; } >"$1.one"
  $py "$src/tests/e2e/checkglob.py" "$1.one" 1e-10 || { echo "FAIL: $1 conditions"; fail=1; }
}
run() {
  "$qor" -s-1 "${digits[@]}" "$1" >/dev/null 2>&1
  local st=$? n
  n=$(grep -c '^ *[0-9]' "$1.res" 2>/dev/null)
  echo "$1: status $st, ${n:-0} points"
  [ "$st" = 0 ] && [ "${n:-0}" = "$2" ] || { echo "FAIL: $1"; fail=1; }
}

# References (mpmath, 40 digits): T p x aX a2 s2, then y z (w).
run vdw_quadruple 1
near vdw_quadruple "0.42002721237135175337 0.077050152720129142242 0.20362823411941060211 0.6 1.02 1
  0.57579029583155582610 0.51446072078158443935 0.73039868207280773124" 1e-8
# the same with s2 moved off 1 instead of a2
run vdw_quadruple_s2 1
near vdw_quadruple_s2 "0.41403348538006600127 0.075608617386259125603 0.25166208077567563593 0.6 1
  1.003 0.46107105564414205061 0.49565023208368609233 0.78860235424554419628" 1e-8
run vdw_azquadruple 1
near vdw_azquadruple "0.41689747660932861755 0.075916384126530177061 0.50722084105475693170 0.6 1.02
  1.0050004389623174773 0.23163423457143412950 0.77318332367028358437" 1e-8
# and its line in a2 toward the symmetric mixture: seven points, a2 falling, aX rising
run vdw_critquadruple 7
near vdw_critquadruple "0.41608022823832625152 0.072168173204087677133 0.64280499741069294484
  0.61261387050605802302 1.02 1 0.51433730409406300075 0.22513065919115074669" 1e-8
awk '$1 == 39 { if (n++ && !($5 > aX && $6 < a2)) bad = 1; aX = $5; a2 = $6 }
     END { exit bad || !(a2 < 1.003) }' vdw_critquadruple.res ||
  { echo "FAIL: vdw_critquadruple line"; fail=1; }

# the other end of the quadruple point, where its middle liquid and the gas merge
run vdw_lvquadruple 1
near vdw_lvquadruple "0.43826781344378797677 0.10469994190121196019 0.51989418102565428603
  0.53335833634201835764 1.02 1 0.12446958382759269583 0.85651377529519801057" 1e-8

# From 0.5% off, the fourth liquid of the quadruple point falls onto the liquid y (the same
# root, one composition): its bump is then 0 at every p, which once passed as a point.
cp vdw_quadruple.img off.img
printf 'x=0.2046 y=0.7340 z=0.517 w=0.5786 T=0.4221 p=0.07743 key=17 res=1;\nkey=-99;\n' >off.get
"$qor" -s-1 off >/dev/null 2>&1
st=$?
n=$(grep -c '^ *[0-9]' off.res 2>/dev/null)
echo "off: status $st, ${n:-0} points"
[ "$st" = 255 ] && [ "${n:-0}" = 0 ] || { echo "FAIL: a fallen fourth phase passed"; fail=1; }
exit $fail
