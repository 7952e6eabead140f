# Fuzz targets: libFuzzer's engine (from Debian's clang runtime) driven by
# GCC's edge coverage through tools/fuzz/coverage_shim.cpp, with the
# sources under test built with AddressSanitizer and
# UndefinedBehaviorSanitizer, so an out-of-bounds read or undefined
# behaviour is a finding even when it does not crash.
#
#   win16_fuzz_target(NAME movie_fuzz SOURCES fuzz.cpp INSTRUMENT a.cpp b.cpp
#                     LIBS ... RUNS 20000 [SEEDS generator args... | SEEDS a.bin b.bin]
#                     [MAX_LEN 16384])
#
# INSTRUMENT lists the sources under test; they are compiled again with
# coverage and the sanitizers into the fuzz target. SEEDS names a program
# of the project that writes real inputs (recorded streams, movies, BMP
# files) into the folder given as its first argument, with the arguments
# that follow its name, or lists seed files kept in the repository; the
# build runs the program, and the fuzz run
# starts from those seeds. `make test` runs each target for a bounded
# number of runs from a fixed seed; an input that takes longer than
# WIN16_FUZZ_TIMEOUT seconds is a finding like a crash.

file(GLOB _fuzz_runtime
  /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a)
list(SORT _fuzz_runtime)
list(REVERSE _fuzz_runtime)
list(GET _fuzz_runtime 0 WIN16_FUZZ_RUNTIME)

set(WIN16_FUZZ_TIMEOUT 1 CACHE STRING "Seconds one fuzz input may take before it counts as a finding")
set(WIN16_FUZZ_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)

# A program that writes seed inputs: win16_fuzz_seeds(NAME x SOURCES ... LIBS ...).
function(win16_fuzz_seeds)
  cmake_parse_arguments(A "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${A_NAME} ${A_SOURCES})
  target_link_libraries(${A_NAME} PRIVATE win16 ${A_LIBS})
  target_compile_definitions(${A_NAME} PRIVATE WIN16_MODULE_DIR="${WIN16_MODULE_DIR}")
endfunction()

function(win16_fuzz_target)
  # SANITIZE is accepted for older calls; every fuzz target has the sanitizers.
  cmake_parse_arguments(A "SANITIZE" "NAME;RUNS;MAX_LEN" "SOURCES;INSTRUMENT;LIBS;SEEDS" ${ARGN})
  if(NOT WIN16_FUZZ_RUNTIME)
    message(WARNING "libFuzzer runtime not found; ${A_NAME} is not built")
    return()
  endif()
  if(NOT A_RUNS)
    set(A_RUNS 20000)
  endif()
  if(NOT A_MAX_LEN)
    set(A_MAX_LEN 8192)
  endif()
  if(NOT TARGET win16_fuzz_shim)
    add_library(win16_fuzz_shim STATIC ${CMAKE_SOURCE_DIR}/tools/fuzz/coverage_shim.cpp)
  endif()
  add_executable(${A_NAME} ${A_SOURCES} ${A_INSTRUMENT})
  target_compile_options(${A_NAME} PRIVATE -fsanitize-coverage=trace-pc ${WIN16_FUZZ_SANITIZERS})
  target_link_options(${A_NAME} PRIVATE ${WIN16_FUZZ_SANITIZERS})
  target_link_libraries(${A_NAME} PRIVATE win16 ${A_LIBS} win16_fuzz_shim ${WIN16_FUZZ_RUNTIME})
  # libFuzzer's own trace-pc handler gives way to the shim's.
  target_link_options(${A_NAME} PRIVATE -Wl,--allow-multiple-definition)

  set(work ${CMAKE_CURRENT_BINARY_DIR}/${A_NAME}.corpus)
  set(corpus)
  set(seedFiles)
  if(A_SEEDS)
    list(GET A_SEEDS 0 generator)
    if(TARGET ${generator})
      set(generatorArgs ${A_SEEDS})
      list(REMOVE_AT generatorArgs 0)
      set(seeds ${CMAKE_CURRENT_BINARY_DIR}/${A_NAME}.seeds)
      add_custom_command(OUTPUT ${seeds}/.made
        COMMAND ${CMAKE_COMMAND} -E rm -rf ${seeds}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${seeds}
        COMMAND ${generator} ${seeds} ${generatorArgs}
        COMMAND ${CMAKE_COMMAND} -E touch ${seeds}/.made
        DEPENDS ${generator}
        COMMENT "Seed inputs of ${A_NAME}")
      add_custom_target(${A_NAME}_seeds ALL DEPENDS ${seeds}/.made)
      add_dependencies(${A_NAME} ${A_NAME}_seeds)
      set(corpus ${seeds})
    else()
      list(JOIN A_SEEDS "," joined)
      set(seedFiles -seed_inputs=${joined})
    endif()
  endif()
  # New inputs go to a fresh folder of their own, so every run starts
  # from the same seeds and the source tree is never written.
  add_test(NAME ${A_NAME}
    COMMAND sh -c "rm -rf \"$1\" && mkdir -p \"$1\" && shift && exec \"$@\""
            fuzz-run ${work} $<TARGET_FILE:${A_NAME}> -runs=${A_RUNS} -seed=1 -max_len=${A_MAX_LEN}
            -timeout=${WIN16_FUZZ_TIMEOUT} -rss_limit_mb=4096 ${seedFiles} ${work} ${corpus})
  # Alone, so that the time limit measures the input and not a busy machine.
  set_tests_properties(${A_NAME} PROPERTIES TIMEOUT 600 RUN_SERIAL TRUE
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:detect_odr_violation=0:allocator_may_return_null=1;UBSAN_OPTIONS=print_stacktrace=1")
endfunction()
