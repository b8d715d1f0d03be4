# SPINEWISE_FUZZ=ON (clang only): every target is instrumented for libFuzzer and
# built with the address and undefined-behaviour sanitizers; fuzz/ then builds
# fuzzers instead of corpus replays. Used by `make fuzz` in a tree of its own.
option(SPINEWISE_FUZZ "Build the fuzz/ harnesses as libFuzzer fuzzers (clang)" OFF)
if(SPINEWISE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "SPINEWISE_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++-14")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()
