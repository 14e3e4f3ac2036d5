# libFuzzer targets, built with -DKELDRUN_FUZZ=ON and clang: a whole door run over fuzzed
# files and a fuzzed command line, and the builder's records-file parser and database writer.
# Everything is built with AddressSanitizer and UndefinedBehaviorSanitizer; the libraries carry
# the fuzzer's coverage instrumentation. fuzz/ci.sh and fuzz/run drive the targets.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "KELDRUN_FUZZ needs clang: configure with CC=clang CXX=clang++")
endif()

set(KELDRUN_FUZZ_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=all
                            -fno-omit-frame-pointer)
get_property(keldrun_fuzz_existing DIRECTORY PROPERTY BUILDSYSTEM_TARGETS)
if(NOT KELDRUN_SANITIZE)
  foreach(target IN LISTS keldrun_fuzz_existing)
    get_target_property(kind ${target} TYPE)
    if(kind STREQUAL "STATIC_LIBRARY" OR kind STREQUAL "EXECUTABLE")
      target_compile_options(${target} PRIVATE ${KELDRUN_FUZZ_SANITIZERS})
      target_link_options(${target} PRIVATE -fsanitize=address,undefined)
    endif()
  endforeach()
endif()
foreach(library keldrun_core keldrun_tools)
  target_compile_options(${library} PRIVATE -fsanitize=fuzzer-no-link)
endforeach()

function(keldrun_fuzz_target name)
  add_executable(${name} ${ARGN})
  target_include_directories(${name} PRIVATE fuzz)
  target_link_libraries(${name} PRIVATE keldrun_tools)
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer ${KELDRUN_FUZZ_SANITIZERS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
endfunction()

keldrun_fuzz_target(door_run_fuzzer fuzz/door_run_fuzzer.cc fuzz/door_sandbox.cc
                    fuzz/fuzz_sections.cc)
keldrun_fuzz_target(records_fuzzer fuzz/records_fuzzer.cc)
keldrun_fuzz_target(builder_fuzzer fuzz/records_fuzzer.cc)
target_compile_definitions(builder_fuzzer PRIVATE KELDRUN_FUZZ_WRITE_DATABASES)
