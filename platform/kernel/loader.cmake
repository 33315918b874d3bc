# Modules and resources.
target_sources(winplat PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/loader.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/resource.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/version.cpp)

if(BUILD_TESTING)
  add_win_module(loadtest_a FILE LoadTestA.DLL
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/loadtest_a.cpp
    RC ${CMAKE_CURRENT_SOURCE_DIR}/tests/loadtest_a.rc)
  add_win_module(loadtest_b FILE loadtestb.dll
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/loadtest_b.cpp)
  add_win_module(loadtest_c FILE LoadTestC.DLL
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/loadtest_c.cpp
    LIBS JPEG::JPEG)
  add_unit_test(kernel_loader_test
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/loader_test.cpp
    DEPENDS loadtest_a loadtest_b loadtest_c)
endif()

if(BUILD_TESTING)
  add_unit_test(kernel_handle_table_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/handle_table_test.cpp)
  target_include_directories(kernel_handle_table_test PRIVATE ${PROJECT_SOURCE_DIR}/platform/internal)
endif()
