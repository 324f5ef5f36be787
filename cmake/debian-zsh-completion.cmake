# Run by CPack between installing into its staging folder and making the
# Debian package: Debian's zsh reads the completions of packages from
# share/zsh/vendor-completions, wherever `cmake --install` puts them.
set(lumvex_zsh_staged "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(lumvex_zsh_from "${lumvex_zsh_staged}/${CPACK_LUMVEX_ZSH_COMPLETION_DIR}")
set(lumvex_zsh_to "${lumvex_zsh_staged}/share/zsh/vendor-completions")
if(NOT lumvex_zsh_from STREQUAL lumvex_zsh_to)
  file(MAKE_DIRECTORY "${lumvex_zsh_to}")
  file(RENAME "${lumvex_zsh_from}/_lumvex" "${lumvex_zsh_to}/_lumvex")
  file(GLOB lumvex_zsh_left "${lumvex_zsh_from}/*")
  if(NOT lumvex_zsh_left)
    file(REMOVE_RECURSE "${lumvex_zsh_from}")
  endif()
endif()
