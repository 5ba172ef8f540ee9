# The options of the normal build in build/, named in full: CMake keeps a
# folder's cached options, so a script that left one out would build with
# whatever an earlier command chose (tests off, say). Sourced by the scripts
# that share build/, so that none of them switches off what another needs.
normal_build_options=(
  -DCMAKE_BUILD_TYPE=RelWithDebInfo
  -DTARNWICK_BUILD_TESTS=ON
  -DTARNWICK_BUILD_BENCH=ON
  -DTARNWICK_SANITIZE=OFF
  -DTARNWICK_FUZZ=OFF
)
