#!/usr/bin/env bash
# Picture files in the style for print, drawn without a window by key -55 (p-T, T-x and the
# global diagram) and by the G(x) explorer, checked as a reader of a paper would: white paper;
# the axis titles and the legend as text in the SVG and the PDF; on the SVG's geometry no two
# text boxes overlapping and no marker beyond the frame (the critical end point of a
# three-phase line sits at the corner of its range); in the PNG every colour of the legend used
# by the data; in T-x every point's phases joined in the colour of its kind; no cross of the
# current state. With -w the files stay replicas of the window. Arguments: the program, the
# source tree.
source "$(dirname "$0")/start.bash"
command -v python3 >/dev/null || { echo "python3 not found: skipped"; exit 77; }
unset DISPLAY
export QOR=$work
fail=0
for e in vdw_typeI vdw_threephase vdw_Tx vdw_critpT; do
    cp "$src/examples/$e.img" "$src/examples/$e.get" .
    "$qor" -s-1 $e >/dev/null 2>&1 || { echo "FAIL: the example $e did not run"; fail=1; }
done
# draw RES DIAGRAM NAME [options]: key -55 on the example's own state, into NAME.png/svg/pdf;
# the state's T and p are those of the first point, so that a cross would run through the data.
draw() {
    local res=$1 d=$2 name=$3
    shift 3
    cp "$res.img" "$name.img"
    local first
    first=$(grep -v '^#' "$res.res" | awk 'NF > 3 {print "T=" $2 " p=" $3; exit}')
    printf '! %s\n! picture\n%s diagram=%s key=-55;\nkey=-99;\n' "$name" "$first" "$d" > "$name.get"
    for f in png svg pdf; do
        PRTSCR=$name.$f "$qor" -s-1 -o"$res.res" "$@" "$name" >/dev/null 2>&1 ||
            { echo "FAIL: $name.$f: status $?"; fail=1; }
    done
}
draw vdw_typeI 2 typeI
draw vdw_threephase 2 threephase_pT
draw vdw_threephase 0 threephase_Tx
draw vdw_Tx 0 Tx
draw vdw_critpT 3 critpT
draw vdw_typeI 2 screen -w
cp vdw_typeI.img gx.img
printf '! gx\n! the explorer\nT=0.55 p=0.06 sort=0 x=0.42 key=0;\nkey=-99;\n' > gx.get
for f in png svg pdf; do
    PRTSCR=gx.$f "$qor" -s-1 gx >/dev/null 2>&1 || { echo "FAIL: gx.$f: status $?"; fail=1; }
done

PYTHONDONTWRITEBYTECODE=1 PYTHONPATH="$src/tests/e2e" python3 - <<'PY' || fail=1
import re, shutil, subprocess, sys
import xml.etree.ElementTree as ET
from pngfile import png
bad = 0
def check(name, ok, detail=""):
    global bad
    print(("ok: " if ok else "FAIL: ") + name)
    if not ok:
        bad += 1
        print(str(detail)[:2000])

ns = "{http://www.w3.org/2000/svg}"
PT = ["T (model units)", "p (model units)"]
TX = ["x (mole fraction of species 1)", "T (model units)"]
cases = [
    ("typeI", PT, ["critical line"]),
    ("threephase_pT", PT, ["three-phase line", "critical end point"]),
    ("threephase_Tx", TX, ["three-phase line", "critical end point"]),
    ("Tx", TX, ["two-phase equilibrium"]),
    ("critpT", ["a2 (model units)", "aX (model units)"], ["critical point at given p and T"]),
    ("gx", ["x (mole fraction of species 1)", "G tilted by the chord (model units)"],
     ["root 0", "root 1"]),
]
def hexrgb(h):
    return tuple(int(h[i:i + 2], 16) for i in (1, 3, 5))

