#!/usr/bin/env bash
# Times checking one detached CMS signature 1,000 times, for an RSA-2048 key and a P-256 key:
# ours (bench_cms_verify, in one process) against `openssl cms -verify` run 1,000 times in a
# loop on the same signature and data file, and prints both totals and the ratio ours/openssl.
#
#   bench/cms_verify_bench.sh BUILD_DIR [COUNT]
# BUILD_DIR should be an optimised build (-DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUIRELET_BENCH=ON)
# with bench_cms_verify built. openssl is run with -noverify because our check, like it, covers
# the messageDigest and the signature value but does not build the certificate chain.
#
# Each openssl run is a new process, so its total includes process start-up and configuration
# loading. openssl is timed twice: as is, and with -no-CAfile -no-CApath -no-CAstore (the cms
# command otherwise parses the whole default CA bundle on every run). The last column also takes
# off the total of as many `openssl version` runs as an estimate of process start-up.
set -euo pipefail

build=${1:?usage: cms_verify_bench.sh BUILD_DIR [COUNT]}
count=${2:-1000}
bench="$build/bench/bench_cms_verify"
[[ -x $bench ]] || { echo "no $bench; build the bench_cms_verify target first" >&2; exit 1; }
command -v openssl >/dev/null || { echo "openssl is not installed" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$bench" --dump "$scratch"

# Our wall-clock milliseconds for $count checks, from the microseconds per check Google Benchmark
# reports over its 1,000.
ours_csv=$("$bench" --benchmark_format=csv 2>/dev/null)
ours_ms() {  # kind
  awk -F, -v name="\"BM_CmsVerify/$1/iterations:1000\"" -v n="$count" '$1 == name { printf "%.3f", $3 * n / 1000 }' <<<"$ours_csv"
}

seconds_of() {  # command... ; seconds for $count runs
  local start end
  start=$(date +%s.%N)
  for ((i = 0; i < count; i++)); do "$@"; done
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", b - a }'
}

openssl_verify() {  # kind [extra options]
  local kind=$1
  shift
  openssl cms -verify -binary -noverify "$@" -inform DER -in "$scratch/$kind.der" -content "$scratch/data" \
    -out /dev/null 2>/dev/null
}
# The same check without loading the default CA bundle, which -noverify never consults but the
# cms command reads on every start.
openssl_verify_no_store() { openssl_verify "$1" -no-CAfile -no-CApath -no-CAstore; }

# Each signature must check under openssl before it is timed.
for kind in rsa2048 p256; do
  { openssl_verify "$kind" && openssl_verify_no_store "$kind"; } ||
    { echo "openssl does not accept the $kind signature" >&2; exit 1; }
done

openssl_start() { openssl version >/dev/null; }
startup_ms=$(awk -v s="$(seconds_of openssl_start)" 'BEGIN { printf "%.3f", s * 1000 }')
printf '%-8s %6s %10s %12s %8s %18s %14s %22s\n' key checks ours_ms openssl_ms ratio openssl_no_store_ms \
  ratio_no_store ratio_no_store_net
for kind in rsa2048 p256; do
  ours=$(ours_ms "$kind")
  [[ -n $ours ]] || { echo "bench_cms_verify gave no figure for $kind" >&2; exit 1; }
  plain=$(awk -v s="$(seconds_of openssl_verify "$kind")" 'BEGIN { printf "%.3f", s * 1000 }')
  no_store=$(awk -v s="$(seconds_of openssl_verify_no_store "$kind")" 'BEGIN { printf "%.3f", s * 1000 }')
  awk -v k="$kind" -v n="$count" -v a="$ours" -v b="$plain" -v c="$no_store" -v s="$startup_ms" 'BEGIN {
    net = c - s; if (net < 0.001) net = 0.001
    printf "%-8s %6d %10.3f %12.3f %8.4f %18.3f %14.4f %22.4f\n", k, n, a, b, a / b, c, a / c, a / net }'
done
echo "openssl start-up estimate ($count x 'openssl version'): ${startup_ms} ms; ratio_no_store_net takes it off"
