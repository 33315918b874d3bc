# add_win_module(<target> [DRIVER] FILE <file name> [RC <script.rc>...] [RC_DEPENDS <file or target>...]
#                SOURCES <src>... [LIBS <lib>...])
#
# Builds an ELF shared object named exactly <file name> (for example "pagewriter.DLL"),
# linked against the platform layer, with its resource scripts compiled by windres into
# the 32-bit .res format and embedded in the section ".winres".  Only the module's export
# table (WIN_EXPORTS in win/module.h) and entry point are visible.  A DRIVER module is one of
# the driver's files and lands in the driver directory (MODULE_DIR); any other module is a test
# module and lands beside the test programs unless its LIBRARY_OUTPUT_DIRECTORY says otherwise.
find_program(WINDRES NAMES i686-w64-mingw32-windres windres REQUIRED)

function(win_embed_resources target)
  set(res_files)
  foreach(rc ${ARGN})
    get_filename_component(rc_abs ${rc} ABSOLUTE)
    get_filename_component(rc_name ${rc} NAME_WE)
    get_filename_component(rc_dir ${rc_abs} DIRECTORY)
    set(res ${CMAKE_CURRENT_BINARY_DIR}/${target}_${rc_name}.res)
    add_custom_command(OUTPUT ${res}
      COMMAND ${WINDRES} --preprocessor=cpp --preprocessor-arg=-P
              -I ${rc_dir} -I ${PROJECT_SOURCE_DIR}/platform/include
              -O res -i ${rc_abs} -o ${res}
      DEPENDS ${rc_abs} ${WIN_RC_DEPENDS}
      IMPLICIT_DEPENDS C ${rc_abs}
      COMMENT "windres ${rc_name}.rc"
      VERBATIM)
    list(APPEND res_files ${res})
  endforeach()
  if(res_files)
    # Each .res file starts with an empty record; the reader skips those, so the files are
    # simply placed one after the other.
    set(asm ${CMAKE_CURRENT_BINARY_DIR}/${target}_res.S)
    set(body "    .section .winres,\"a\",@progbits\n")
    foreach(res ${res_files})
      string(APPEND body "    .balign 4\n    .incbin \"${res}\"\n")
    endforeach()
    string(APPEND body "    .section .note.GNU-stack,\"\",@progbits\n")
    file(WRITE ${asm} "${body}")
    # The toolchain's -m32 is set for C and C++ only; the assembler needs it too.
    set_source_files_properties(${asm} PROPERTIES OBJECT_DEPENDS "${res_files}" COMPILE_OPTIONS "-m32")
    target_sources(${target} PRIVATE ${asm})
  endif()
endfunction()

function(add_win_module target)
  cmake_parse_arguments(M "DRIVER" "FILE" "RC;RC_DEPENDS;SOURCES;LIBS" ${ARGN})
  add_library(${target} SHARED ${M_SOURCES})
  get_filename_component(base ${M_FILE} NAME_WE)
  get_filename_component(ext ${M_FILE} EXT)
  set_target_properties(${target} PROPERTIES
    PREFIX "" OUTPUT_NAME ${base} SUFFIX ${ext}
    CXX_VISIBILITY_PRESET hidden C_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(${target} PRIVATE winplat ${M_LIBS})
  target_link_options(${target} PRIVATE -Wl,--no-undefined)
  if(M_DRIVER)
    set_target_properties(${target} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${MODULE_DIR})
  endif()
  if(M_RC)
    set(WIN_RC_DEPENDS ${M_RC_DEPENDS})
    win_embed_resources(${target} ${M_RC})
  endif()
endfunction()

# add_build_tool(<name> <src>...): a host program the build runs to make resources, built into
# TOOL_DIR.
function(add_build_tool name)
  add_executable(${name} ${ARGN})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TOOL_DIR})
endfunction()
