#!/usr/bin/env bash
# The res-file viewer (key -55) used as a person would: the program at its prompt, real key
# presses and clicks under a private Xvfb, the picture read back from the viewer's own screen
# dump and the cross read back from the variables it sets. Without a display and in batch
# mode the program goes on without waiting. Arguments: the program, the source tree.
# Exit 77 (skipped) without Xvfb or xdotool.
set -u
qor=$(realpath "$1")
src=$(realpath "$2")
for p in Xvfb xdotool python3; do
    command -v "$p" >/dev/null || { echo "$p not found: skipping the viewer window test"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
cp "$src"/examples/vdw_typeI.img "$src"/examples/vdw_typeI.get .
export QOR=$work
"$qor" -s-1 vdw_typeI >/dev/null 2>&1 || { echo "FAIL: the example did not run"; exit 1; }
exec python3 - "$qor" <<'PY'
import os, re, subprocess, sys, time

qor = sys.argv[1]
failures = 0

def check(name, ok, detail=""):
    global failures
    print(("ok: " if ok else "FAIL: ") + name)
    if not ok:
        failures += 1
        print(str(detail)[-3000:])

def points(name):
    """(key, T, p, x, parameter columns) of every data line."""
    pts = []
    for line in open(name):
        f = line.split()
        if not f or line.startswith("#"):
            continue
        pts.append((int(f[0]),) + tuple(float(v) for v in f[1:8]))
    return pts

class Scale:
    """The viewer's mapping of world to pixels over the plot window (label style 0)."""
    def __init__(self, xmin, xmax, ymin, ymax, w=640, h=480):
        self.wx0, self.wx1, self.wy0, self.wy1 = 4, w - 5, 4, h - 5
        self.kx = (self.wx1 - self.wx0) / (xmax - xmin)
        self.x0 = xmin - self.wx0 / self.kx
        self.ky = (self.wy1 - self.wy0) / (ymax - ymin)
        self.y0 = self.wy0 / self.ky + ymax
    def SX(self, x):
        return int((x - self.x0) * self.kx + 16383.5) - 16383
    def SY(self, y):
        return int((self.y0 - y) * self.ky + 16383.5) - 16383
    def iSX(self, px):
        return px / self.kx + self.x0
    def iSY(self, py):
        return self.y0 - py / self.ky

PAL = [(0, 0, 0), (0, 0, 127), (0, 127, 0), (0, 127, 127), (127, 0, 0), (127, 0, 127),
       (127, 63, 0), (150, 150, 150), (80, 80, 80), (0, 0, 255), (0, 255, 0), (0, 255, 255),
       (255, 0, 0), (255, 0, 255), (255, 255, 0), (255, 255, 255)]

class Picture:
    """A PPM dump: the palette index of each pixel."""
    def __init__(self, name):
        data = open(name, "rb").read()
        m = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", data)
        self.w, self.h = int(m.group(1)), int(m.group(2))
        self.rgb = data[m.end():]
    def at(self, x, y):
        i = 3 * (y * self.w + x)
        c = tuple(self.rgb[i:i + 3])
        return PAL.index(c) if c in PAL else -1

# ---- Without a display and in batch mode: a report, and the program goes on ----------------
env = dict(os.environ)
env.pop("DISPLAY", None)
r = subprocess.run([qor, "-a0", "-ovdw_typeI.res", "vdw_typeI"], input=b"key=-55;\nkey=-99;\n",
                   capture_output=True, env=env, timeout=60)
text = (r.stdout + r.stderr).decode("latin-1")
check("no display: report", "cannot start graphics, using gr=0" in text, text)
check("no display: the program goes on to key=-99", r.returncode == 0 and "image written" in text, text)
check("no display: the picture instead", '63 points drawn into "vdw_typeI.png"' in text, text)

open("view.get", "w").write("! view\n! the res-file\nkey=-55;\nkey=-99;\n")
subprocess.run(["cp", "vdw_typeI.img", "view.img"])
r = subprocess.run([qor, "-s-1", "-ovdw_typeI.res", "view"], capture_output=True, timeout=60,
                   stdin=subprocess.DEVNULL)
listing = open("view.prt", encoding="latin-1").read()
check("batch: no waiting, status 0", r.returncode == 0, listing)
check("batch: the picture instead of the window", '63 points drawn into "vdw_typeI.png"' in listing,
      listing)

# ---- A private X server --------------------------------------------------------------------
rd, wr = os.pipe()
xv = subprocess.Popen(["Xvfb", "-displayfd", str(wr), "-screen", "0", "1024x768x24", "-nolisten",
                       "tcp", "-noreset"], pass_fds=(wr,), stdout=subprocess.DEVNULL,
                      stderr=subprocess.DEVNULL)
os.close(wr)
import atexit
atexit.register(lambda: (xv.terminate(), xv.wait()))  # also when a check raises
num = b""
end = time.time() + 20
while not num.endswith(b"\n") and time.time() < end:
    c = os.read(rd, 1)
    if not c:
        break
    num += c
if not num.strip():
    print("Xvfb did not start: skipping the viewer window test")
    xv.terminate()
    sys.exit(77)
env = dict(os.environ, DISPLAY=":" + num.decode().strip(), QOR=os.getcwd(),
           PRTSCR=os.path.join(os.getcwd(), "shot.ppm"))

class Session:
    """The program at its prompt with the viewer's window."""
    def __init__(self, res, img="vdw_typeI"):
        self.p = subprocess.Popen([qor, "-a0", "-o" + res, img], stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env)
        self.win = None
    def send(self, text):
        self.p.stdin.write(text.encode())
        self.p.stdin.flush()
    def view(self, statements):
        # The window of the last session may still be going away: keys sent to it would be
        # lost, so it must be gone before this session opens its own.
        for _ in range(100):
            r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "."],
                               env=env, capture_output=True, text=True, timeout=20)
            if not r.stdout.split():
                break
            time.sleep(0.1)
        self.send(statements + " key=-55;\n")
        for _ in range(60):
            if self.win is not None:
                break
            r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "."],
                               env=env, capture_output=True, text=True, timeout=20)
            ids = r.stdout.split()
            if ids:
                self.win = ids[-1]
            else:
                time.sleep(0.5)
        time.sleep(1)
    def x(self, *args):
        subprocess.run(["xdotool"] + [str(a) for a in args], env=env, timeout=20)
        time.sleep(0.5)
    def key(self, *keys):
        self.x("windowfocus", "--sync", self.win, "key", *keys)
    def shot(self):
        if os.path.exists("shot.ppm"):
            os.remove("shot.ppm")
        # Up to 30 s: under the sanitizers and beside other window tests the dump is slow.
        # Under heavy load a key can still be lost before the window takes the focus, so a
        # dump that has not even begun after 15 s is asked for once more.
        def complete():
            return os.path.exists("shot.ppm") and os.path.getsize("shot.ppm") >= 640 * 480 * 3
        for attempt in range(2):
            self.key("at", "m")
            for _ in range(300):
                if os.path.exists("shot.ppm"):
                    break
                time.sleep(0.05)
            if os.path.exists("shot.ppm"):
                break
        for _ in range(600):
            if complete():
                break
            time.sleep(0.05)
        time.sleep(0.2)
        return Picture("shot.ppm")
    def values(self, *names):
        """The variables after the viewer has returned, to 12 digits."""
        self.send("?%.12g " + " ".join(names) + "\n?%.6g\n")
        self.send("key=-99;\n")
        out = self.p.communicate(timeout=30)[0].decode("latin-1")
        got = {}
        for n in names:
            m = re.findall(r"\b%s = (\S+)" % re.escape(n), out)
            got[n] = float(m[-1]) if m else None
        return got, out

