#!/usr/bin/env bash
# The types of many mixtures (key 90) over a plane of two model parameters, one run per mixture
# in a directory of its own (run in parallel with GNU parallel when it is installed), written
# to one table "P1 P2 type" and drawn as a coloured map (SVG, and PNG with rsvg-convert).
# Usage: tools/typemap.sh QOR OUTDIR 'FIXED' P1 'V1 V2 ...' P2 'W1 W2 ...'
#   e.g. tools/typemap.sh build/src/qor/qor map 'a2=1.3 s2=1.05 body1=1 body2=1' \
#        aX '0.5 0.6 0.7 0.8 0.9 1.0' a2 '1.1 1.3 1.5 1.8 2.2'
set -eu
qor=$(realpath "$1"); out=$2; fixed=$3; p1=$4; v1=$5; p2=$6; v2=$7
mkdir -p "$out"
out=$(realpath "$out")
one() {  # one mixture: its image typed at the status display (no default file), then key 90
  local d="$out/$p1=$1,$p2=$2"
  mkdir -p "$d" && cd "$d"
  printf 'c\n%s\n%s=%s\n%s=%s\nkey=-1;\nmix\nkey=-99;\n' "$(echo "$fixed" | tr ' ' '\n')" \
    "$p1" "$1" "$p2" "$2" | QOR="$d" "$qor" -s0 -a0 >image.log 2>&1
  printf 'key=90;\nkey=-99;\n' >mix.get
  timeout 120 "$qor" -s-1 mix >/dev/null 2>&1 || true
  local t
  t=$(tail -1 mix.res 2>/dev/null | sed -n 's/^# type \([^,:]*\).*/\1/p')
  echo "$1 $2 ${t:-failed}"
}
export -f one
export qor out fixed p1 p2
pairs=$(for a in $v1; do for b in $v2; do echo "$a $b"; done; done)
if command -v parallel >/dev/null; then
  echo "$pairs" | parallel --colsep ' ' one {1} {2} >"$out/types.txt"
else
  echo "$pairs" | while read -r a b; do one "$a" "$b"; done >"$out/types.txt"
fi
python3 - "$out/types.txt" "$out/typemap.svg" "$p1" "$p2" "$fixed" <<'PY'
import sys
rows = [l.split(None, 2) for l in open(sys.argv[1]) if l.strip()]
xs = sorted({float(r[0]) for r in rows}); ys = sorted({float(r[1]) for r in rows})
col = {"I": "#4477aa", "II": "#66ccee", "III": "#228833", "IV": "#ccbb44", "V": "#ee6677",
       "not classified": "#bbbbbb", "failed": "#000000"}
c, m = 60, 70
w, h = m + c * len(xs) + 290, m + c * len(ys) + 40
s = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" font-family="sans-serif" '
     'font-size="12"><rect width="100%%" height="100%%" fill="white"/>' % (w, h)]
for x, y, t in rows:
    i, j = xs.index(float(x)), ys.index(float(y))
    X, Y = m + c * i, 20 + c * (len(ys) - 1 - j)
    s.append('<rect x="%d" y="%d" width="%d" height="%d" fill="%s" stroke="white"/>'
             % (X, Y, c, c, col.get(t.strip(), "#000000")))
    s.append('<text x="%d" y="%d" text-anchor="middle">%s</text>' % (X + c / 2, Y + c / 2 + 4,
             t.strip().replace("not classified", "?")))
for i, x in enumerate(xs):
    s.append('<text x="%d" y="%d" text-anchor="middle">%g</text>' % (m + c * i + c / 2, 35 + c * len(ys), x))
for j, y in enumerate(ys):
    s.append('<text x="%d" y="%d" text-anchor="end">%g</text>' % (m - 6, 20 + c * (len(ys) - 1 - j) + c / 2 + 4, y))
s.append('<text x="%d" y="%d">%s</text>' % (m + c * len(xs) / 2, 55 + c * len(ys), sys.argv[3]))
s.append('<text x="10" y="14">%s</text>' % sys.argv[4])
for k, (t, v) in enumerate(col.items()):
    s.append('<rect x="%d" y="%d" width="14" height="14" fill="%s"/><text x="%d" y="%d">%s</text>'
             % (m + c * len(xs) + 15, 20 + 20 * k, v, m + c * len(xs) + 35, 32 + 20 * k, t))
s.append('<text x="%d" y="%d">%s</text>' % (m + c * len(xs) + 15, 20 + 20 * 8, sys.argv[5][:40]))
s.append("</svg>")
open(sys.argv[2], "w").write("\n".join(s))
PY
command -v rsvg-convert >/dev/null && rsvg-convert "$out/typemap.svg" -o "$out/typemap.png"
cat "$out/types.txt"
