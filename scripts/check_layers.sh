#!/usr/bin/env bash
# Fails when an #include in src/ runs upward through the layers of the plug-in
# (from the bottom: host, model, textexpr, forms, engine, tools, frame). A
# lower layer reaches a higher one only through a callback or interface it
# declares itself. An include that climbs out of its folder ("../") is refused
# too: it would walk around this check. Usage: scripts/check_layers.sh [SRC_DIR]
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
if [ $failed -ne 0 ]; then
  echo "Each layer includes only itself and the layers below it: ${layers[*]}," >&2
  echo "by the path from src/ (\"engine/misc_kernel.h\"), never by climbing out of its folder." >&2
  exit 1
fi
echo "layers: no upward include"
