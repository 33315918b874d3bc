# Paths, files, profile files, processes and threads.
target_sources(winplat PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/path.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/handles.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/file.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/profile.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/process.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/account.cpp)

if(BUILD_TESTING)
  add_unit_test(kernel_files_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/files_test.cpp
                                         ${CMAKE_CURRENT_SOURCE_DIR}/tests/profile_test.cpp
                                         ${CMAKE_CURRENT_SOURCE_DIR}/tests/process_test.cpp
                                         ${CMAKE_CURRENT_SOURCE_DIR}/tests/account_test.cpp
                DEPENDS kernel_argv_echo loadtest_b)
  add_executable(kernel_argv_echo ${CMAKE_CURRENT_SOURCE_DIR}/tests/argv_echo.cpp)
  target_link_libraries(kernel_argv_echo PRIVATE winplat)
endif()
