# Sourced by the comparison scripts: `median CMD...` prints the median wall time in
# seconds of $runs runs of the command (output discarded). A script may define
# before_each_run to reset its output between runs.
median() {
  local times=()
  for ((i = 0; i < runs; i++)); do
    if declare -F before_each_run >/dev/null; then before_each_run; fi
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    times+=("$(awk -v a="$start" -v b="$end" 'BEGIN {print b - a}')")
  done
  printf '%s\n' "${times[@]}" | sort -g | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'
}
