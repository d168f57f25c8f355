#!/usr/bin/env bash
# The G(x) explorer used as a person would: the program at its data entry, real key presses
# and clicks in its window under a private Xvfb, the picture read back from the explorer's
# own screen dumps. Exit 77 (skipped) without Xvfb, xdotool or python3.
# Arguments: the program, the source tree.
set -u
for p in Xvfb xdotool python3; do
    command -v "$p" >/dev/null || { echo "$p not found: skipping the explorer window test"; exit 77; }
done
qor=$(realpath "$1")
src=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
cp "$src/data/qor.k99" "$src/data/qor.def" .
exec python3 - "$qor" "$work" "${3:-}" <<'PY'
import os, re, signal, subprocess, sys, time

qor, work, keep = sys.argv[1], sys.argv[2], sys.argv[3]
failures = 0

def check(name, ok, detail=""):
    global failures
    print(("ok: " if ok else "FAIL: ") + name, flush=True)
    if not ok:
        failures += 1
        if detail:
            print(str(detail)[-3000:], flush=True)

# ---- a private X server; it is tried until a client can talk to it (other tests start and
# stop their own servers meanwhile)
procs = []
def cleanup():
    for p in procs:
        if p.poll() is None:
            p.kill()
            p.wait()
import atexit
atexit.register(cleanup)  # whatever happens, neither the server nor the program outlives the test

def startserver():
    global xvfb, env
    for attempt in range(3):
        r, w = os.pipe()
        # -noreset: when the last program leaves, a resetting server can refuse the next one.
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1024x768x24",
                                 "-nolisten", "tcp", "-noreset"], pass_fds=(w,),
                                stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        procs.append(xvfb)
        os.close(w)
        num = b""
        end = time.time() + 20
        while time.time() < end:
            c = os.read(r, 1)
            if not c or c == b"\n":
                break
            num += c
        os.close(r)
        env = dict(os.environ, DISPLAY=":" + num.decode(), QOR=work,
                   PRTSCR=os.path.join(work, "shot.ppm"))
        # stdbuf preloads its library before the sanitizer's runtime of an instrumented build
        env["ASAN_OPTIONS"] = (env.get("ASAN_OPTIONS", "") +
                               ":verify_asan_link_order=0").lstrip(":")
        for _ in range(50):
            if num and subprocess.run(["xdotool", "getdisplaygeometry"], env=env,
                                      capture_output=True).returncode == 0:
                return True
            time.sleep(0.1)
        xvfb.kill()
        xvfb.wait()
    return False

if not startserver():
    print("Xvfb did not start: skipping the explorer window test")
    sys.exit(77)

def xdo(*args):
    return subprocess.run(["xdotool"] + [str(a) for a in args], env=env,
                          capture_output=True, text=True, timeout=30).stdout

class Qor:
    """The program at its data entry (stdin a pipe), its console output collected in a file."""
    def __init__(self, *args):
        self.out = open(os.path.join(work, "out.txt"), "w+")
        # line-buffered like a terminal, so that the console shows each line when printed
        self.p = subprocess.Popen(["stdbuf", "-oL", qor, "-a0", "-g", "640x480+0+0"] + list(args), cwd=work,
                                  env=env, stdin=subprocess.PIPE, stdout=self.out,
                                  stderr=subprocess.STDOUT, text=True)
        procs.append(self.p)
        self.win = None
    def send(self, line):
        self.p.stdin.write(line + "\n")
        self.p.stdin.flush()
    def text(self):
        with open(os.path.join(work, "out.txt"), errors="replace") as f:
            return f.read()
    def waitfor(self, pattern, start=0, timeout=20):
        end = time.time() + timeout
        while time.time() < end:
            if re.search(pattern, self.text()[start:]):
                return True
            if self.p.poll() is not None:
                break
            time.sleep(0.05)
        return bool(re.search(pattern, self.text()[start:]))
    def quiet(self, still=0.8, timeout=60):
        """Waits until the console output has not grown for a while (a computation ended)."""
        end = time.time() + timeout
        size, since = -1, time.time()
        while time.time() < end:
            n = len(self.text())
            if n != size:
                size, since = n, time.time()
            elif time.time() - since >= still:
                return True
            time.sleep(0.05)
        return False
    def window(self, timeout=60):
        end = time.time() + timeout
        while time.time() < end and self.p.poll() is None:
            if "cannot start graphics" in self.text():
                break
            out = xdo("search", "--onlyvisible", "--name", "X-QOR").split()
            if out:
                self.win = out[0]
                return self.win
            time.sleep(0.2)
        self.win = None
        return None
    def keys(self, *k):
        xdo("windowfocus", "--sync", self.win, "key", "--delay", "30", *k)
    def click(self, x, y, button=1):
        xdo("mousemove", "--window", self.win, x, y, "sleep", "0.2", "click", button)
    def shot(self, settle=0.0):
        """The window through the explorer's own dump (@ m): rows of palette indices."""
        name = env["PRTSCR"]
        if os.path.exists(name):
            os.remove(name)
        time.sleep(settle)
        self.keys("at", "m")
        end = time.time() + 20
        while time.time() < end:
            if os.path.exists(name) and os.path.getsize(name) >= 640 * 480 * 3:
                time.sleep(0.1)
                break
            time.sleep(0.05)
        return Shot(name)
    def status(self, timeout=20):
        try:
            return self.p.wait(timeout)
        except subprocess.TimeoutExpired:
            self.p.kill()
            return None

