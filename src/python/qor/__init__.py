"""qor from Python: critical points, azeotropes and phase equilibria of binary mixtures with a
cubic equation of state, computed by the program's own engine.

    import qor
    qor.set(a2=0.55, aX=0.92, s2=1.08, body2=3)
    line = qor.trace(2, 150, q=0.995, x=0.95, T=0.5509, p=0.13694)   # a critical line
    point = qor.compute(13, x=1)                                      # a closed form

The variables are those of the program's data entry (``??`` lists them; ``qor.names()``
here), with the same checks: a value the program refuses raises ValueError naming the
variable. T, p and V are in the units the program shows (those of ``ref`` when ``red`` is
set). A new interpreter starts from the state the program gives a new user (its default data
file qor.def).

One state per process: the engine's state is global, as in the program. Calls are serialised
with a lock; a call made from within another (a logging handler of the same thread, say)
raises RuntimeError. The engine's output goes to the logger "qor" (nothing reaches stdout);
reports of the program (warnings, errors) are logged as warnings.

Unlike the program, the module writes neither the res-file nor history or .tvp files: the
points come back as arrays, and ``save_image`` keeps a state.

Ctrl-C during ``trace`` stops the line as the program's first interrupt does (the line
ends, ``ended`` is "interrupted"); a second Ctrl-C, or one during ``compute``, raises
KeyboardInterrupt. The state is then that of the last computed point.
"""

import functools
import logging
import math
import os
import re
import tempfile
import threading

import numpy as np

from . import _engine, _where

__all__ = ["Failure", "Line", "set", "get", "state", "names", "compute", "trace", "read_res",
           "load_image", "save_image"]

log = logging.getLogger("qor")


class Failure(Exception):
    """A computation that failed: ``code`` is the program's result (-1, the exit status 255
    of a batch run, for a failed computation; the level of a report that would end a batch
    run), ``message`` its words. The state is restored as the program restores it: the point
    as before the computation, the step of a line cut."""

    def __init__(self, code, message):
        super().__init__(f"{message} (code {code})")
        self.code = code
        self.message = message


class Line(np.ndarray):
    """Points as a NumPy structured array, one row a point, with the res-file's columns:
    key, T, p, x, the parameter columns (named as in the column header, e.g. aX, a2, s2), nx,
    the further compositions y, z, w, nrho and the densities rho0, rho1, ... (NaN where a row
    has fewer). Attributes: ``ended`` ("completed", "interrupted", "failed", or None for a data
    set read from a file), ``message`` and ``code`` of a failure, ``parameters`` (the model
    parameters of the header), ``units`` (red and the reference point ref.T, ref.p, ref.V
    in which T, p and the densities are given)."""

    def __array_finalize__(self, obj):
        for name in ("ended", "message", "code", "parameters", "units"):
            setattr(self, name, getattr(obj, name, None))

    @property
    def attrs(self):
        return {"ended": self.ended, "message": self.message, "code": self.code,
                "parameters": self.parameters, "units": self.units}


# ---- One caller at a time ------------------------------------------------------------------

_lock = threading.Lock()
_owner = None


def _serialised(call):
    @functools.wraps(call)
    def wrapper(*args, **kwargs):
        global _owner
        me = threading.get_ident()
        if _owner == me:
            raise RuntimeError("qor: called while a qor call runs (one engine state per process)")
        with _lock:
            _owner = me
            try:
                result, output = call(*args, **kwargs)
            finally:
                _owner = None
        _emit(output)
        if isinstance(result, BaseException):
            raise result
        return result

    return wrapper


def _emit(output):
    for line in output.splitlines():
        if not line.strip():
            continue
        if line.startswith("*** "):
            log.warning(line[4:])
        else:
            log.info(line)


def _status(outcome, exception):
    """The exception for an engine outcome, or None."""
    if outcome["status"] == 0:
        return None
    message = outcome["message"] or "failed"
    if exception is Failure:
        return Failure(outcome["status"], message)
    return exception(message)


# ---- Variables -----------------------------------------------------------------------------

_VARS = {name: (is_int, lo, hi) for name, is_int, lo, hi in _engine.names()}


def names():
    """The names of the user variables, in the order of the program's data entry."""
    return list(_VARS)


def _statements(variables):
    parts = []
    for name, value in variables.items():
        if name not in _VARS:
            raise ValueError(f"{name}: unknown variable (qor.names() lists them)")
        try:
            v = float(value)
        except (TypeError, ValueError):
            raise ValueError(f"{name}={value!r} refused: not a number") from None
        if not math.isfinite(v):
            raise ValueError(f"{name}={v} refused: not a finite number")
        parts.append(f"{name}={int(v)}" if v.is_integer() and abs(v) < 2**53 else f"{name}={v!r}")
    # One assignment a line: data entry takes lines of limited length.
    return "\n".join(parts) + ";\n"


def _assign(variables):
    if not variables:
        return None, ""
    outcome = _engine.assign(_statements(variables))
    return _status(outcome, ValueError), outcome["output"]


