# The test build runs everything under ASan and UBSan; UB aborts rather than only warning.
set(LUMIKETT_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
add_compile_options(${LUMIKETT_SANITIZER_FLAGS})
add_link_options(${LUMIKETT_SANITIZER_FLAGS})
