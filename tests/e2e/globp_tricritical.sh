#!/usr/bin/env bash
# Key 14 in exact mode from a start 1% off a tricritical point, above and below it in every
# coordinate (p, T, x and the solved a2), with every minkey: the minimizers (-1 to 3), whose
# result the nested secants then solve exactly, and the nested secants (4), which start from a
# minimization where the start has no critical point at its own x. The point must be the one
# solved by an independent 30-digit solver (scaled derivatives of orders 2 to 5 zero at aX =
# 0.6, s2 = 1.0208135): within 1e-7 relative in p, T and a2, 1e-9 in x. Near a tricritical
# point the critical point at fixed x is nearly singular, so p is known less well than x: most
# starts land within 1e-9, two minimizers started from above within
# 7e-8. Arguments: the program, the source tree.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/start.bash"
export QOR=$work
fail=0
ref="0.16246605646107868435 0.44184261794663888191 0.51927894575317682474 1.0811034600295325200"
for mk in -1 0 1 2 3 4; do
  for o in 0.01 -0.01; do
    cp "$src/examples/vdw_tricritical.img" t.img
    start=$(awk -v r="$ref" -v o="$o" 'BEGIN { split(r, v)
      printf "p=%.10g T=%.10g x=%.10g a2=%.10g", v[1] * (1 + o), v[2] * (1 + o), v[3] * (1 + o),
        v[4] * (1 + o) }')
    printf 'aX=0.6 s2=1.0208135 order=-1 eps=1e-10 minkey=%s\n%s key=14 res=1;\nkey=-99;\n' \
      "$mk" "$start" >t.get
    rm -f t.res
    "$qor" -s-1 -pT:%.15f -pp:%.15f -px:%.15f -p2:a2%.15f t >/dev/null 2>&1
    st=$?
    row=$(grep '^ *14 ' t.res 2>/dev/null)
    if [ "$st" != 0 ] || [ -z "$row" ]; then
      echo "FAIL: minkey=$mk from $o: status $st"
      fail=1
      continue
    fi
    awk -v r="$row" -v w="$ref" -v name="minkey=$mk from $o" 'BEGIN { split(r, g); split(w, v)
      dp = (g[3] - v[1]) / v[1]; dT = (g[2] - v[2]) / v[2]; dx = g[4] - v[3]; da = (g[6] - v[4]) / v[4]
      m = 0; split(dp " " dT " " da, d); for (i = 1; i <= 3; i++) { a = d[i] < 0 ? -d[i] : d[i]; if (a > m) m = a }
      ax = dx < 0 ? -dx : dx
      printf "%s: p, T, a2 within %.2g, x within %.2g\n", name, m, ax
      exit !(m <= 1e-7 && ax <= 1e-9) }' || { echo "FAIL: minkey=$mk from $o"; fail=1; }
  done
done
exit $fail
