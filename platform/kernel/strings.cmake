# String, code-page, memory, synchronisation, time, version and locale services.
target_sources(winplat PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/string.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/codepage.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/memory.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/sync.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/time.cpp)

if(BUILD_TESTING)
  add_unit_test(kernel_strings_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/strings_test.cpp)
  add_unit_test(kernel_codepage_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/codepage_test.cpp)
  add_unit_test(kernel_memory_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/memory_test.cpp)
  add_unit_test(kernel_sync_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/sync_test.cpp)
  add_unit_test(kernel_time_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/time_test.cpp)
endif()
