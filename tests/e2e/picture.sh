#!/usr/bin/env bash
# Key -55 without any X server: the example's res-file becomes a PNG, an SVG and a PDF in the
# window's look (-w; the style for print has a test of its own), checked by their content (size, the critical line's colour where the viewer's scale puts its
# points, axis labels as text, one page). Bad names, unknown extensions and a res-file without
# points give a clear error and leave no file behind. Arguments: the program, the source tree.
set -u
qor=$(realpath "$1")
src=$(realpath "$2")
command -v python3 >/dev/null || { echo "python3 not found: skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
unset DISPLAY
export QOR=$work
cp "$src/examples/vdw_typeI.img" "$src/examples/vdw_typeI.get" .
"$qor" -s-1 vdw_typeI >/dev/null 2>&1 || { echo "FAIL: the example did not run"; exit 1; }
cp vdw_typeI.img view.img
printf '! view\n! the res-file as a picture\nT=0.6 p=0.1 key=-55;\nkey=-99;\n' > view.get
fail=0
# picture NAME [options]: one batch run drawing into NAME; its status
picture() {
    local name=$1
    shift
    PRTSCR=$name "$qor" -s-1 "$@" view >/dev/null 2>&1
}
for f in png svg pdf; do
    picture "view.$f" -w -ovdw_typeI.res || { echo "FAIL: $f: status $?"; fail=1; }
    grep -q "63 points drawn into \"view.$f\"" view.prt || { echo "FAIL: $f: not reported"; fail=1; }
done
# The default name: the res-file's with .png; the size from the geometry option.
cp vdw_typeI.res study.res
"$qor" -s-1 -ostudy.res -g 800x600 view >/dev/null 2>&1 || { echo "FAIL: default name"; fail=1; }
[ -s study.png ] || { echo "FAIL: no study.png"; fail=1; }
ls ./*.XXXXXX* ./*.png.* ./*.svg.* ./*.pdf.* 2>/dev/null && { echo "FAIL: temporary files left"; fail=1; }

PYTHONDONTWRITEBYTECODE=1 PYTHONPATH="$src/tests/e2e" python3 - <<'PY' || fail=1
import re, subprocess, sys
import xml.etree.ElementTree as ET
from pngfile import png
bad = 0
def check(name, ok, detail=""):
    global bad
    print(("ok: " if ok else "FAIL: ") + name)
    if not ok:
        bad += 1
        print(str(detail)[:2000])

pts = [l.split() for l in open("vdw_typeI.res") if l.strip() and not l.startswith("#")]
Ts = [float(p[1]) for p in pts]
ps = [float(p[2]) for p in pts]
# The viewer's scale with label style 1: the plot from pixel 48 to w-5 and from 4 to h-12.
def scale(w, h):
    kx = (w - 5 - 48) / (max(Ts) - min(Ts)); x0 = min(Ts) - 48 / kx
    ky = (h - 12 - 4) / (max(ps) - min(ps)); y0 = 4 / ky + max(ps)
    return (lambda v: int((v - x0) * kx + 16383.5) - 16383,
            lambda v: int((y0 - v) * ky + 16383.5) - 16383)

w, h, at = png("view.png")
check("PNG is 640x480", (w, h) == (640, 480), (w, h))
SX, SY = scale(w, h)
off = [(T, p) for T, p in zip(Ts, ps) if at(SX(T), SY(p)) != (255, 255, 0)]
check("PNG: the critical line in yellow at all %d points" % len(Ts), not off, off[:5])
cx, cy = SX(0.6), SY(0.1)
check("PNG: the cross through T=0.6, p=0.1",
      sum(at(cx, y) == (150, 150, 150) for y in range(4, h - 12)) > 300 and
      sum(at(x, cy) == (150, 150, 150) for x in range(48, w - 5)) > 300)
w2, h2, at2 = png("study.png")
check("the geometry option sizes the picture", (w2, h2) == (800, 600), (w2, h2))

root = ET.parse("view.svg").getroot()
ns = "{http://www.w3.org/2000/svg}"
texts = [t.text for t in root.iter(ns + "text")]
check("SVG parses, axis names, grid labels and the legend as text",
      "p" in texts and "T" in texts and "0.60" in texts and "0.10" in texts and
      "critical line (key=2)" in texts, texts)
check("SVG: the line as vector lines in yellow",
      sum(1 for l in root.iter(ns + "line") if l.get("stroke") == "#ffff00") >= 62)

info = subprocess.run(["pdfinfo", "view.pdf"], capture_output=True, text=True)
if info.returncode == 0:
    check("PDF has one page", re.search(r"^Pages:\s+1$", info.stdout, re.M), info.stdout)
    txt = subprocess.run(["pdftotext", "view.pdf", "-"], capture_output=True, text=True).stdout
    check("PDF holds the labels as text", "0.60" in txt and "0.10" in txt, txt)
else:
    data = open("view.pdf", "rb").read()
    check("PDF with one page", data.startswith(b"%PDF") and data.count(b"/Type /Page\n") + data.count(b"/Type /Page ") >= 1)
sys.exit(1 if bad else 0)
PY

# Bad names and files: a clear error, status 1, and nothing written.
long=$(printf 'x%.0s' $(seq 1100)).png
for bad in "/nonexistent-qor-dir/view.png" "view.bmp" "$long" "view.png.txt"; do
    picture "$bad" -ovdw_typeI.res
    st=$?
    msg=$(grep -a -A1 "ERROR" view.prt | tail -1)
    if [ "$st" != 1 ] || [ -z "$msg" ]; then echo "FAIL: \"${bad:0:40}\": status $st, report \"$msg\""; fail=1
    else echo "ok: \"${bad:0:40}\": $msg"; fi
done
head -n 5 vdw_typeI.res > empty.res
rm -f empty.png
PRTSCR= "$qor" -s-1 -oempty.res view >/dev/null 2>&1
st=$?
msg=$(grep -a -A1 "ERROR" view.prt | tail -1)
[ "$st" = 1 ] && [ -n "$msg" ] && [ ! -e empty.png ] && echo "ok: no points: $msg" ||
    { echo "FAIL: no points: status $st, \"$msg\""; fail=1; }
left=$(ls -A | grep -v -E '^(vdw_typeI\.(img|get|res|prt)|view\.(img|get|prt|png|svg|pdf)|study\.(res|png)|empty\.res|exit\.img|history[0-9]\.img)$')
[ -z "$left" ] || { echo "FAIL: files left behind: $left"; fail=1; }
exit $fail