pts = points("vdw_typeI.res")
Ts = [q[1] for q in pts]
ps = [q[2] for q in pts]
S = Scale(min(Ts), max(Ts), min(ps), max(ps))
Tm, pm = (min(Ts) + max(Ts)) / 2, (min(ps) + max(ps)) / 2

# The critical line in colour 14 through every point, the cross in colour 7 through (T, p).
s = Session("vdw_typeI.res")
s.view("diagram=2 T=%.10g p=%.10g" % (Tm, pm))
pic = s.shot()
bad = [(q[1], q[2]) for q in pts if pic.at(S.SX(q[1]), S.SY(q[2])) != 14]
check("critical line in colour 14 at all %d points" % len(pts), not bad, bad[:5])
cx, cy = S.SX(Tm), S.SY(pm)
col = sum(pic.at(cx, y) == 7 for y in range(4, 476))
row = sum(pic.at(x, cy) == 7 for x in range(4, 636))
check("cross through (T, p): %d and %d pixels of colour 7" % (col, row),
      col > 400 and row > 550, (cx, cy))

# A click places the cross and sets T and p from the inverse scale.
px, py = 200, 300
s.x("mousemove", "--window", s.win, px, py, "sleep", "0.3", "click", "1")
time.sleep(0.5)
pic = s.shot()
check("cross follows the click",
      sum(pic.at(px, y) == 7 for y in range(4, 476)) > 400 and
      sum(pic.at(x, py) == 7 for x in range(4, 636)) > 550)

