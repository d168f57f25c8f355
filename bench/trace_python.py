#!/usr/bin/env python3
"""What the Python call adds to a traced line: the benchmark mixture of trace_bench.cpp
(a2=2.5 aX=1 s2=1.3, 100 points of the critical line from x=0.99, pred=-1 q=0.995) traced by
qor.trace. Within each call the time of the engine's own passes (_engine.run, which also
writes the points to a res-file) is taken apart from the rest (assignments, reading the
points back, the array), so the load of the machine cancels out; the batch run of the
program (process start, image, listing and res-file included) is timed beside it. Medians
of REPEAT runs.

    PYTHONPATH=build/src/python python3 bench/trace_python.py build/src/qor/qor [REPEAT]
"""
import pathlib
import statistics
import subprocess
import sys
import tempfile
import time

import qor

program = pathlib.Path(sys.argv[1]).resolve()
repeat = int(sys.argv[2]) if len(sys.argv) > 2 else 20
model = dict(a2=2.5, aX=1, s2=1.3, body2=1, diagram=2, forT=0, msglev=0)
start = dict(x=0.99, T=0.5661344216, p=0.1338561673)
line = dict(q=0.995, pred=-1)


def median_ms(f):
    times = []
    for _ in range(repeat):
        t = time.perf_counter()
        f()
        times.append(time.perf_counter() - t)
    return 1000 * statistics.median(times)


def fresh():
    qor.load_image(image)
    qor.set(**model, **start)


engine_run = qor._engine.run
inside = []


def timed_run(*args):
    t = time.perf_counter()
    try:
        return engine_run(*args)
    finally:
        inside.append(time.perf_counter() - t)


qor._engine.run = timed_run


def module():
    fresh()
    t = time.perf_counter()
    points = qor.trace(2, 100, **line)
    total = time.perf_counter() - t
    assert len(points) == 100 and points.attrs["ended"] == "completed"
    return total, inside[-1]


with tempfile.TemporaryDirectory() as work:
    work = pathlib.Path(work)
    image = work / "bench.img"
    qor.save_image(image)
    stmts = "\n".join(f"{k}={v}" for k, v in {**model, **start, **line}.items())
    (work / "bench.get").write_text(f"{stmts} key=2 line=100 res=1;\nkey=-99;\n")

    def batch():
        (work / "bench.res").unlink(missing_ok=True)
        subprocess.run([str(program), "-s-1", "bench"], cwd=work, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    calls = [module() for _ in range(repeat)]
    t_batch = median_ms(batch)

t_module = 1000 * statistics.median(total for total, _ in calls)
t_engine = 1000 * statistics.median(run for _, run in calls)
t_added = 1000 * statistics.median(total - run for total, run in calls)
print(f"100-point critical line, median of {repeat}:")
print(f"  qor.trace:                          {t_module:8.2f} ms")
print(f"    of which the engine (_engine.run): {t_engine:8.2f} ms")
print(f"    added by the Python call:          {t_added:8.2f} ms  ({100 * t_added / t_engine:.1f} %)")
print(f"  batch run of the program:           {t_batch:8.2f} ms")