@_serialised
def set(**variables):
    """Assigns user variables, as ``name=value`` in the program's data entry, with its checks
    and corrections. A refused value raises ValueError naming the variable; no variable of the
    call is changed then. Names with a dot: ``qor.set(**{"ref.T": 2})``."""
    return _assign(variables)


@_serialised
def get(name):
    """The value of one user variable (T, p, V in the units shown); KeyError for a name that
    is none."""
    return _engine.get(name), ""


@_serialised
def state():
    """All user variables as a dict, in the order of data entry."""
    return {name: _engine.get(name) for name in _VARS}, ""


@_serialised
def load_image(path):
    """Restores the whole state from an image file of the program (key -2)."""
    outcome = _engine.image(os.fspath(path), False)
    return _status(outcome, OSError), outcome["output"]


@_serialised
def save_image(path):
    """Writes the whole state to an image file, as key -1 does; the program reads it."""
    outcome = _engine.image(os.fspath(path), True)
    return _status(outcome, OSError), outcome["output"]


# ---- Computations --------------------------------------------------------------------------


_scratch = None  # a directory of this process for the points of a computation


def _run():
    """Runs the current key; returns the outcome and the data sets computed."""
    global _scratch
    if _scratch is None:
        _scratch = tempfile.TemporaryDirectory(prefix="qor")
    name = os.path.join(_scratch.name, "points.res")
    if os.path.exists(name):
        os.unlink(name)
    main = threading.current_thread() is threading.main_thread()
    outcome = _engine.run(name, main)
    sets = read_res(name) if os.path.exists(name) else []
    return outcome, sets


def _checkkey(key):
    k = int(key)
    if k != key or k < 2 or k == 99:
        raise ValueError(f"key={key}: not a computation (keys 2 to 101, except 99)")
    return k


@_serialised
def compute(key, **variables):
    """Computes one point of a key (2 critical point, 5 two phases, 7 three phases, 13 closed
    form of a pure species, ...; the keys of the program's help) after assigning the variables.
    Returns the point as a dict: key, T, p, x (and y, z, w as the point has phases), the
    densities rho (a list), V and the model parameters. A failure raises Failure."""
    k = _checkkey(key)
    error, output = _assign(dict(variables, key=k, line=0))
    if error:
        return error, output
    outcome, sets = _run()
    output += outcome["output"]
    if outcome["interrupted"]:
        return KeyboardInterrupt(), output
    error = _status(outcome, Failure)
    if error:
        return error, output
    point = {"key": _engine.get("key")}
    rows = [s for s in sets if len(s)]
    if rows:
        row = rows[-1][-1]
        point.update(key=int(row["key"]), T=float(row["T"]), p=float(row["p"]))
        point["x"] = float(row["x"])
        for name in ("y", "z", "w")[:int(row["nx"])]:
            point[name] = float(row[name])
        point["rho"] = [float(row[f"rho{i}"]) for i in range(int(row["nrho"]))]
    else:
        point.update(T=_engine.get("T"), p=_engine.get("p"), x=_engine.get("x"))
        point["rho"] = [1 / _engine.get("V")]
    point["V"] = _engine.get("V")
    for name in ("s1", "s2", "epsX", "body1", "a1", "a2", "aX", "body2"):
        point[name] = _engine.get(name)
    return point, output


@_serialised
def trace(key, n, q=None, pred=None, frame=None, **variables):
    """Follows a line of a key (2 critical, 6 azeotropic, 7 three-phase, ...; in diagram 3 the
    lines of the global phase diagram) for n points (negative: until it fails or Ctrl-C), as
    ``key=K line=n q=.. pred=..`` does in the program: q is the step factor, pred < 0 starts
    with the ramp and predicts. Returns a Line of the points that the program writes to its
    res-file (with frame=True, or frame=None and pandas installed, a pandas DataFrame with the
    same ``attrs``); ``ended`` says how the line ended ("completed", "interrupted", "failed"
    with message and code)."""
    k = _checkkey(key)
    assigned = dict(variables, key=k, line=int(n))
    if q is not None:
        assigned["q"] = q
    if pred is not None:
        assigned["pred"] = pred
    error, output = _assign(assigned)
    if error:
        return error, output
    outcome, sets = _run()
    output += outcome["output"]
    if outcome["interrupted"] >= 2:
        return KeyboardInterrupt(), output
    line = _concat(sets)
    # An interrupt stops the iteration in work: that point fails, and the line ends with it.
    if outcome["interrupted"]:
        line.ended = "interrupted"
    else:
        line.ended = "failed" if outcome["status"] else "completed"
    if outcome["status"]:
        line.code, line.message = outcome["status"], outcome["message"]
    return _frame(line, frame), output


