# Fuzzing with clang's libFuzzer. With WITH_FUZZERS (a clang build tree) every target is
# instrumented for coverage and built with AddressSanitizer and UBSan; add_fuzz_target() makes a
# libFuzzer program, and the target "fuzzers" builds them all. scripts/fuzz.sh runs them.
option(WITH_FUZZERS "Build the libFuzzer targets (clang)" OFF)

if(WITH_FUZZERS)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "WITH_FUZZERS needs clang (-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  # The shared sanitizer runtime, so that the layer and the modules share one with the program.
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -m32 -print-file-name=libclang_rt.asan-i386.so
                  OUTPUT_VARIABLE FUZZ_ASAN_RUNTIME OUTPUT_STRIP_TRAILING_WHITESPACE)
  get_filename_component(FUZZ_RUNTIME_DIR ${FUZZ_ASAN_RUNTIME} DIRECTORY)
  add_link_options(-fsanitize=address,undefined -shared-libsan -Wl,-rpath,${FUZZ_RUNTIME_DIR})
  add_custom_target(fuzzers)
endif()

# add_fuzz_target(<name> SOURCES <src>... [LIBS <lib>...] [DEPENDS <target>...])
function(add_fuzz_target name)
  if(NOT WITH_FUZZERS)
    return()
  endif()
  cmake_parse_arguments(F "" "" "SOURCES;LIBS;DEPENDS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_compile_definitions(${name} PRIVATE FUZZ_MODULE_DIR="${MODULE_DIR}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  if(F_DEPENDS)
    add_dependencies(${name} ${F_DEPENDS})
  endif()
  add_dependencies(fuzzers ${name})
endfunction()