# A dragged rectangle becomes the new range.
s.x("mousemove", "--window", s.win, 100, 100, "sleep", "0.3", "mousedown", "1", "sleep", "0.3",
    "mousemove", "--window", s.win, 300, 250, "sleep", "0.3", "mouseup", "1")
time.sleep(0.5)
Z = Scale(S.iSX(100), S.iSX(300), S.iSY(250), S.iSY(100))
pic = s.shot()
inside = [(q[1], q[2]) for q in pts if 6 < Z.SX(q[1]) < 634 and 6 < Z.SY(q[2]) < 474]
bad = [t for t in inside if pic.at(Z.SX(t[0]), Z.SY(t[1])) != 14]
check("zoomed to the rectangle: %d points in their new places" % len(inside),
      len(inside) >= 3 and not bad, bad[:5])
s.key("Escape")
got, out = s.values("T", "p")
check("click set T and p", got["T"] is not None and got["p"] is not None and
      abs(got["T"] - S.iSX(px)) < 1e-9 and abs(got["p"] - S.iSY(py)) < 1e-9, (got, out[-2000:]))

# The window and the PNG file of the same picture in the window's look (-w) agree pixel for pixel
# outside the text.
s = Session("vdw_typeI.res")
s.view("diagram=2 T=%.10g p=%.10g" % (Tm, pm))
s.key("l")
win = s.shot()
s.key("Escape")
s.send("!\n")
s.values("T")
penv = dict(env, PRTSCR=os.path.join(os.getcwd(), "same.png"))
penv.pop("DISPLAY")
open("same.get", "w").write("! same\n! picture\nT=%.10g p=%.10g key=-55;\nkey=-99;\n" % (Tm, pm))
subprocess.run(["cp", "vdw_typeI.img", "same.img"])
subprocess.run([qor, "-s-1", "-w", "-ovdw_typeI.res", "same"], env=penv, capture_output=True,
               timeout=60)
subprocess.run(["convert", "same.png", "same.ppm"], timeout=60)
if os.path.exists("same.ppm"):
    png = Picture("same.ppm")
    # text: the axis names (triple size) and the grid labels in the margins; the legend box
    # of the file ("critical line (key=2)": 21 characters) in the upper right corner
    def text(x, y):
        return (x < 48 or y > 480 - 12 or (25 <= x < 49 and y < 30) or
                (640 - 25 <= x and 480 - 37 <= y) or (x >= 640 - 5 - 8 * 21 - 40 and y <= 24))
    diff = [(x, y) for y in range(480) for x in range(640)
            if not text(x, y) and win.at(x, y) != png.at(x, y)]
    drawn = sum(1 for y in range(480) for x in range(640) if not text(x, y) and win.at(x, y) > 0)
    check("window and PNG agree outside the text: %d of %d drawn pixels differ"
          % (len(diff), drawn), not diff and drawn > 3000,
          [(d, win.at(*d), png.at(*d)) for d in diff[:10]])
else:
    check("PNG of the same picture", False)

# 'u' gives the cross back its place at the start; the right button leaves.
s = Session("vdw_typeI.res")
s.view("diagram=2 T=%.10g p=%.10g" % (Tm, pm))
s.x("mousemove", "--window", s.win, 150, 150, "sleep", "0.3", "click", "1")
s.key("u")
s.x("mousemove", "--window", s.win, 300, 300, "sleep", "0.3", "click", "3")
time.sleep(0.5)
got, out = s.values("T", "p")
check("u restores T and p; the right button leaves",
      got["T"] is not None and abs(got["T"] - Tm) < 1e-9 and abs(got["p"] - pm) < 1e-9,
      (got, out[-2000:]))

