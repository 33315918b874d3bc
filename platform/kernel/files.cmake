# Paths, files, profile files, processes and threads.
target_sources(winplat PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/path.cpp)
