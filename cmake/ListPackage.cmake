# Run by CPack once the package is made, before it copies each file to CPACK_PACKAGE_DIRECTORY:
# where the files will be, one a line, for the package's tests and make package-check.
set(listed "")
foreach(made IN LISTS CPACK_PACKAGE_FILES)
  get_filename_component(name "${made}" NAME)
  string(APPEND listed "${CPACK_PACKAGE_DIRECTORY}/${name}\n")
endforeach()
file(WRITE "${CPACK_LUMIKETT_PACKAGE_LIST}" "${listed}")
