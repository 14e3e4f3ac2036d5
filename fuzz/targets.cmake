# SPDX-License-Identifier: MIT
# libFuzzer targets, built with -DKELDRUN_FUZZ=ON and clang: a whole door run over fuzzed
# files and a fuzzed command line, and the builder's records-file parser and database writer.
# Everything is built with AddressSanitizer and UndefinedBehaviorSanitizer; the libraries carry
# the fuzzer's coverage instrumentation. fuzz/ci.sh and fuzz/run drive the targets.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "KELDRUN_FUZZ needs clang: configure with CC=clang CXX=clang++")
endif()

# keldrun_target_options has given every target the sanitizers; the libraries also carry the
# fuzzer's coverage instrumentation.
foreach(library keldrun_core keldrun_tools)
  target_compile_options(${library} PRIVATE -fsanitize=fuzzer-no-link)
endforeach()

function(keldrun_fuzz_target name)
  add_executable(${name} ${ARGN})
  keldrun_target_options(${name})
  target_include_directories(${name} PRIVATE fuzz)
  target_link_libraries(${name} PRIVATE keldrun_tools)
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()

keldrun_fuzz_target(door_run_fuzzer fuzz/door_run_fuzzer.cc fuzz/door_sandbox.cc
                    fuzz/door_sandbox.h fuzz/fuzz_sections.cc fuzz/fuzz_sections.h)
keldrun_fuzz_target(records_fuzzer fuzz/records_fuzzer.cc)
keldrun_fuzz_target(builder_fuzzer fuzz/records_fuzzer.cc)
target_compile_definitions(builder_fuzzer PRIVATE KELDRUN_FUZZ_WRITE_DATABASES)
