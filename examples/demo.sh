#!/usr/bin/env bash
# Runs the main example in batch mode: the whole critical line of a van der Waals mixture of
# type I, written to a res-file. The build directory is the first argument.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-build}")
qor=$build/src/qor/qor
demo=$build/demo
mkdir -p "$demo"
cd "$demo"
cp "$here/vdw_typeI.img" "$here/vdw_typeI.get" .
rm -f vdw_typeI.res
echo "== qor -s-1 vdw_typeI   (in $demo)"
sed -n 's/^! //p' vdw_typeI.get
status=0
"$qor" -s-1 vdw_typeI 2>/dev/null || status=$?
echo "== exit status $status; $(grep -c '^ *[0-9]' vdw_typeI.res) points in $demo/vdw_typeI.res:"
sed -n '1,8p' vdw_typeI.res
echo "   ..."
tail -n 3 vdw_typeI.res
# The p-T diagram of the line as pictures, drawn without a window.
cp "$here/picture.img" "$here/picture.get" .
for f in svg png; do
  PRTSCR=vdw_typeI_pT.$f "$qor" -s-1 -ovdw_typeI.res picture 2>/dev/null || status=$?
done
echo "== the p-T diagram: $demo/vdw_typeI_pT.svg and $demo/vdw_typeI_pT.png"
# The units are those of the run: reduced only when the res-file says red=1.
if grep -q "^# red=1" vdw_typeI.res; then units="in units of ref (red=1)"; else units="in the model's units (red=0)"; fi
echo "== the listing is $demo/vdw_typeI.prt. Columns: key, T and p $units, x, four model"
echo "   parameters, then compositions and densities. To plot p against T with gnuplot:"
echo "   gnuplot -p -e \"plot '$demo/vdw_typeI.res' using 2:3 with linespoints\""
exit $status
