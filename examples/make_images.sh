#!/usr/bin/env bash
# Makes the images of the batch examples with the program itself: each is the state typed at
# the status display and saved with key -1. Usage: examples/make_images.sh [path/to/qor]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
qor=$(realpath "${1:-$here/../build/src/qor/qor}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# image NAME STATE: the state is one data entry; c answers the missing default file
image() {
  printf 'c\n%s key=-1;\n%s\nkey=-99;\n' "$2" "$1" | QOR="$work" "$qor" -s0 -a0 >"$1.log" 2>&1
  cp "$1.img" "$here/$1.img"
  echo "$here/$1.img"
}
# Start points: critical points and an azeotrope of each mixture, computed beforehand by an
# independent high-precision solver; the program refines them at the first point.
image vdw_typeI  'a2=2.5 aX=1 s2=1.3 body1=1 body2=1 x=0.99 T=0.5661344216 p=0.1338561673 diagram=2 forT=0'
image rk_additive 'a2=2.5 aX=1 s2=1.3 body1=2 body2=3 x=0.97 T=0.5355767560 p=0.0875377177 diagram=2 forT=1'
image vdw_gasgas 'a2=2 aX=0.5 s2=1 body1=1 body2=1 x=0.03 T=1.1195475438 p=0.2907556250 diagram=2 forT=1'
image vdw_azeotrope 'a2=1.05 aX=0.9 s2=1.05 body1=1 body2=1 x=0.382150815523 T=0.45 p=0.067418397196 diagram=2 forT=1'
image vdw_vapour 'a2=1 aX=1 s2=1 body1=1 body2=1 x=0 T=0.3 p=0.0055 diagram=2 forT=1'
image vdw_threephase 'a2=1.1 aX=0.7 s2=1 body1=1 body2=1 sort=1 x=0.11 y=0.87 z=0.6 T=0.35 p=0.0224 diagram=2 forT=1'
image vdw_Tx 'a2=1.2 aX=1 s2=1 body1=1 body2=1 sort=1 x=0.968 y=0.980 T=0.451 p=0.05 diagram=0'
# The state under which examples/picture draws a res-file: the cross far from any line.
image picture 'a2=2.5 aX=1 s2=1.3 body1=1 body2=1 x=0.5 T=0.001 p=0.0001 diagram=2 forT=0 history=0'
# Global lines: the tricritical point of the symmetric mixture (mpmath, 30 digits: d2G/dx2 =
# d4G/dx4 = 0 at x = 1/2), and the critical point wanted for species 2.
image vdw_tricritical 'a2=1 aX=0.6 s2=1 body1=1 body2=1 sort=1 x=0.5 T=0.438197027205 p=0.165714138390 diagram=3 solve=2 trace=22'
image vdw_fitcrit 'a2=1 aX=1 s2=1 body1=1 body2=1 x=0 T=0.7 p=0.08 forT=1 diagram=3 solve=2 trace=22'
image vdw_zeroslope 'a1=2.5 a2=1 s1=1.3 s2=0.8766126132 stable=0 x=0.944997929 T=0.644038035 p=0.073217987 diagram=3 solve=22 trace=3'
# The tricritical line of vdw_tricritical at s2 = 1.209 with aX raised to 0.66987 (key 14): the
# vapour lies just below its tangent (mpmath scan: it touches at aX = 0.6695); sort=0 takes
# the liquid as root 0 and the vapour as root 1. The state is two lines of data entry.
image vdw_tcep $'a2=2.1139279935 aX=0.6698692270 s2=1.2089539740 sort=0 I.x=0 I.y=1 diagram=3\nsolve=2 trace=3 x=0.6716495559 y=0.77 T=0.4281453138 p=0.0506614930'
# A critical azeotropic end point (key 36) from an earlier run of the program.
image vdw_crazend 'a2=1.05 aX=0.5692828216 s2=1.05 x=0.4840109 y=0.8920820 T=0.4213763575 p=0.0930298213 forT=1 diagram=3 solve=2 trace=3'
# The end of the azeotropic line at species 1 of a2 = 1.2825, s2 = 1.10521 (key 8), where key
# 46 then solves aX.
image vdw_pureazcusp 'a2=1.2825 s2=1.10521 aX=1.0121740307 x=1 T=0.2692239123 p=0.0026604458 forT=1 diagram=3 solve=3 trace=2'
# A critical point of vdw_typeI moved to the p and T at which key 15 puts it.
image vdw_critpT 'a2=2.5 aX=1 s2=1.3 body1=1 body2=1 x=0.5 T=0.6032 p=0.0961 diagram=3 solve=3 trace=2'
# Two critical end points about to merge: where the critical line from species 2 dips lowest
# the nearly pure gas of species 1 touches its tangent (a double-precision scan of that line;
# bump=-1 takes the gas at the pure end, root 1 with sort=0). Two lines of data entry.
image vdw_dcep $'a2=12.2649 aX=1 s2=1.4 body1=1 body2=1 bump=-1 sort=0 I.x=0 I.y=1\nx=0.84555 y=1 T=0.35796 p=0.0151 forT=1 diagram=3 solve=2 trace=3'
# A double azeotropic cusp (key 49) of a mixture with quadratic b, near the point solved by an
# independent high-precision solver (x = 0.67231, aX = 1.0798824, T = 0.27925, p = 0.0034356).
image vdw_doubleazcusp 'a2=2.52696767008 s2=1.4652 aX=1.0798 epsX=0.9 body2=2 x=0.66 T=0.2793 p=0.003436 forT=1 diagram=3 solve=3 trace=2'
# Whole p-T diagrams (key 90): only the model parameters matter; the state is any.
image vdw_diagramI 'a2=2.5 aX=1 s2=1.3 body1=1 body2=1 x=0.5 T=0.5 p=0.1 diagram=2'
image vdw_diagramII 'a2=1.3 aX=0.85 s2=1.05 body1=1 body2=1 x=0.5 T=0.5 p=0.1 diagram=2'
image vdw_diagramIII 'a2=2 aX=0.5 s2=1 body1=1 body2=1 x=0.5 T=0.5 p=0.1 diagram=2'
image rk_diagramaz 'a2=2.2 aX=0.95 s2=1.25 body1=2 body2=1 x=0.5 T=0.5 p=0.1 diagram=2'
