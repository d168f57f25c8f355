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
# A quadruple point L1 L3 V L2 (key 17) of the symmetric mixture with a2 raised to 1.02, 0.1%
# from the point solved by an independent high-precision solver (T = 0.4200272124, p =
# 0.07705015272, x = 0.2036282341, 0.5757902958, 0.5144607208 (the gas), 0.7303986821); the
# liquids are root 0, the gas root 1 (sort=0). Three lines of data entry.
image vdw_quadruple $'a2=1.02 aX=0.6 s2=1 body1=1 body2=1 order=-1 eps=1e-10 sort=0 diagram=2 forT=0\nI.x=0 I.y=0 I.z=1 I.w=0 x=0.2038 y=0.5764 z=0.515 w=0.7311\nT=0.4204 p=0.07713'
# The quadruple point of vdw_quadruple whose liquid L3 and gas have one composition (key 38, s2
# solved: 1.00500043896 at aX = 0.6; x = 0.5072208411, T = 0.4168974766, p = 0.07591638413),
# 0.1% off in every coordinate. Three lines of data entry.
image vdw_azquadruple $'a2=1.02 aX=0.6 body1=1 body2=1 order=-1 eps=1e-10 sort=1 diagram=3 forT=0\nsolve=22 trace=3 s2=1.006005 x=0.5077281 y=0.2318659 z=0.7739565\nT=0.4173144 p=0.07599230'
# The quadruple point of vdw_quadruple ends where L3 and L2 merge into a critical phase with L1
# and the gas on its tangent (key 39, aX solved: 0.6126138705; x = 0.6428049974, gas 0.5143373041,
# L1 0.2251306592, T = 0.4160802282, p = 0.07216817320), 0.5% off. Three lines of data entry.
image vdw_critquadruple $'a2=1.02 s2=1 body1=1 body2=1 order=-1 eps=1e-10 sort=0 I.x=0 I.y=1 I.z=0\ndiagram=3 forT=0 solve=3 trace=2 aX=0.6156769 x=0.6460190 y=0.5169090\nz=0.2262563 T=0.4181606 p=0.07252901'
# The quadruple point of the symmetric mixture persists when s2 moves off 1: s2 = 1.003 (T =
# 0.4140334854, p = 0.07560861739, x = 0.2516620808, 0.4610710556, 0.4956502321 (the gas),
# 0.7886023542), 0.1% below it. Three lines of data entry.
image vdw_quadruple_s2 $'a2=1 aX=0.6 s2=1.003 body1=1 body2=1 order=-1 eps=1e-10 sort=0 diagram=2\nforT=0 I.x=0 I.y=0 I.z=1 I.w=0 x=0.2514104 y=0.4606100 z=0.4951546 w=0.7878138\nT=0.4136195 p=0.07553301'
# The quadruple point of vdw_quadruple followed to lower aX ends where the middle liquid and the
# gas merge into a critical phase, the liquids L1 and L2 on its tangent (key 39, aX solved:
# 0.5333583363; x = 0.5198941810, 0.1244695838, 0.8565137753, T = 0.4382678134, p =
# 0.1046999419), 0.1% off. Three lines of data entry.
image vdw_lvquadruple $'a2=1.02 s2=1 body1=1 body2=1 order=-1 eps=1e-10 sort=0 I.x=0 I.y=0 I.z=0\ndiagram=3 forT=0 solve=3 trace=2 aX=0.5338917 x=0.5204141 y=0.1245941\nz=0.8573703 T=0.4387061 p=0.1048046'
# Whole p-T diagrams (key 90): only the model parameters matter; the state is any.
image vdw_diagramI 'a2=2.5 aX=1 s2=1.3 body1=1 body2=1 x=0.5 T=0.5 p=0.1 diagram=2'
image vdw_diagramII 'a2=1.3 aX=0.85 s2=1.05 body1=1 body2=1 x=0.5 T=0.5 p=0.1 diagram=2'
image vdw_diagramIII 'a2=2 aX=0.5 s2=1 body1=1 body2=1 x=0.5 T=0.5 p=0.1 diagram=2'
image rk_diagramaz 'a2=2.2 aX=0.95 s2=1.25 body1=2 body2=1 x=0.5 T=0.5 p=0.1 diagram=2'
# The gallery of README: the picture files as key -55 writes them (the style for print), drawn
# from the res-files of the examples' own runs.
export QOR=$here/../data
gallery() {  # gallery EXAMPLE DIAGRAM PICTURE
  if [ ! -e "$1.res" ]; then
    cp "$here/$1.img" "$here/$1.get" .
    "$qor" -s-1 "$1" >/dev/null 2>&1
  fi
  cp "$here/$1.img" "$3.img"
  printf '! %s\n! a picture of README\ndiagram=%s key=-55;\nkey=-99;\n' "$3" "$2" >"$3.get"
  PRTSCR="$here/$3.png" "$qor" -s-1 -o"$1.res" "$3" >/dev/null 2>&1
  echo "$here/$3.png"
}
gallery vdw_typeI 2 vdw_typeI_pT_file
gallery vdw_threephase 2 vdw_threephase_pT_file
gallery vdw_threephase 0 vdw_threephase_Tx_file
gallery vdw_critpT 3 vdw_critpT_file
