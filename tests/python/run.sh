#!/usr/bin/env bash
# The tests of the Python module: pytest over this directory with the package of the build
# tree. Arguments: the interpreter, the build directory's package directory, the program,
# the source tree. Skipped (77) without pytest or NumPy.
set -u
py=$1
"$py" -c 'import pytest, numpy' 2>/dev/null ||
  { echo "python3-pytest or python3-numpy missing: the module's tests are skipped"; exit 77; }
export PYTHONPATH=$2 QOR_PROGRAM=$3 QOR_SOURCE=$4 PYTHONDONTWRITEBYTECODE=1
cd "$(dirname "$0")"
exec "$py" -m pytest -q -p no:cacheprovider .
