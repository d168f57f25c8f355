#!/usr/bin/env bash
# Data entry at a terminal (a pseudo-terminal): the cursor-up key recalls the last line, the
# lines are kept in ~/.qor_history for the next run, and a question asked after a data entry
# (write request -10) reads the answer typed on the next line; a history that is not a regular
# file is passed over.
# Arguments: the program, the source tree, the build tree.
set -u
command -v python3 >/dev/null || { echo "python3 not found: terminal tests skipped"; exit 77; }
grep -q '^Readline_LIBRARY:FILEPATH=/' "$3/CMakeCache.txt" 2>/dev/null ||
  { echo "built without GNU readline: skipped"; exit 77; }
. "$(dirname "${BASH_SOURCE[0]}")/start.bash"
cp "$src/data/qor.k99" .
export QOR=$work HOME=$work
exec python3 - "$qor" <<'PY'
import os, pty, re, select, signal, sys, time

qor = sys.argv[1]
failures = 0
UP = "\x1b[A"

def check(name, ok, detail=""):
    global failures
    print(("ok: " if ok else "FAIL: ") + name)
    if not ok:
        failures += 1
        print(detail[-3000:])

class Term:
    def __init__(self):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.execv(qor, [qor, "-a0"])
        self.text = ""
    def read(self, until, timeout=10):
        end = time.time() + timeout
        while time.time() < end:
            if re.search(until, self.text):
                return True
            r, _, _ = select.select([self.fd], [], [], 0.1)
            if r:
                try:
                    data = os.read(self.fd, 65536)
                except OSError:
                    break
                if not data:
                    break
                self.text += data.decode("latin-1")
        return bool(re.search(until, self.text))
    def send(self, keys):
        os.write(self.fd, keys.encode())
    def status(self, timeout=10):
        end = time.time() + timeout
        while time.time() < end:
            self.read("$^", timeout=0.2)
            pid, st = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                return st
        os.kill(self.pid, signal.SIGKILL)
        os.waitpid(self.pid, 0)
        return None

def exited0(st):
    return st is not None and os.WIFEXITED(st) and os.WEXITSTATUS(st) == 0

t = Term()
t.read(r"\(c\)ontinue")
t.send("c\n")
t.read(r"key=99  res=0")
t.send("6*7+0.5\n")
check("an expression typed at the terminal", t.read(r"42\.5"), t.text)
m = len(t.text)
t.send(UP + "\n")
ok = t.read(r"42\.5[\s\S]*42\.5") and "bad identifier" not in t.text[m:]
check("cursor up recalls the last line", ok, t.text[m:])
# Write request -10 asks for the key on the next line; key 4 writes the current state.
m = len(t.text)
t.send("x=0.25 key=-10;\n")
t.read(r"write with key")
t.send("4\n")
t.read(r"WRITTEN")
res = open("qor.res").read() if os.path.exists("qor.res") else ""
check("key -10 takes the key typed on the next line",
      re.search(r"(?m)^ 4 +1\.0000000 +1\.0000000 +0\.2500000 ", res) is not None, t.text[m:] + res)
t.send("key=-99;\n")
check("first run ends", exited0(t.status()), t.text[-1500:])
hist = open(os.path.join(os.environ["HOME"], ".qor_history")).read().splitlines()
check("lines kept in ~/.qor_history",
      hist == ["6*7+0.5", "6*7+0.5", "x=0.25 key=-10;", "key=-99;"], repr(hist))

# The next run recalls the last line of the first: key=-99; ends it.
t = Term()
t.read(r"\(c\)ontinue")
t.send("c\n")
t.read(r"key=99  res=0")
t.send(UP + "\n")
check("the history of the last run is recalled", exited0(t.status()), t.text[-1500:])

# A FIFO in place of ~/.qor_history (nobody writes to it): the run does not wait on it, says
# so, and goes on without a history.
hist = os.path.join(os.environ["HOME"], ".qor_history")
os.remove(hist)
os.mkfifo(hist)
t = Term()
ok = t.read(r"history file \S+ not used: a FIFO")
t.send("c\n")
t.read(r"\(c\)ontinue")
t.send("c\n")
t.read(r"key=99  res=0")
t.send("key=-99;\n")
check("a FIFO as the history is passed over", ok and exited0(t.status()), t.text[-1500:])
sys.exit(1 if failures else 0)
PY