def _concat(sets):
    if not sets:
        return np.zeros(0, dtype=[("key", "i4"), ("T", "f8"), ("p", "f8"), ("x", "f8")]).view(Line)
    if len(sets) == 1:
        return sets[0]
    names = list(sets[0].dtype.names)
    for s in sets[1:]:
        names += [n for n in s.dtype.names if n not in names]
    dtype = [(n, "i4" if n in ("key", "nx", "nrho") else "f8") for n in names]
    out = np.zeros(sum(len(s) for s in sets), dtype=dtype)
    for n in names:
        if dtype[names.index(n)][1] == "f8":
            out[n] = np.nan
    i = 0
    for s in sets:
        for n in s.dtype.names:
            out[n][i:i + len(s)] = s[n]
        i += len(s)
    line = out.view(Line)
    line.parameters, line.units = sets[-1].parameters, sets[-1].units
    return line


def _frame(line, frame):
    if frame is False:
        return line
    try:
        import pandas
    except ImportError:
        if frame:
            raise
        return line
    frame = pandas.DataFrame(np.asarray(line))
    frame.attrs.update(line.attrs)
    return frame


# ---- Res-files -----------------------------------------------------------------------------

_PAIR = re.compile(r"(\S+?)=\s*(\S+)")


def _number(text):
    return float(text)


def read_res(path, comment="#"):
    """Reads a res-file of the program: a list of data sets (one per traced line, as the
    program separates them), each a Line with the file's values (T and p in the units of the
    set's ``units``) and the model ``parameters`` of its header. A data line that does not
    have all its fields is skipped with a warning, as the program's reader reports it."""
    sets = []
    params, units = {}, {"red": 0, "ref.T": 1.0, "ref.p": 1.0, "ref.V": 1.0}
    columns = ["c1", "c2", "c3", "c4"]
    rows = []
    bad = 0

    def close():
        if rows:
            sets.append(_dataset(rows, columns, params, units))
            rows.clear()

    with open(path, encoding="latin-1") as f:
        for text in f:
            if not text.strip():
                close()
                continue
            if text.startswith(comment):
                close()
                body = text[len(comment):]
                if body.startswith("k") and "-T-" in body:
                    tokens = [t for t in re.split(r"[-=]+", body[1:].strip()) if t]
                    if "x" in tokens:
                        i = tokens.index("x")
                        columns = tokens[i + 1:i + 5]
                    continue
                pairs = dict(_PAIR.findall(body))
                if "s1" in pairs or "a1" in pairs:
                    if "s1" in pairs:
                        params = {}
                    params = dict(params, **{k: _number(v) for k, v in pairs.items()})
                elif "red" in pairs:
                    units = {"red": int(float(pairs["red"]))}
                    units.update({k: _number(pairs[k]) for k in ("ref.T", "ref.p", "ref.V")})
                elif "order" in pairs and "eps" in pairs:
                    # A small header without a units line: values relative to nothing.
                    units = {"red": 0, "ref.T": 1.0, "ref.p": 1.0, "ref.V": 1.0}
                continue
            row = _dataline(text.split())
            if row is None:
                bad += 1
            else:
                rows.append(row)
    close()
    if bad:
        log.warning(f"{path} format problems ({bad} lines skipped)")
    return sets


def _dataline(tokens):
    try:
        key = int(tokens[0])
        fixed = [_number(t) for t in tokens[1:8]]
        nx = int(tokens[8])
        comps = [_number(t) for t in tokens[9:9 + nx]]
        if len(fixed) < 7 or nx < 0 or len(comps) < nx:
            return None
        rest = tokens[9 + nx:]
        nrho = int(rest[0]) if rest else 0
        rho = [_number(t) for t in rest[1:1 + nrho]] if rest else []
    except (ValueError, IndexError):
        return None
    return key, fixed, comps, max(nrho, 0), rho


def _dataset(rows, columns, params, units):
    shown = [(i, name) for i, name in enumerate(columns) if name != "/"]
    ncomp = max(len(r[2]) for r in rows)
    nrho = max(len(r[4]) for r in rows)
    dtype = [("key", "i4"), ("T", "f8"), ("p", "f8"), ("x", "f8")]
    dtype += [(name, "f8") for _, name in shown]
    dtype += [("nx", "i4")] + [(n, "f8") for n in ("y", "z", "w")[:max(ncomp, 0)]]
    dtype += [("nrho", "i4")] + [(f"rho{i}", "f8") for i in range(max(nrho, 1))]
    nan = math.nan
    records = []
    for key, fixed, comps, nr, rho in rows:
        records.append((key, *fixed[:3], *(fixed[3 + i] for i, _ in shown), len(comps),
                        *(comps + [nan] * ncomp)[:ncomp], nr,
                        *(rho + [nan] * max(nrho, 1))[:max(nrho, 1)]))
    out = np.array(records, dtype=dtype)
    line = out.view(Line)
    line.parameters = dict(params)
    line.units = dict(units)
    return line


# ---- Start-up: the state of a new user -----------------------------------------------------


def _start():
    here = os.path.dirname(os.path.abspath(__file__))
    datadir = os.path.normpath(os.path.join(here, _where.DATA))
    outcome = _engine.start(datadir)
    _emit(outcome["output"])
    if outcome["status"]:
        raise ImportError(f"qor: the engine did not start: {outcome['message']}")


_start()
