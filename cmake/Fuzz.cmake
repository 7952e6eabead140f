# Fuzz targets: libFuzzer's engine (from Debian's clang runtime) driven by
# GCC's edge coverage through tools/fuzz/coverage_shim.cpp.
#
#   win16_fuzz_target(NAME movie_fuzz SOURCES fuzz.cpp INSTRUMENT a.cpp b.cpp
#                     LIBS ... RUNS 20000 [SANITIZE] [SEEDS a.bin b.bin])
#
# INSTRUMENT lists the sources under test; they are compiled again with
# coverage into the fuzz target. `make test` runs each target for a bounded
# number of runs from a fixed seed. SANITIZE builds the target with the
# address and undefined-behaviour sanitizers; SEEDS are input files the
# runs start from (read only, nothing is written next to them).

file(GLOB _fuzz_runtime
  /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a)
list(SORT _fuzz_runtime)
list(REVERSE _fuzz_runtime)
list(GET _fuzz_runtime 0 WIN16_FUZZ_RUNTIME)

function(win16_fuzz_target)
  cmake_parse_arguments(A "SANITIZE" "NAME;RUNS" "SOURCES;INSTRUMENT;LIBS;SEEDS" ${ARGN})
  if(NOT WIN16_FUZZ_RUNTIME)
    message(WARNING "libFuzzer runtime not found; ${A_NAME} is not built")
    return()
  endif()
  if(NOT A_RUNS)
    set(A_RUNS 20000)
  endif()
  if(NOT TARGET win16_fuzz_shim)
    add_library(win16_fuzz_shim STATIC ${CMAKE_SOURCE_DIR}/tools/fuzz/coverage_shim.cpp)
  endif()
  add_executable(${A_NAME} ${A_SOURCES} ${A_INSTRUMENT})
  target_compile_options(${A_NAME} PRIVATE -fsanitize-coverage=trace-pc)
  target_link_libraries(${A_NAME} PRIVATE win16 ${A_LIBS} win16_fuzz_shim ${WIN16_FUZZ_RUNTIME})
  # libFuzzer's own trace-pc handler gives way to the shim's.
  target_link_options(${A_NAME} PRIVATE -Wl,--allow-multiple-definition)
  if(A_SANITIZE)
    target_compile_options(${A_NAME} PRIVATE -fsanitize=address,undefined -fno-sanitize-recover=undefined)
    target_link_options(${A_NAME} PRIVATE -fsanitize=address,undefined)
  endif()
  set(_seed_args)
  if(A_SEEDS)
    list(JOIN A_SEEDS "," _seeds)
    set(_seed_args -seed_inputs=${_seeds})
  endif()
  add_test(NAME ${A_NAME} COMMAND ${A_NAME} -runs=${A_RUNS} -seed=1 -max_len=8192 ${_seed_args})
  set_tests_properties(${A_NAME} PROPERTIES TIMEOUT 300)
endfunction()