PAL = [(0, 0, 0), (0, 0, 127), (0, 127, 0), (0, 127, 127), (127, 0, 0), (127, 0, 127),
       (127, 63, 0), (150, 150, 150), (80, 80, 80), (0, 0, 255), (0, 255, 0), (0, 255, 255),
       (255, 0, 0), (255, 0, 255), (255, 255, 0), (255, 255, 255)]
INDEX = {c: i for i, c in enumerate(PAL)}

class Shot:
    def __init__(self, name):
        self.w = self.h = 0
        self.px = b""
        try:
            data = open(name, "rb").read()
            m = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\n", data)
            self.w, self.h = int(m.group(1)), int(m.group(2))
            self.px = data[m.end():]
        except Exception:
            pass
    def at(self, x, y):
        i = 3 * (y * self.w + x)
        return INDEX.get(tuple(self.px[i:i + 3]), -1)
    def count(self, x1, y1, x2, y2, colour):
        return sum(1 for y in range(y1, y2 + 1) for x in range(x1, x2 + 1)
                   if self.at(x, y) == colour)
    def columns(self, x1, x2, y1, y2, colour, least):
        """Columns in x1..x2 with at least `least` pixels of a colour in rows y1..y2."""
        return [x for x in range(x1, x2 + 1)
                if sum(1 for y in range(y1, y2 + 1) if self.at(x, y) == colour) >= least]

# Plot area of a 640 x 480 window: columns 96..635 for x0..x1, rows 8..449.
def col(xx):
    return int(round(96 + xx * (635 - 96)))

def plotcount(s, colour):
    return s.count(97, 9, 634, 448, colour)

for attempt in range(2):
    q = Qor()
    q.send("T=0.55 p=0.06 sort=0 x=0.42 y=-1 n=25 key=0;")
    if q.window() is not None or "XOpenDisplay" not in q.text() or attempt:
        break
    # the server went away under us: once more on a new one
    cleanup()
    if not startserver():
        break
check("the window opens", q.win is not None, q.text())
if q.win is None:
    sys.exit(1)

# A two-phase state: the liquid root (0, yellow) everywhere, the gas root (1, cyan) where the
# mixture splits; after a while of background refinement both are drawn as curves.
s = q.shot(settle=1.5)
check("dump of the window", (s.w, s.h) == (640, 480), (s.w, s.h))
import shutil
if keep:
    shutil.copy(env["PRTSCR"], keep)
yellow, cyan = plotcount(s, 14), plotcount(s, 11)
check("root 0 drawn in yellow", yellow > 400, yellow)
check("root 1 drawn in cyan", cyan > 100, cyan)
check("no third root", plotcount(s, 13) < 2 * 442 + 40, plotcount(s, 13))  # the 0/1 markers only
red = s.columns(97, 634, 20, 300, 12, 200)
check("marker x is a red line at x=0.42", red and abs(red[0] - col(0.42)) <= 1, red)
check("panel title", s.count(0, 9, 91, 43, 1) > 1000, s.count(0, 9, 91, 43, 1))
check("nothing of the panel over the plot", s.count(97, 9, 634, 448, 15) < 200,
      s.count(97, 9, 634, 448, 15))

# Moving marker x: a click on the plot puts it there, Escape goes back to the main screen.
q.keys("x")
time.sleep(0.5)
q.click(col(0.7), 200)
time.sleep(0.5)
q.keys("Escape")
s = q.shot(settle=0.3)
red = s.columns(97, 634, 20, 300, 12, 200)
check("click moves the marker", red and abs(red[0] - col(0.7)) <= 1, red)

