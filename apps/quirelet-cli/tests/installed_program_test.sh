#!/bin/sh
# The programs as a user gets them, run from a scratch root outside the build tree:
#   installed_program_test.sh install <build dir> <sample.pdf>   cmake --install of the cli part
#   installed_program_test.sh deb <package.deb|folder> <sample.pdf>  dpkg -x of the package
# A package test without dpkg or without a package ends with status 77, which ctest counts as
# skipped.
set -eu
mode=$1
source=$2
sample=$3
skip=77

fail() {
  echo "installed program: $*" >&2
  exit 1
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
root=$scratch/root

case $mode in
  install)
    # Stripped: the test build's debug information would only fill the scratch folder.
    cmake --install "$source" --component cli --strip --prefix "$root/usr" >/dev/null
    ;;
  deb)
    command -v dpkg >/dev/null || { echo "dpkg is not installed"; exit $skip; }
    deb=$source
    if [ -d "$source" ]; then
      deb=$(ls -t "$source"/vellumor_*.deb 2>/dev/null | head -n 1 || true)
    fi
    [ -n "$deb" ] && [ -f "$deb" ] || { echo "no package in $source (make one with ./dev package)"; exit $skip; }
    dpkg -x "$deb" "$root"
    depends=$(dpkg-deb --field "$deb" Depends)
    case $depends in
      *libc6*) ;;
      *) fail "the package's dependencies do not name the C library: $depends" ;;
    esac
    # A list joined into one field by the build shows its separators to the user.
    description=$(dpkg-deb --field "$deb" Description)
    case $description in
      *';'*) fail "the package's description holds a list separator: $description" ;;
    esac
    case $(dpkg-deb --field "$deb" Recommends) in
      *bash-completion*) ;;
      *) fail "the package does not recommend bash-completion, which reads its completion" ;;
    esac
    [ -x "$root/usr/bin/Vellumor" ] || fail "the package lacks the window program"
    # A program built for installation knows no folder of the build tree: the models the build
    # links beside its programs are found from the program's own place, never by that path.
    if [ -d "$source" ] && grep -q -a "$(cd "$source" && pwd)/apps/quirelet-cli/models" "$root/usr/bin/Vellumor-cli"; then
      fail "Vellumor-cli names a build folder"
    fi
    ;;
  *) fail "unknown mode $mode" ;;
esac

cli=$root/usr/bin/Vellumor-cli
[ -x "$cli" ] || fail "bin/Vellumor-cli is missing"
[ -f "$root/usr/share/bash-completion/completions/Vellumor-cli" ] || fail "the bash completion is missing"
grep -q "Vellumor developers" "$root/usr/share/doc/vellumor/copyright" 2>/dev/null || fail "the copyright notice is missing"
if command -v pandoc >/dev/null; then
  [ -f "$root/usr/share/man/man1/Vellumor-cli.1" ] || fail "the manual page is missing"
fi
if [ -f /usr/share/tesseract-ocr/5/tessdata/eng.traineddata ]; then
  for model in text-recognition text-detection; do
    [ -f "$root/usr/share/quirelet/models/$model.traineddata" ] || fail "the $model model is missing"
  done
fi

# Run from a folder of its own with nothing of the build around it.
cd "$scratch"
version=$("$cli" --version)
case $version in
  "Vellumor-cli "*) ;;
  *) fail "unexpected --version output: $version" ;;
esac
cp "$sample" "$scratch/sample.pdf"
summary=$("$cli" info sample.pdf)
case $summary in
  *'"file": "sample.pdf"'*'"pages": '*) ;;
  *) fail "unexpected info output: $summary" ;;
esac
echo "installed program: $("$cli" --version | head -n 1) runs from $root"
