# Sourced by the comparison scripts. `median CMD...` prints the median wall time in
# seconds of $runs runs of the command (output discarded). A script may define
# before_each_run to reset its output between runs. Times are read from bash's own clock
# (EPOCHREALTIME): reading it through `date` added the start of a `date` process, some
# milliseconds, to every figure.
median() {
  local times=()
  for ((i = 0; i < runs; i++)); do
    if declare -F before_each_run >/dev/null; then before_each_run; fi
    local start end
    start=$EPOCHREALTIME
    "$@" >/dev/null 2>&1
    end=$EPOCHREALTIME
    times+=("$(awk -v a="$start" -v b="$end" 'BEGIN {print b - a}')")
  done
  printf '%s\n' "${times[@]}" | sort -g | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'
}

# The timing of commands run in pairs, for the scripts that compare two tools.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.3f", a / b}'; }
middle() { sort -g | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }
# Wall seconds of one run of a command, its output discarded.
seconds() {
  local start end
  start=$EPOCHREALTIME
  "$@" >/dev/null 2>&1
  end=$EPOCHREALTIME
  awk -v a="$start" -v b="$end" 'BEGIN {print b - a}'
}
# `paired N A... -- B...`: runs A and B in turn N times, so that a busy machine slows both
# alike; prints A's and B's median seconds and the median of the ratios A/B of the pairs.
paired() {
  local n="$1" a=() b=() ta=() tb=() rs=() x y
  shift
  while [ "$1" != "--" ]; do a+=("$1"); shift; done
  shift
  b=("$@")
  for ((i = 0; i < n; i++)); do
    x=$(seconds "${a[@]}")
    y=$(seconds "${b[@]}")
    ta+=("$x") tb+=("$y") rs+=("$(ratio "$x" "$y")")
  done
  echo "$(printf '%s\n' "${ta[@]}" | middle) $(printf '%s\n' "${tb[@]}" | middle)" \
    "$(printf '%s\n' "${rs[@]}" | middle)"
}
# The PNG entries' bytes of a 7-image icon: the file less its header and directory.
entries() {
  echo $(($(stat -c %s "$1") - 6 - 16 * 7))
}