# + then - restores the range: the magenta markers of the range ends leave the plot and come
# back to its edges; + and the "rescale" button (Enter) as well.
def ends(s):
    return [c for c in (96, 635) if sum(1 for y in range(20, 440) if s.at(c, y) == 13) > 300]
check("range ends shown", ends(s) == [96, 635], ends(s))
q.keys("plus")
s = q.shot(settle=0.3)
check("+ zooms in", ends(s) == [], ends(s))
q.keys("minus")
s = q.shot(settle=0.3)
check("- restores the range", ends(s) == [96, 635], ends(s))
q.keys("plus")
time.sleep(0.3)
q.click(490, 467)
s = q.shot(settle=0.5)
check("the rescale button restores the range", ends(s) == [96, 635], ends(s))

# Dragging a rectangle down over the plot rescales to its x extent: x=0.7 in 0.5..0.9.
xdo("mousemove", "--window", q.win, col(0.5), 100, "sleep", "0.3", "mousedown", 1, "sleep", "0.3",
    "mousemove", "--window", q.win, col(0.7), 200, "sleep", "0.3",
    "mousemove", "--window", q.win, col(0.9), 300, "sleep", "0.5", "mouseup", 1)
s = q.shot(settle=0.5)
red = s.columns(97, 634, 20, 300, 12, 200)
want = int(round(96 + (0.7 - 0.5) / 0.4 * 539))
check("a dragged rectangle sets the range", red and abs(red[0] - want) <= 3, (red, want))
q.keys("Return")
time.sleep(0.3)

# A toggle: a click on "n" cycles 25 -> 80; the space key switches to dG/dx.
q.click(62, 341)
time.sleep(0.5)

# Exits: each key leaves with its number, the dispatcher runs it (keys not built yet answer
# "undefined") and the explorer comes back.
exits = [("c", 2), ("2", 5), ("3", 7), ("4", 17), ("A", 8), ("C", 9), ("grave", 3),
         ("a", 6), ("K", 6), ("percent", -19)]

def comeback(start):
    """After an exit: answer the menu of a key that is not built, wait for the picture."""
    if q.waitfor(r"key=-?\d+ undefined", start, timeout=1.5):
        q.send("c")
    q.quiet()
    return q.shot(settle=0.2)

for k, number in exits:
    start = len(q.text())
    q.keys(k)
    ok = q.waitfor(r"\bkey=%d\s" % number, start)
    s = comeback(start)
    if keep:
        shutil.copy(env["PRTSCR"], keep + "." + k + ".ppm")
    check("exit %s gives key %d and comes back" % (k, number), ok and plotcount(s, 14) > 200,
          q.text()[start:])

# The key menu: Escape returns to the picture, a typed number leaves with it.
q.keys("k")
time.sleep(0.5)
q.keys("Escape")
s = q.shot(settle=0.3)
check("key menu: Escape redraws", plotcount(s, 14) > 200, plotcount(s, 14))
start = len(q.text())
q.keys("k")
time.sleep(0.5)
q.keys("4", "Return")
check("key menu: 4 Enter leaves with key 4", q.waitfor(r"\bkey=4\s", start), q.text()[start:])
comeback(start)

# Escape: back to data entry with what the explorer changed.
start = len(q.text())
q.keys("Escape")
q.send("x")
q.send("n")
check("Escape returns to data entry", q.waitfor(r"n = 80", start), q.text()[start:])
m = re.search(r"\bx = ([0-9.eE+-]+)", q.text()[start:])
check("x moved by the click", m and abs(float(m.group(1)) - 0.7) < 2.0 / 539,
      q.text()[start:])

# At a pure species C asks for its critical point (key 3) rather than a critical end point.
q.send("x=0 key=0;")
q.window()
q.shot(settle=0.3)
start = len(q.text())
q.keys("C")
check("C at x=0 gives key 3", q.waitfor(r"\bkey=3\s", start), q.text()[start:])
comeback(start)

# An interrupt from the terminal while the explorer sits idle is answered at once; resumed,
# the explorer goes on.
time.sleep(4)  # longer than the drawing layer's idle time
start = len(q.text())
os.kill(q.p.pid, signal.SIGINT)
check("an interrupt in the idle explorer is answered", q.waitfor(r"INTERRUPTED", start, 3),
      q.text()[start:])
q.send("r")
check("and resumed", q.waitfor(r"resumed", start, 3), q.text()[start:])
time.sleep(0.5)
check("the explorer goes on after it", q.shot(settle=0.3).w == 640)