for name, titles, legend in cases:
    root = ET.parse(name + ".svg").getroot()
    groups = {g.get("class"): g for g in root.iter(ns + "g") if g.get("class")}
    texts = [t.text for t in root.iter(ns + "text")]
    check("%s: SVG holds the axis titles and the legend %s as text" % (name, legend),
          all(t in texts for t in titles + legend), texts)
    txt = subprocess.run(["pdftotext", name + ".pdf", "-"], capture_output=True, text=True).stdout
    check("%s: PDF holds them as text" % name, all(t in txt for t in titles + legend), txt)
    # Text boxes: from the baseline 0.76 of the font size up and 0.24 down, as long as the
    # textLength that every renderer fits the text into.
    boxes = []
    for t in root.iter(ns + "text"):
        x, y, fs, L = (float(t.get(a)) for a in ("x", "y", "font-size", "textLength"))
        boxes.append((x, y - 0.76 * fs, x + L, y + 0.24 * fs, t.text))
    over = [(a[4], b[4]) for i, a in enumerate(boxes) for b in boxes[i + 1:]
            if a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]]
    W, H = float(root.get("width")), float(root.get("height"))
    outside = [b[4] for b in boxes if b[0] < 0 or b[1] < 0 or b[2] > W or b[3] > H]
    check("%s: no two of %d text boxes overlap, none leaves the picture" % (name, len(boxes)),
          not over and not outside and min(float(t.get("font-size")) for t in root.iter(ns + "text")) >= W / 22.68,
          (over, outside))
    f = groups["frame"].find(ns + "rect")
    fx0, fy0 = float(f.get("x")), float(f.get("y"))
    fx1, fy1 = fx0 + float(f.get("width")), fy0 + float(f.get("height"))
    ext = []
    for el in groups["data"]:
        if el.tag == ns + "circle":
            cx, cy, r = (float(el.get(a)) for a in ("cx", "cy", "r"))
            ext.append((cx - r, cy - r, cx + r, cy + r))
        elif el.tag == ns + "polygon":
            p = [tuple(map(float, q.split(","))) for q in el.get("points").split()]
            ext.append((min(a for a, b in p), min(b for a, b in p), max(a for a, b in p), max(b for a, b in p)))
        elif el.tag == ns + "line":
            x1, y1, x2, y2 = (float(el.get(a)) for a in ("x1", "y1", "x2", "y2"))
            ext.append((min(x1, x2), min(y1, y2), max(x1, x2), max(y1, y2)))
    beyond = [e for e in ext if e[0] < fx0 or e[1] < fy0 or e[2] > fx1 or e[3] > fy1]
    check("%s: all %d shapes of the data inside the frame" % (name, len(ext)),
          len(ext) > 10 and not beyond, beyond[:5])
    # Nothing in the data but the kinds of the legend: no cross of the current state (the
    # window's is grey), no line in the colour of another kind.
    legendc = {el.get("fill") if el.get("fill") not in (None, "none") else el.get("stroke")
               for el in groups["legend"] if el.tag != ns + "text"}
    other = {el.get("fill") if el.get("fill") not in (None, "none") else el.get("stroke")
             for el in groups["data"]} - legendc
    check("%s: the data only in the colours of the legend (no cross)" % name, not other, other)
    # The PNG: white paper, and every colour of the legend's samples in the data.
    w, h, at = png(name + ".png")
    corners = [at(0, 0), at(w - 1, 0), at(0, h - 1), at(w - 1, h - 1)]
    white = sum(at(x, y) == (255, 255, 255) for x in range(0, w, 4) for y in range(0, h, 4))
    check("%s: PNG on white paper" % name, set(corners) == {(255, 255, 255)} and
          white > 0.6 * (w // 4) * (h // 4), (corners, white))
    colours = {hexrgb(el.get("fill") if el.get("fill") not in (None, "none") else el.get("stroke"))
               for el in groups["legend"] if el.tag != ns + "text"}
    colours.discard((255, 255, 255))
    counts = {c: 0 for c in colours}
    for y in range(int(fy0) + 2, int(fy1) - 1):
        for x in range(int(fx0) + 2, int(fx1) - 1):
            c = at(x, y)
            if c in counts:
                counts[c] += 1
    check("%s: %d colours of the legend, each drawn in the data of the PNG" % (name, len(colours)),
          len(colours) == len(legend) and all(n >= 5 for n in counts.values()), counts)
    if name == "threephase_Tx":
        seven = sum(1 for l in open("vdw_threephase.res") if l.split()[:1] == ["7"])
        three = [c for c in colours if c != (213, 94, 0)]
        ties = [el for el in groups["data"] if el.tag == ns + "line" and el.get("y1") == el.get("y2")
                and hexrgb(el.get("stroke")) in three]
        red = [el for el in groups["data"] if el.tag == ns + "line" and el.get("stroke") == "#d55e00"]
        check("T-x: each of the %d three-phase points joined by a tie line in its kind's colour (%d)"
              % (seven, len(ties)), len(three) == 1 and len(ties) >= seven and not red, (three, len(red)))

# The SVG's text as librsvg and ImageMagick render it: the title of the vertical axis at the
# height and size of the PNG's (the faces differ a little in width).
def title(name):
    w, h, at = png(name)
    pts = [(x, y) for x in range(w // 2) for y in range(0, 50) if sum(at(x, y)) < 300]
    return (min(p[0] for p in pts), max(p[0] for p in pts), min(p[1] for p in pts),
            max(p[1] for p in pts)) if pts else None
for tool, cmd in (("rsvg-convert", ["rsvg-convert", "typeI.svg", "-o", "rsvg.png"]),
                  ("convert", ["convert", "typeI.svg", "-depth", "8", "PNG24:im.png"])):
    if not shutil.which(tool):
        continue
    subprocess.run(cmd, timeout=60)
    a, b = title("typeI.png"), title(cmd[-1].split(":")[-1])
    check("%s renders the SVG's text at the size of the PNG's: %s and %s" % (tool, a, b),
          a and b and abs(a[0] - b[0]) <= 3 and abs(a[2] - b[2]) <= 2 and abs(a[3] - b[3]) <= 2
          and abs((b[1] - b[0]) - (a[1] - a[0])) <= 0.15 * (a[1] - a[0]))

# With -w the picture is the window's: black paper and the cross.
w, h, at = png("screen.png")
check("-w: the window's look (black background)", at(0, 0) == (0, 0, 0) and at(w - 1, h // 2) == (0, 0, 0))
if shutil.which("pdftoppm"):
    subprocess.run(["pdftoppm", "-png", "-r", "72", "-singlefile", "typeI.pdf", "typeIpdf"], timeout=60)
    w, h, at = png("typeIpdf.png")
    check("PDF on white paper", at(2, 2) == (255, 255, 255) and at(w - 3, h - 3) == (255, 255, 255))
sys.exit(1 if bad else 0)
PY
exit $fail
