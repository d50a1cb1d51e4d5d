#!/usr/bin/env bash
# Counts the mutable variables at namespace scope in src/: the variable
# definitions ctags finds (function-local variables are not among them) less
# those that cannot change (constexpr, or const at the top level: `const int`,
# `T* const`). A pointer to const (`const char* p`) is mutable and counts.
# Usage: scripts/count_globals.sh [-v] [SRC_DIR]
set -eu
list=0
if [ "${1:-}" = "-v" ]; then list=1; shift; fi
src=${1:-"$(dirname "$0")/../src"}
found=$(ctags -R --languages=C++ --c++-kinds=v -x "$src" |
  awk '{ name = $1; file = $4; $1 = $2 = $3 = $4 = ""; print name "\t" file "\t" $0 }' |
  while IFS=$'\t' read -r name file text; do
    decl=${text%%"$name"*}   # the declaration up to the name
    if [[ $decl =~ (^|[^[:alnum:]_])constexpr([^[:alnum:]_]|$) ]]; then continue; fi
    if [[ $decl =~ \*[[:space:]]*const[[:space:]]*$ ]]; then continue; fi
    outer=$(echo "$decl" | sed -E ':a; s/<[^<>]*>//; ta')  # template arguments left out
    if [[ ! $outer =~ \* && $outer =~ (^|[^[:alnum:]_])const([^[:alnum:]_]|$) ]]; then continue; fi
    printf '%s\t%s\t%s\n' "$name" "$file" "$(echo "$text" | sed 's/^ *//')"
  done)
if [ $list -eq 1 ] && [ -n "$found" ]; then echo "$found"; fi
echo "$found" | grep -c . || true
