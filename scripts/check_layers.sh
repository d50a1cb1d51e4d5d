#!/usr/bin/env bash
# Fails when an #include in src/ runs upward through the layers of the plug-in
# (from the bottom: host, model, textexpr, forms, engine, tools, frame). A
# lower layer reaches a higher one only through a callback or interface it
# declares itself. Inside the tools layer, one tool group (a folder of
# src/tools/, named after its menu) never includes another: what several
# groups share lives in src/tools/common/, which every group may include and
# which includes no group; the files at the top of src/tools/ (the seat
# table, the tools' state) are every group's too. An include that climbs out
# of its folder ("../") is refused as well: it would walk around this check.
# Usage: scripts/check_layers.sh [SRC_DIR]
set -u
src=${1:-"$(dirname "$0")/../src"}
layers=(host model textexpr forms engine tools frame)

failed=0
for ((i = 0; i < ${#layers[@]}; ++i)); do
  layer=${layers[i]}
  [ -d "$src/$layer" ] || continue
  above=("${layers[@]:i+1}")
  [ ${#above[@]} -gt 0 ] || continue
  pattern=$(IFS='|'; echo "${above[*]}")
  while IFS= read -r hit; do
    echo "upward include: $hit"
    failed=1
  done < <(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"(${pattern})/" "$src/$layer" --include='*.h' --include='*.cpp')
done
while IFS= read -r hit; do
  echo "relative include: $hit"
  failed=1
done < <(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<][^\">]*\.\./" "$src" --include='*.h' --include='*.cpp')

crossed=0
if [ -d "$src/tools" ]; then
  for dir in "$src"/tools/*/; do
    group=$(basename "$dir")
    allowed="$group|common"
    [ "$group" = common ] && allowed=common
    while IFS= read -r hit; do
      echo "include from one tool group into another: $hit"
      crossed=1
    done < <(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<]tools/[^/\">]+/" "$dir" --include='*.h' --include='*.cpp' |
             grep -vE "#[[:space:]]*include[[:space:]]*[\"<]tools/($allowed)/")
  done
fi

if [ $failed -ne 0 ]; then
  echo "Each layer includes only itself and the layers below it: ${layers[*]}," >&2
  echo "by the path from src/ (\"engine/misc_kernel.h\"), never by climbing out of its folder." >&2
fi
if [ $crossed -ne 0 ]; then
  echo "A tool group (a folder of src/tools/) includes only its own files, src/tools/common/" >&2
  echo "and the files at the top of src/tools/; what two groups share moves to src/tools/common/," >&2
  echo "which includes no group." >&2
fi
[ $failed -eq 0 ] && [ $crossed -eq 0 ] || exit 1
echo "layers: no upward include, no include from one tool group into another"
