# The module against the program itself (batch and interactive runs of the same state), closed
# forms, and the behaviour a notebook relies on: checks, failures, interrupts, output.
import logging
import math
import os
import shutil
import signal
import struct
import subprocess
import sys
import threading

import pytest

import qor
from conftest import FRESH, batch, datalines


def test_starts_as_the_program_starts(program, tmp_path):
    """A new interpreter has the state of the program's interactive start (qor.def): the
    image the program writes on leaving is the one the module writes."""
    run = subprocess.run([str(program), "-a0"], cwd=tmp_path, input="key=-99;\n", text=True,
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
    assert run.returncode == 0
    program_fields = struct.unpack(">96d", (tmp_path / "exit.img").read_bytes())
    module_fields = struct.unpack(">96d", FRESH.read_bytes())
    # Field 78, I.xx: the pass of the exit key resets the root indices (sort=1) first.
    assert program_fields[:77] + program_fields[78:] == module_fields[:77] + module_fields[78:]


def rowtext(row, names, formats):
    """A row as the program writes it to the res-file, with the program's column formats."""
    fx, cols, fT, fp, frho = formats[0], formats[1:5], formats[5], formats[6], formats[7]
    text = "%2d" % row["key"] + " " + fT % row["T"] + " " + fp % row["p"] + " " + fx % row["x"]
    params = [n for n in names[4:] if n not in ("nx", "nrho", "y", "z", "w")
              and not n.startswith("rho")]
    for i, fmt in enumerate(cols):
        text += " " + fmt % (row[params[i]] if i < len(params) else 0)
    text += " %d" % row["nx"]
    for n in ("y", "z", "w")[:row["nx"]]:
        text += " " + fx % row[n]
    text += " %d" % row["nrho"]
    for i in range(row["nrho"]):
        text += " " + frho % row[f"rho{i}"]
    return text


# The state of the issue's example, the critical line of the demo mixture with the ramp and
# prediction, an azeotropic and a three-phase line (the states of the examples vdw_azeotrope
# and vdw_threephase): each as qor.trace and as the same statements in a batch run.
LINES = [
    (dict(a2=0.55, aX=0.92, s2=1.08, body2=3), 2, 150, dict(q=0.995), dict(x=0.95, T=0.5509, p=0.13694)),
    ({}, 2, 60, dict(q=0.99, pred=-1), {}),
    (dict(a2=1.05, aX=0.9, s2=1.05), 6, 20, dict(q=1.005, pred=-1),
     dict(x=0.382150815523, T=0.45, p=0.067418397196, forT=1)),
    (dict(a2=1.1, aX=0.7, s2=1.0), 7, 15, dict(q=1.01, pred=-1),
     dict(x=0.11, y=0.87, z=0.6, T=0.35, p=0.0224, forT=1)),
    # In reduced units: the points relative to ref, as the units line of the file says.
    ({"red": 1, "ref.T": 0.6, "ref.p": 0.14, "ref.V": 1.5}, 2, 10, dict(q=0.99, pred=-1), {}),
]


@pytest.mark.parametrize("model,key,n,steps,start", LINES)
def test_trace_gives_the_batch_points(program, tmp_path, fresh, model, key, n, steps, start):
    qor.set(**model)
    line = qor.trace(key, n, frame=False, **steps, **start)
    # The same state in the program: the new user's image, the same statements at once.
    stmts = "\n".join(f"{k}={v}" for k, v in {**model, **start, **steps}.items())
    status = batch(program, tmp_path, "line", f"{stmts} key={key} line={n} res=1;\nkey=-99;\n",
                   image=FRESH)
    lines = datalines(tmp_path / "line.res")
    assert len(line) >= 1
    assert [rowtext(r, line.dtype.names, qor._engine.formats()) for r in line] == lines
    # The line ends as the batch run ends: completed (status 0) or failed (255).
    assert line.ended == ("completed" if status == 0 else "failed")
    assert line.units["red"] == model.get("red", 0)
    if model.get("red"):
        assert line.units["ref.T"] == model["ref.T"] and line.units["ref.V"] == model["ref.V"]
    if status == 0:
        assert len(line) == n


# Pure species, van der Waals and Redlich-Kwong: b = pi/6 s^3; vdW Tc = 8a/27b,
# pc = a/27b^2, Vc = 3b; RK with Omega_a = 1/(9(2^(1/3)-1)), Omega_b = (2^(1/3)-1)/3:
# Tc = (Omega_b a / Omega_a b)^(2/3), pc = Omega_b Tc/b, Vc = b/(3 Omega_b).
def closedform(body, a, s):
    b = math.pi / 6 * s**3
    if body == 1:
        return 8 * a / (27 * b), a / (27 * b * b), 3 * b
    c = 2 ** (1 / 3)
    wa, wb = 1 / (9 * (c - 1)), (c - 1) / 3
    Tc = (wb * a / (wa * b)) ** (2 / 3)
    return Tc, wb * Tc / b, b / (3 * wb)


@pytest.mark.parametrize("body1,x,a,s", [(1, 1, 1.0, 1.0), (1, 0, 2.5, 1.3), (2, 1, 1.7, 0.9),
                                         (2, 0, 0.8, 1.2)])
def test_key13_is_the_closed_form(fresh, body1, x, a, s):
    species = {"a1": a, "s1": s} if x == 1 else {"a2": a, "s2": s}
    point = qor.compute(13, x=x, body1=body1, **species)
    Tc, pc, Vc = closedform(body1, a, s)
    assert point["T"] == pytest.approx(Tc, rel=1e-13)
    assert point["p"] == pytest.approx(pc, rel=1e-13)
    # V is the volume root found at the point afterwards, as the program shows it: a triple
    # root, found to about the cube root of the precision.
    assert point["V"] == pytest.approx(Vc, rel=1e-4)
    assert qor.get("key") == 3  # the program's next key refines the point numerically


# Values the program refuses at data entry (the range of the table, the checks after entry):
# ValueError naming the variable, and no variable of the call changes.
@pytest.mark.parametrize("bad", [{"ref.T": -1.0}, {"key": 2e7}, {"roots": 5}, {"maxit": 0},
                                 {"x": float("nan")}, {"T": float("inf")}, {"tvp": 7}])
def test_refused_values(fresh, bad):
    before = qor.state()
    name = next(iter(bad))
    with pytest.raises(ValueError, match=name.replace(".", r"\.")):
        qor.set(a2=0.7, **bad)
    assert qor.state() == before


def test_unknown_variable_and_many_at_once(fresh):
    with pytest.raises(ValueError, match="nosuch"):
        qor.set(nosuch=1)
    # More assignments than one line of data entry holds.
    many = {name: 0.123456789012345 * (i + 1) for i, name in enumerate(
        ["s1", "s2", "epsX", "a1", "a2", "aX", "x", "y", "z", "w", "x0", "x1", "aux", "dx"])}
    qor.set(**many)
    assert {name: qor.get(name) for name in many} == many


def test_failure_leaves_the_state(fresh):
    # No three phases coexist in this type I mixture at this state. The point before sets the
    # root indices, as every computation does.
    qor.compute(2)
    qor.set(key=7)
    before = qor.state()
    with pytest.raises(qor.Failure) as failure:
        qor.compute(7)
    assert failure.value.code == -1 and failure.value.message
    assert qor.state() == before


def test_compute_is_the_batch_point(program, tmp_path, fresh):
    point = qor.compute(2)
    batch(program, tmp_path, "point", "key=2 res=1;\nkey=-99;\n", image=FRESH)
    (fields,) = [l.split() for l in datalines(tmp_path / "point.res")]
    fmt = qor._engine.formats()
    mine = [fmt[5] % point["T"], fmt[6] % point["p"], fmt[0] % point["x"], fmt[7] % point["rho"][0]]
    assert fields[1:4] + fields[-1:] == [m.strip() for m in mine]


def examples(source):
    return sorted(p.stem for p in (source / "examples").glob("*.get")
                  if (source / "examples" / f"{p.stem}.img").exists() and p.stem != "picture")


def test_read_res_agrees_with_key_minus3(program, source, tmp_path):
    for name in examples(source):
        for ext in (".img", ".get"):
            shutil.copy(source / "examples" / f"{name}{ext}", tmp_path)
        assert batch(program, tmp_path, name, (tmp_path / f"{name}.get").read_text()) == 0, name
        sets = qor.read_res(tmp_path / f"{name}.res")
        assert sets and all(len(s) for s in sets), name
        # The program reads its file back (key -3) and leaves that state in exit.img.
        assert batch(program, tmp_path, "back", "key=-3;\nkey=-99;\n",
                     image=tmp_path / f"{name}.img", res=f"{name}.res") == 0, name
        qor.load_image(tmp_path / "exit.img")
        last = sets[-1][-1]
        assert qor.get("T") == last["T"] and qor.get("p") == last["p"], name
        assert qor.get("x") == last["x"], name
        for c in ("y", "z", "w")[:last["nx"]]:
            assert qor.get(c) == last[c], name
        assert qor.get("V") == pytest.approx(1 / last["rho0"], rel=1e-15), name
        # The parameter block in force is the model of the example.
        for k, v in sets[-1].parameters.items():
            if k not in last.dtype.names:
                assert qor.get(k) == pytest.approx(v, rel=1e-6), (name, k)
    qor.load_image(FRESH)


def test_read_res_data_sets_and_units(tmp_path):
    res = tmp_path / "two.res"
    res.write_text(
        "#    s1=1             s2=1.3           epsX=1           body1=1\n"
        "#    a1=1             a2=2.5             aX=1           body2=1\n"
        "# order=4 prec=1e-15 eps=1e-07\n# key=crit at now\n"
        "#k------T----------p----------x---------aX--------a2---------s2----/-nx-[y...]--nrho--rho--[rho...]\n"
        " 2  0.5  0.1  0.9 1.0000000  2.5000000 1.3000000 0 0 1  0.6\n"
        " 2  0.6  0.2  0.8 1.0000000  2.5000000 1.3000000 0 0 1  0.7\n"
        " 7  0.6\n"
        "\n\n"
        "# order=4 prec=1e-15 eps=1e-07\n# key=three at now\n"
        "# red=1 ref.T=2 ref.p=3 ref.V=4\n"
        "#k------T----------p----------x---------aX--------a2---------s2----/-nx-[y...]--nrho--rho--[rho...]\n"
        " 7  0.4  0.05  0.2 1.0000000  2.5000000 1.3000000 0 2 0.5 0.9 3 0.1 0.2 0.3\n")
    first, second = qor.read_res(res)
    assert list(first["x"]) == [0.9, 0.8] and first.units["red"] == 0
    assert first.parameters["a2"] == 2.5 and first.parameters["body2"] == 1
    assert list(second[0][["y", "z"]]) == [0.5, 0.9] and second["nrho"][0] == 3
    assert second.units == {"red": 1, "ref.T": 2.0, "ref.p": 3.0, "ref.V": 4.0}
    assert second.parameters == first.parameters  # no new block: the old one holds


def test_image_round_trip(fresh, tmp_path):
    qor.set(a2=0.61, x=0.3, line=5, q=1.01)
    kept = qor.state()
    qor.save_image(tmp_path / "s.img")
    qor.load_image(FRESH)
    assert qor.state() != kept
    qor.load_image(tmp_path / "s.img")
    assert qor.state() == kept
    with pytest.raises(OSError):
        qor.load_image(tmp_path / "missing.img")
    # An image cut short is refused whole: the state stays.
    (tmp_path / "short.img").write_bytes(FRESH.read_bytes()[:400])
    with pytest.raises(OSError, match="img: reading"):
        qor.load_image(tmp_path / "short.img")
    assert qor.state() == kept


def test_output_goes_to_the_logger(fresh, capfd, caplog):
    with caplog.at_level(logging.INFO, logger="qor"):
        qor.compute(2)
        with pytest.raises(ValueError):
            qor.set(roots=9)
    captured = capfd.readouterr()
    assert captured.out == "" and captured.err == ""
    assert any("WRITTEN" in r.message for r in caplog.records)
    assert any(r.levelno == logging.WARNING and "roots=9" in r.message for r in caplog.records)


def test_interrupt_ends_a_line(fresh):
    # Steps of 0.001 % in p: far more points than run in the half second before Ctrl-C.
    timer = threading.Timer(0.5, os.kill, (os.getpid(), signal.SIGINT))
    timer.start()
    try:
        line = qor.trace(2, -1, q=0.99999, pred=-1, frame=False)
    finally:
        timer.cancel()
    assert line.ended == "interrupted" and len(line) > 10
    # The state is the line's last point; the handler of Python is back.
    assert qor.get("p") == line["p"][-1]
    assert signal.getsignal(signal.SIGINT) is signal.default_int_handler


def test_one_call_at_a_time(fresh, monkeypatch):
    # A call from inside a call (as a callback of the same thread would make) is refused.
    inner = []

    def run(name, main):
        try:
            qor.get("x")
        except RuntimeError as e:
            inner.append(e)
        return {"status": 0, "message": "", "interrupted": 0, "output": ""}

    monkeypatch.setattr(qor._engine, "run", run)
    qor.compute(2)
    assert len(inner) == 1
    # Threads wait for each other: the same line twice at once gives it twice.
    monkeypatch.undo()
    qor.load_image(FRESH)
    results = [None, None]

    def worker(i):
        results[i] = qor.trace(2, 20, q=0.99, pred=-1, frame=False)

    threads = [threading.Thread(target=worker, args=(i,)) for i in range(2)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert [len(r) for r in results] == [20, 20]
    # One after the other: the second line starts where the first ended.
    first, second = sorted(results, key=lambda r: -r["p"][0])
    assert second["p"][0] < first["p"][-1]


def test_frame(fresh):
    pandas = pytest.importorskip("pandas")
    frame = qor.trace(2, 5, q=0.99, pred=-1, frame=True)
    assert isinstance(frame, pandas.DataFrame) and len(frame) == 5
    assert frame.attrs["ended"] == "completed" and list(frame.columns[:4]) == ["key", "T", "p", "x"]


def test_notebook_example(source, tmp_path):
    example = source / "examples" / "python" / "critical_line.py"
    run = subprocess.run([sys.executable, str(example), "lines.png"], cwd=tmp_path,
                         capture_output=True, text=True, timeout=600)
    assert run.returncode == 0, run.stderr
    assert "critical line: 63 points, completed" in run.stdout
    assert "three-phase line: 29 points, completed" in run.stdout
    try:
        import matplotlib  # noqa: F401
    except ImportError:
        rows = [l for l in run.stdout.splitlines() if l.strip() and l.split()[0][0].isdigit()]
        assert len(rows) == 63 + 29
    else:
        assert (tmp_path / "lines.png").read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"