# Ctrl-C in the window: the result -99 saves exit.img and ends the program.
q.keys("ctrl+c")
status = q.status()
check("Ctrl-C in the window ends the program", status == 0, status)
check("exit.img written", os.path.exists(os.path.join(work, "exit.img")))

# "@" then n, s or f writes the picture on the screen, its refinement so far included, as
# prtscr.png, .svg or .pdf. The PNG and the window read back from the server while the
# explorer is idle (-t1: it refines for a second after each key) agree pixel for pixel.
XCOLOURS = [(0, 0, 0), (0, 0, 139), (0, 100, 0), (0, 139, 139), (139, 0, 0), (139, 0, 139),
            (210, 105, 30), (179, 179, 179), (102, 102, 102), (0, 0, 255), (0, 255, 0),
            (0, 255, 255), (255, 0, 0), (255, 0, 255), (255, 255, 0), (255, 255, 255)]
def indices(name, colours):
    """The palette index of every pixel of an image file (-1 for another colour)."""
    subprocess.run(["convert", name, "-depth", "8", name + ".ppm"], timeout=60)
    data = open(name + ".ppm", "rb").read()
    m = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", data)
    w, h, px = int(m.group(1)), int(m.group(2)), data[m.end():]
    index = {c: i for i, c in enumerate(colours)}
    return w, h, [index.get(tuple(px[i:i + 3]), -1) for i in range(0, 3 * w * h, 3)]

if shutil.which("import") and shutil.which("convert"):
    del env["PRTSCR"]
    q = Qor("-t1", "-w")
    q.send("T=0.55 p=0.06 sort=0 x=0.42 y=-1 n=25 key=0;")
    check("the window opens again", q.window() is not None, q.text())
    win = None
    for _ in range(30):  # until two reads a second apart agree: the refinement has stopped
        time.sleep(1)
        subprocess.run(["import", "-window", q.win, "-depth", "8", "win.ppm"], env=env, cwd=work,
                       timeout=60)
        now = open(os.path.join(work, "win.ppm"), "rb").read()
        if now == win:
            break
        win = now
    q.keys("at", "n")
    name = os.path.join(work, "prtscr.png")
    for _ in range(300):
        if os.path.exists(name):
            break
        time.sleep(0.1)
    w1, h1, a = indices(os.path.join(work, "win.ppm"), XCOLOURS)
    w2, h2, b = indices(name, PAL) if os.path.exists(name) else (0, 0, [])
    # The hot-key line at the top left shows the "@" from the moment it is pressed: it is
    # compared with the window after the dump (the refinement draws only inside the plot).
    subprocess.run(["import", "-window", q.win, "-depth", "8", "after.ppm"], env=env, cwd=work,
                   timeout=60)
    after = indices(os.path.join(work, "after.ppm"), XCOLOURS)[2]
    for i in range(len(a)):
        if i % 640 <= 56 and i // 640 <= 7 and i < len(after):
            a[i] = after[i]
    diff = [(i % 640, i // 640, a[i], b[i]) for i in range(min(len(a), len(b))) if a[i] != b[i]]
    check("'@ n': the PNG and the window agree: %d of %d pixels differ, %d cyan samples"
          % (len(diff), len(a), a.count(11)),
          (w1, h1) == (w2, h2) == (640, 480) and not diff and a.count(11) > 100 and -1 not in a,
          ((w1, h1), (w2, h2), diff[:10]))
    q.keys("at", "s", "at", "f")
    svg = os.path.join(work, "prtscr.svg")
    pdf = os.path.join(work, "prtscr.pdf")
    for _ in range(300):
        if os.path.exists(svg) and os.path.exists(pdf):
            break
        time.sleep(0.1)
    try:
        import xml.etree.ElementTree as ET
        texts = [t.text for t in ET.parse(svg).getroot().iter("{http://www.w3.org/2000/svg}text")]
    except Exception as e:
        texts = [str(e)]
    check("'@ s': SVG with the panel and the hot keys as text",
          any("QOR" in t for t in texts if t) and "esc" in texts, texts[:20])
    if shutil.which("pdfinfo"):
        info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True)
        check("'@ f': a PDF of one page", re.search(r"^Pages:\s+1$", info.stdout, re.M), info)
    else:
        check("'@ f': a PDF", os.path.exists(pdf) and open(pdf, "rb").read(5) == b"%PDF-")
    q.keys("Escape")
    q.send("key=-99;")
    check("the explorer leaves after the dumps", q.status() == 0)

xvfb.kill()
if failures:
    print(q.text()[-4000:])
sys.exit(1 if failures else 0)
PY
