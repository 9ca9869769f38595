# giflib, the peer our codec is tested and measured against (never linked into the program).
# Debian's libgif-dev ships neither a CMake package nor a pkg-config file. Its header is a system
# header wherever it is installed, so that our warnings stop at our code.
if(NOT TARGET giflib_peer)
  find_library(GIFLIB_LIBRARY gif REQUIRED)
  find_path(GIFLIB_INCLUDE_DIR gif_lib.h REQUIRED)
  add_library(giflib_peer INTERFACE)
  target_link_libraries(giflib_peer INTERFACE ${GIFLIB_LIBRARY})
  target_include_directories(giflib_peer SYSTEM INTERFACE ${GIFLIB_INCLUDE_DIR})
endif()