# 'r' reads the res-file again: a line added meanwhile appears (a 3-phase line in colour 11);
# "@ s" writes the picture on the screen as SVG, with its labels as text.
subprocess.run(["cp", "vdw_typeI.res", "grow.res"])
s = Session("grow.res")
s.view("diagram=2 T=%.10g p=%.10g" % (Tm, pm))
with open("grow.res", "a") as f:
    for i in range(5):
        f.write(" 7 %10.7f %10.7f 0.5000000 1.0000000  2.5000000 1.3000000 0 2 0.5 0.6 3 1 1 1\n"
                % (Tm + (i - 2) * 0.002, pm))
before = s.shot().at(S.SX(Tm), S.SY(pm))
s.key("r")
after = s.shot()
check("'r' reloads the res-file: the new line in colour 11",
      before != 11 and after.at(S.SX(Tm), S.SY(pm)) == 11 and
      after.at(S.SX(Tm + 0.003), S.SY(pm)) == 11, (before, after.at(S.SX(Tm), S.SY(pm))))
s.p.stdin.flush()
svgname = os.path.join(os.getcwd(), "screen.svg")
env["PRTSCR"] = svgname
s.key("Escape")
s.values("T")
s = Session("vdw_typeI.res")
s.view("diagram=2")
s.key("l")
s.key("at", "s")
time.sleep(1)
s.key("Escape")
s.values("T")
env["PRTSCR"] = os.path.join(os.getcwd(), "shot.ppm")
svg = open(svgname).read() if os.path.exists(svgname) else ""
check("'@ s' writes the picture for print as SVG: white paper, axis titles as text",
      'fill="#ffffff"' in svg and ">p (model units)</text>" in svg and
      ">T (model units)</text>" in svg and ">critical line</text>" in svg, svg[:300])

# The help screen shows the legend: line samples and markers in their colours.
s = Session("vdw_typeI.res")
s.view("diagram=2")
s.key("h")
# rows of the samples: 19 lines and two gaps, the legend title, then one row each
y0 = -4 + 19 * 12 + 2 * 6 + 12
want = [(255, 255, 0), (0, 255, 255), (0, 255, 0), (255, 0, 255), (0, 0, 255)]
got, box = None, None
for _ in range(20):  # the server may take its time under load
    subprocess.run(["import", "-depth", "8", "-window", s.win, "help.ppm"], env=env, timeout=30)
    if os.path.exists("help.ppm"):
        data = open("help.ppm", "rb").read()
        m = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", data)
        if m:
            w = int(m.group(1))
            rgb = lambda x, y: tuple(data[m.end() + 3 * (y * w + x):m.end() + 3 * (y * w + x) + 3])
            got = [rgb(24, y0 + 12 * (i + 1)) for i in range(5)]
            box = rgb(345, 10)
            if got == want:
                break
    time.sleep(0.3)
check("help legend: line samples in their colours", got == want, got)
check("help: the dark grey box", box == (102, 102, 102), box)
s.key("space")
s.key("Escape")
s.values("T")

# The global diagram: '%' swaps the axes (the trace and the solve parameter).
lines = ["#k------T----------p----------x---------aX--------a2---------s2----/-nx-"]
for i in range(11):
    aX, a2 = 0.8 + 0.02 * i, 2 + 0.1 * i * i / 10
    lines.append(" 64 0.5 0.1 0.5 %9.7f %10.7f 1.3000000 0 1 1 0.5 0.5" % (aX, a2))
open("gpd.res", "w").write("\n".join(lines) + "\n")
G = points("gpd.res")
A = Scale(0.8, 1.0, 2, 3)   # horizontal aX (trace), vertical a2 (solve)
B = Scale(2, 3, 0.8, 1.0)   # swapped
s = Session("gpd.res")
s.view("diagram=3 solve=2 trace=3")
pic = s.shot()
ok1 = all(pic.at(A.SX(q[4]), A.SY(q[5])) == 11 for q in G)
s.key("percent")
pic = s.shot()
ok2 = all(pic.at(B.SX(q[5]), B.SY(q[4])) == 11 for q in G)
check("global diagram: points in colour 11 at (aX, a2)", ok1)
check("'%' swaps the axes", ok2)
s.key("Return")
s.values("T")

print("viewer: %d failures" % failures)
sys.exit(1 if failures else 0)
PY
