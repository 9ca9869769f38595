# scikit-image's sample photographs (Debian's python3-skimage): the quantiser's quality floors
# and its benchmark. Debian's own python3 has the package; one earlier on PATH (pyenv and the
# like) may not, so the system's is asked first. Sets LUMIKETT_SAMPLE_PHOTOS_DIR, empty when
# neither knows the package; the tests then fail with a message, they do not skip.
find_program(LUMIKETT_SYSTEM_PYTHON python3 NO_SYSTEM_ENVIRONMENT_PATH NO_CMAKE_ENVIRONMENT_PATH)
find_program(LUMIKETT_PATH_PYTHON python3)
set(LUMIKETT_SAMPLE_PHOTOS_DIR "")
foreach(python IN ITEMS ${LUMIKETT_SYSTEM_PYTHON} ${LUMIKETT_PATH_PYTHON})
  if(NOT LUMIKETT_SAMPLE_PHOTOS_DIR)
    execute_process(
      COMMAND ${python} -c "import os, skimage; print(os.path.join(os.path.dirname(skimage.__file__), 'data'))"
      OUTPUT_VARIABLE photos OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
    if(NOT failed AND EXISTS "${photos}/astronaut.png")
      set(LUMIKETT_SAMPLE_PHOTOS_DIR "${photos}")
    endif()
  endif()
endforeach()
