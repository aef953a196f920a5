# Timing shared by the whole-command comparisons; sourced, never run.
# The caller sets `runs` (how many runs each side takes) and `scratch` (a folder of its own).
# Processor time is user + system of the child as GNU time reads its resource usage, so a side
# that uses more threads than its peer shows it beside the wall time.

# The median of the numbers on standard input, one per line.
median() { sort -g | sed -n "$(((runs + 1) / 2))p"; }

# once COMMAND...: one run -> "wall processor peak-KiB"
once() {
  /usr/bin/time -f '%e %U %S %M' -o "$scratch/time" "$@" >/dev/null 2>&1 || true
  tail -n 1 "$scratch/time" | awk '{ printf "%s %.3f %s\n", $1, $2 + $3, $4 }'
}

# pair OURS... :: THEIRS... -> "our-wall our-cpu our-peak their-wall their-cpu their-peak",
# medians of `runs` runs taken in turns (ours, theirs, theirs, ours, ...), so that a machine
# growing busier or a warming cache favours neither side.
pair() {
  local a=() b=() i side
  while [ "$1" != "::" ]; do a+=("$1"); shift; done
  shift
  b=("$@")
  : >"$scratch/pair-a" && : >"$scratch/pair-b"
  for ((i = 0; i < runs; i++)); do
    if ((i % 2 == 0)); then once "${a[@]}" >>"$scratch/pair-a"; once "${b[@]}" >>"$scratch/pair-b"
    else once "${b[@]}" >>"$scratch/pair-b"; once "${a[@]}" >>"$scratch/pair-a"; fi
  done
  for side in a b; do
    printf '%s %s %s ' "$(cut -d' ' -f1 "$scratch/pair-$side" | median)" \
      "$(cut -d' ' -f2 "$scratch/pair-$side" | median)" "$(cut -d' ' -f3 "$scratch/pair-$side" | median)"
  done
  echo
}

# ratio A B -> A / B with two decimals, 0 when B is 0
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
