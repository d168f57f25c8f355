#!/usr/bin/env bash
# The G(x) explorer without any X server: its picture becomes a PNG, an SVG and a PDF in the
# window's look (-w; the style for print has a test of its own), checked by their content. The PNG has the size asked and both roots' curves where the model, evaluated
# here with mpmath, puts them on the explorer's scale; the SVG parses and holds the axis labels
# as text; the PDF has one page. Bad names and a state without roots give a clear error and
# leave no file behind (an existing picture stays as it was). Arguments: the program, the
# source tree.
set -u
qor=$(realpath "$1")
src=$(realpath "$2")
command -v python3 >/dev/null || { echo "python3 not found: skipped"; exit 77; }
python3 -c 'import mpmath' 2>/dev/null || { echo "mpmath not found: skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
unset DISPLAY
export QOR=$work
cp "$src/examples/vdw_typeI.img" gx.img
# zoom=-1: G is not tilted, so the vertical scale follows from the model's values alone.
state='T=0.55 p=0.06 sort=0 x=0.42 y=-1 x0=0 x1=1 n=25 zoom=-1'
printf '! gx\n! the explorer as a picture\n%s key=0;\nkey=-99;\n' "$state" > gx.get
fail=0
for f in png svg pdf; do
    PRTSCR=gx.$f "$qor" -s-1 -w gx >/dev/null 2>&1 || { echo "FAIL: $f: status $?"; fail=1; }
    grep -q "G(x) drawn into \"gx.$f\"" gx.prt || { echo "FAIL: $f: not reported"; fail=1; }
done
# The default names: the res-file's with _Gx.png and _dGdx.png; the size from -g.
printf '! d\n! both keys\n%s key=0;\nkey=1;\nkey=-99;\n' "$state" > d.get
cp gx.img d.img
PRTSCR= "$qor" -s-1 -ostudy.res -g 800x600 d >/dev/null 2>&1 || { echo "FAIL: default names"; fail=1; }
for f in study_Gx.png study_dGdx.png; do [ -s $f ] || { echo "FAIL: no $f"; fail=1; }; done
ls ./*.XXXXXX* ./*.png.* ./*.svg.* ./*.pdf.* 2>/dev/null && { echo "FAIL: temporary files left"; fail=1; }

PYTHONDONTWRITEBYTECODE=1 PYTHONPATH="$src/tests/e2e" python3 - <<'PY' || fail=1
import re, shutil, subprocess, sys
import xml.etree.ElementTree as ET
from pngfile import png
import mpmath as mp
bad = 0
def check(name, ok, detail=""):
    global bad
    print(("ok: " if ok else "FAIL: ") + name)
    if not ok:
        bad += 1
        print(str(detail)[:2000])

# The model: van der Waals, linear co-volume rule, the parameters of the example's image.
mp.mp.dps = 30
a1, a2, aX, s1, s2 = 1, mp.mpf("2.5"), 1, 1, mp.mpf("1.3")
T, p = mp.mpf("0.55"), mp.mpf("0.06")
def xlogx(x): return x * mp.log(x) if x > 0 else mp.mpf(0)
def G(x):
    """G of every mechanically stable volume root at x, the densest first."""
    x = mp.mpf(x)
    a = x*x*a1 + 2*x*(1-x)*aX*mp.sqrt(a1*a2) + (1-x)**2*a2
    b = mp.pi/6*(x*s1**3 + (1-x)*s2**3)
    roots = [v.real for v in mp.polyroots([p, -(p*b + T), a, -a*b], maxsteps=200, extraprec=80)
             if abs(v.imag) < 1e-20 and v.real > b]
    stable = sorted(v for v in roots if -T/(v-b)**2 + 2*a/v**3 < 0)
    return [T*(xlogx(x) + xlogx(1-x) - mp.log(V-b)) - a/V + p*V for V in stable]

# The explorer's scale: values of all roots at the n+1 points, 12% of room below, the plot
# from column 96 to w-5 and from row 8 to h-31.
n = 25
pts = [(mp.mpf(i) / n, G(mp.mpf(i) / n)) for i in range(n + 1)]
gmin = min(min(g) for x, g in pts)
gmax = max(max(g) for x, g in pts)
gminm = gmin - (mp.mpf("0.2") / n + mp.mpf("0.01")) * (gmax - gmin)
w, h, at = png("gx.png")
check("PNG is 640x480", (w, h) == (640, 480), (w, h))
kx = (w - 5 - 96) / mp.mpf(1)
X0 = -96 / kx
ky = (h - 31 - 8) / (gmax - gminm)
Y0 = 8 / ky + gmax
SX = lambda x: int(mp.floor((x - X0) * kx + mp.mpf("0.5")))
SY = lambda g: int(mp.floor((Y0 - g) * ky + mp.mpf("0.5")))
YELLOW, CYAN = (255, 255, 0), (0, 255, 255)
# Root 0 in yellow at every point; where root 1 passes within two pixels it may lie on top.
off = []
for x, g in pts:
    want = {YELLOW}
    if len(g) > 1 and abs(SY(g[1]) - SY(g[0])) <= 2:
        want.add(CYAN)
    if at(SX(x), SY(g[0])) not in want:
        off.append((float(x), SX(x), SY(g[0]), at(SX(x), SY(g[0]))))
check("root 0 in yellow at all %d points of the curve" % len(pts), not off, off)
# And nowhere else: in every column the yellow pixels lie on the rows root 0 spans there.
stray = []
for c in range(97, w - 5):
    g0 = [G((c + d) / kx + X0)[0] for d in (mp.mpf("-0.5"), 0, mp.mpf("0.5"))]
    r0, r1 = min(SY(g) for g in g0), max(SY(g) for g in g0)
    stray += [(c, r) for r in range(8, h - 30) if at(c, r) == YELLOW and not r0 - 1 <= r <= r1 + 1]
check("no yellow off the curve of root 0", not stray, stray[:10])
# Root 1 (the gas, where the mixture splits) in cyan: the refinement samples in every column
# where it exists, within the rows its value spans over the column (two pixels of slack).
cols = []
for c in range(97, w - 5):
    ga, gb = G((c - mp.mpf("0.5")) / kx + X0), G((c + mp.mpf("0.5")) / kx + X0)
    if len(ga) > 1 and len(gb) > 1:
        r0, r1 = sorted((SY(ga[1]), SY(gb[1])))
        cols.append(any(at(c, r) == CYAN for r in range(max(r0 - 2, 8), min(r1 + 2, h - 31) + 1)))
check("root 1 in cyan in %d of %d columns where it exists" % (sum(cols), len(cols)),
      len(cols) > 50 and sum(cols) >= 0.9 * len(cols), cols)
# Marker x: the red vertical line at x = 0.42.
check("marker x in red at x=0.42",
      sum(at(SX(mp.mpf("0.42")), r) == (255, 0, 0) for r in range(8, h - 31)) > 300)
w2, h2, at2 = png("study_Gx.png")
check("the geometry option sizes the picture", (w2, h2) == (800, 600), (w2, h2))

root = ET.parse("gx.svg").getroot()
ns = "{http://www.w3.org/2000/svg}"
texts = [t.text for t in root.iter(ns + "text")]
check("SVG parses; the axis labels and the panel as text",
      all(l in texts for l in ("0.0", "0.5", "1.0", "x")) and any("QOR" in t for t in texts), texts)
fills = [r.get("fill") for r in root.iter(ns + "rect")] + [c.get("fill") for c in root.iter(ns + "circle")]
check("SVG: both roots as shapes in their colours",
      fills.count("#ffff00") >= n + 1 and fills.count("#00ffff") > 50,
      (fills.count("#ffff00"), fills.count("#00ffff")))
# The SVG as a real renderer draws it: the panel's title takes the columns of the bitmap font's
# in the PNG (a text as narrow as its face would leave the characters beside their boxes).
if shutil.which("rsvg-convert"):
    subprocess.run(["rsvg-convert", "gx.svg", "-o", "gxsvg.png"], timeout=60)
    w3, h3, at3 = png("gxsvg.png")
    def title(at):
        cols = [x for x in range(0, 95) for y in range(8, 22)
                if at(x, y)[0] > 150 and at(x, y)[1] > 150 and at(x, y)[2] < 100]
        return (min(cols), max(cols)) if cols else None
    a, b = title(at), title(at3)
    check("rendered SVG: the title in the columns of the bitmap font's, %s and %s" % (a, b),
          (w3, h3) == (640, 480) and a and b and abs(a[0] - b[0]) <= 2 and abs(a[1] - b[1]) <= 2)

info = subprocess.run(["pdfinfo", "gx.pdf"], capture_output=True, text=True)
if info.returncode == 0:
    check("PDF has one page of 640x480", re.search(r"^Pages:\s+1$", info.stdout, re.M) and
          re.search(r"^Page size:\s+640 x 480", info.stdout, re.M), info.stdout)
    txt = subprocess.run(["pdftotext", "gx.pdf", "-"], capture_output=True, text=True).stdout
    check("PDF holds the labels as text", "0.5" in txt and "QOR" in txt, txt)
else:
    data = open("gx.pdf", "rb").read()
    check("PDF with one page", data.startswith(b"%PDF") and data.count(b"/Type /Page\n") + data.count(b"/Type /Page ") == 1)
sys.exit(1 if bad else 0)
PY

# Bad names: a clear error, status 1, and nothing written.
long=$(printf 'x%.0s' $(seq 1100)).png
for bad in "/nonexistent-qor-dir/gx.png" "gx.bmp" "$long" "gx.png.txt"; do
    PRTSCR=$bad "$qor" -s-1 gx >/dev/null 2>&1
    st=$?
    msg=$(grep -a -A1 "ERROR" gx.prt | tail -1)
    if [ "$st" != 1 ] || [ -z "$msg" ]; then echo "FAIL: \"${bad:0:40}\": status $st, report \"$msg\""; fail=1
    else echo "ok: \"${bad:0:40}\": $msg"; fi
done
# A state where the equation of state has no roots: an error, and the picture of the last run
# stays as it was.
cp gx.png keep.png
printf '! none\n! no roots\nT=-1 p=0.06 key=0;\nkey=-99;\n' > none.get
cp gx.img none.img
PRTSCR=gx.png "$qor" -s-1 none >/dev/null 2>&1
st=$?
msg=$(grep -a -A1 "ERROR" none.prt | tail -1)
if [ "$st" = 1 ] && [ -n "$msg" ] && cmp -s gx.png keep.png; then echo "ok: no roots: $msg"
else echo "FAIL: no roots: status $st, \"$msg\""; fail=1; fi
left=$(ls -A | grep -v -E '^(gx\.(img|get|prt|png|svg|pdf)|gxsvg\.png|d\.(img|get|prt)|none\.(img|get|prt)|study(_Gx|_dGdx)?\.(res|png)|keep\.png|exit\.img|history[0-9]\.img)$')
[ -z "$left" ] || { echo "FAIL: files left behind: $left"; fail=1; }
exit $fail
