# lumikett_rules: what the project's own code is compiled with, said once. The top
# CMakeLists.txt hands it to every target it makes below (link_libraries), so that a new target
# cannot go without; it holds nothing for the linker, so the preloaded fault shim and libFuzzer's
# programs link as they would without it.
add_library(lumikett_rules INTERFACE)
# Includes start at the top of the tree: a file names another by its folder ("codec/gif_reader.h").
target_include_directories(lumikett_rules INTERFACE ${PROJECT_SOURCE_DIR})
# The warnings reach only what we compile: Qt's, GoogleTest's and giflib's headers are system
# headers, and no third-party source is built here.
target_compile_options(lumikett_rules INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
