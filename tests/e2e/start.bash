# Sourced by the end-to-end scripts (arguments: the program, the source tree): qor and src as
# absolute paths, a scratch directory that is removed at exit and is the current directory,
# and py, a python3 with mpmath, for the scripts that check against it (else they skip).
qor=$(realpath "$1")
src=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

need_mpmath() {
  py=python3
  $py -c 'import mpmath' 2>/dev/null || py=/usr/bin/python3
  $py -c 'import mpmath' 2>/dev/null || { echo "python3 with mpmath not found: skipped"; exit 77; }
}
