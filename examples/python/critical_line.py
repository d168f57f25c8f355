#!/usr/bin/env python3
"""A study as a notebook would run it: the demo's critical line (the van der Waals mixture of
type I of examples/vdw_typeI) and a liquid-liquid-vapour line (examples/vdw_threephase),
traced with the module qor and drawn in the p-T plane.

    PYTHONPATH=build/src/python python3 examples/python/critical_line.py [PICTURE.png]

Without matplotlib the points are printed as a table instead of being drawn.
"""
import logging
import pathlib
import sys

import qor

logging.basicConfig(level=logging.WARNING)  # logging.INFO shows the engine's own output
here = pathlib.Path(__file__).resolve().parent

# The critical line from near pure species 1 (x=0.99) in steps of 1% in p, with the ramp and
# prediction, as examples/vdw_typeI.get asks: key=2 line=63 pred=-1 q=0.99.
qor.load_image(here.parent / "vdw_typeI.img")
critical = qor.trace(2, 63, q=0.99, pred=-1)

# The three-phase line from T=0.35 in steps of 1% in T; the end point where it stops is the
# upper critical end point (key 9, with the critical and the vapour roots).
qor.load_image(here.parent / "vdw_threephase.img")
threephase = qor.trace(7, 29, q=1.01, pred=-1)
print(f"critical line: {len(critical)} points, {critical.attrs['ended']}")
print(f"three-phase line: {len(threephase)} points, {threephase.attrs['ended']}")

try:
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
except ImportError:
    print("matplotlib not installed: the points instead of a picture")
    print("      T           p        x")
    for name, line in (("critical", critical), ("three-phase", threephase)):
        print(f"# {name}")
        for T, p, x in zip(line["T"], line["p"], line["x"]):
            print(f"{T:10.7f}  {p:10.7f}  {x:9.7f}")
    sys.exit(0)

picture = sys.argv[1] if len(sys.argv) > 1 else "critical_line.png"


def mixture(line):
    m = line.attrs["parameters"]
    return f"a2={m['a2']:g} aX={m['aX']:g} s2={m['s2']:g}"



fig, (pt, tx) = plt.subplots(1, 2, figsize=(10, 4))
pt.plot(critical["T"], critical["p"], "-", color="goldenrod", label=f"critical line, {mixture(critical)}")
pt.plot(threephase["T"], threephase["p"], "-", color="tab:red", label=f"three phases, {mixture(threephase)}")
pt.set_xlabel("T")
pt.set_ylabel("p")
pt.legend()
tx.plot(critical["x"], critical["T"], "-", color="goldenrod")
for c in ("x", "y", "z"):
    tx.plot(threephase[c], threephase["T"], ".", color="tab:red", markersize=3)
tx.set_xlabel("x")
tx.set_ylabel("T")
fig.tight_layout()
fig.savefig(picture, dpi=100)
print(f"drawn into {picture}")
