# find_package(kt246): the imported target kt246::kt246, the library with its
# header kt246.h.
include(${CMAKE_CURRENT_LIST_DIR}/kt246-targets.cmake)
