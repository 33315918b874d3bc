# Paths, files, profile files, processes and threads.
target_sources(winplat PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/path.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/handles.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/file.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/profile.cpp)

if(BUILD_TESTING)
  add_unit_test(kernel_files_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/files_test.cpp
                                         ${CMAKE_CURRENT_SOURCE_DIR}/tests/profile_test.cpp)
endif()
