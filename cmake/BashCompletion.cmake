# LUMIKETT_COMPLETION_DIR: where bash-completion looks for a command's completion, taken
# below the install prefix as it is below bash-completion's own (share/bash-completion/...).
find_package(PkgConfig REQUIRED)
pkg_get_variable(bash_completion_prefix bash-completion prefix)
pkg_get_variable(bash_completion_dir bash-completion completionsdir)
if(NOT bash_completion_dir)
  message(FATAL_ERROR "bash-completion's pkg-config file is missing (Debian: bash-completion)")
endif()
file(RELATIVE_PATH LUMIKETT_COMPLETION_DIR "${bash_completion_prefix}" "${bash_completion_dir}")
