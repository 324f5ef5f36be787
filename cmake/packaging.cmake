# What an installed lumvex brings besides the program: the manual page and
# the shell completions, which the program writes from its own command tree
# when it is built, so they say what its help says; the README and the
# licences of what is compiled into it. `cmake --install` puts them in the
# system's folders, and CPack makes the Debian package from the same rules.
include(GNUInstallDirs)

set(LUMVEX_ZSH_COMPLETION_DIR "${CMAKE_INSTALL_DATADIR}/zsh/site-functions" CACHE STRING
    "Where zsh completions are installed (Debian's zsh reads share/zsh/vendor-completions)")
# The licence texts of the libraries compiled into the program, as
# name=file. A build against Debian's shared libraries holds the code of
# one, CLI11, which is headers alone; the others come with their packages.
set(LUMVEX_LICENCES "cli11=/usr/share/doc/libcli11-dev/copyright" CACHE STRING
    "Licence texts installed with the program, as name=file")

install(TARGETS lumvex RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
foreach(licence IN LISTS LUMVEX_LICENCES)
  string(REPLACE "=" ";" licence "${licence}")
  list(GET licence 0 licence_name)
  list(GET licence 1 licence_file)
  install(FILES "${licence_file}" DESTINATION ${CMAKE_INSTALL_DOCDIR}/licences RENAME ${licence_name}.txt)
endforeach()

# A cross build cannot run what it builds: it has neither page nor completions.
if(CMAKE_CROSSCOMPILING)
  return()
endif()

set(lumvex_texts "${PROJECT_BINARY_DIR}/share")
# output file: the program's arguments.
set(lumvex_text_args_lumvex.1 __man-page)
set(lumvex_text_args_lumvex.bash completion bash)
set(lumvex_text_args__lumvex completion zsh)
set(lumvex_text_args_lumvex.fish completion fish)
set(lumvex_text_args_lumvex.ps1 completion powershell)
set(lumvex_text_files "")
foreach(text lumvex.1 lumvex.bash _lumvex lumvex.fish lumvex.ps1)
  add_custom_command(OUTPUT "${lumvex_texts}/${text}"
                     COMMAND "${CMAKE_COMMAND}" -E make_directory "${lumvex_texts}"
                     COMMAND "${CMAKE_COMMAND}" "-DPROGRAM=$<TARGET_FILE:lumvex>" "-DARGS=${lumvex_text_args_${text}}"
                             "-DOUTPUT=${lumvex_texts}/${text}" -P "${PROJECT_SOURCE_DIR}/cmake/write-output.cmake"
                     DEPENDS lumvex "${PROJECT_SOURCE_DIR}/cmake/write-output.cmake" VERBATIM)
  list(APPEND lumvex_text_files "${lumvex_texts}/${text}")
endforeach()
add_custom_target(lumvex_texts ALL DEPENDS ${lumvex_text_files})

install(FILES "${lumvex_texts}/lumvex.1" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES "${lumvex_texts}/lumvex.bash" DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME lumvex)
install(FILES "${lumvex_texts}/_lumvex" DESTINATION ${LUMVEX_ZSH_COMPLETION_DIR})
install(FILES "${lumvex_texts}/lumvex.fish" DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)
# PowerShell has no folder it loads completions from by itself: a profile
# dot-sources the script from where the shells' other completions are.
install(FILES "${lumvex_texts}/lumvex.ps1" DESTINATION ${CMAKE_INSTALL_DATADIR}/powershell)

# The Debian package: `cpack -G DEB` in a Release build makes
# lumvex_<version>_amd64.deb, which installs into /usr whatever prefix the
# build has for `cmake --install`.
set(CPACK_PACKAGE_NAME lumvex)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "lumvex <${LUMVEX_CONTACT_EMAIL}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Minecraft project manager for Modrinth projects")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "lumvex manages a Minecraft project directory, a client instance or a server, as a declared set of Modrinth "
       "projects: mods, plugins, shader packs, data packs and resource packs, resolved, verified by SHA-512 and "
       "installed as one transaction.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_LUMVEX_ZSH_COMPLETION_DIR "${LUMVEX_ZSH_COMPLETION_DIR}")
set(CPACK_PRE_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/debian-zsh-completion.cmake")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS ca-certificates)
include(CPack)
