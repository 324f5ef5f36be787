# Settings compiled into the program. Nothing at run time changes them.
set(LUMVEX_API_BASE_URL "https://api.modrinth.com/v2" CACHE STRING "Base URL of the Modrinth API v2")
set(LUMVEX_WEB_HOST "modrinth.com" CACHE STRING "Host name of the Modrinth web site")
set(LUMVEX_CONTACT_EMAIL "contact@lumvex.dev" CACHE STRING "Contact address sent in the User-Agent header")
set(LUMVEX_CA_FILES "" CACHE STRING
    "Where the certificate bundle may be, separated by ':', the first that exists used; empty for libcurl's default")

set(LUMVEX_BUILD_VERSION "${PROJECT_VERSION}")

execute_process(
  COMMAND git rev-parse --short=7 HEAD
  WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}"
  OUTPUT_VARIABLE LUMVEX_BUILD_COMMIT
  OUTPUT_STRIP_TRAILING_WHITESPACE
  ERROR_QUIET
  RESULT_VARIABLE lumvex_git_result)
if(NOT lumvex_git_result EQUAL 0 OR NOT LUMVEX_BUILD_COMMIT MATCHES "^[0-9a-f]+$")
  set(LUMVEX_BUILD_COMMIT "0000000")
endif()

# string(TIMESTAMP) honours SOURCE_DATE_EPOCH by itself.
string(TIMESTAMP LUMVEX_BUILD_TIME "%Y-%m-%dT%H:%M:%SZ" UTC)

set(LUMVEX_COMPILER "${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION}")
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(LUMVEX_COMPILER "GCC ${CMAKE_CXX_COMPILER_VERSION}")
endif()
# A build for another system names it: the compiler and the target.
if(MINGW)
  string(TOLOWER "${CMAKE_SYSTEM_PROCESSOR}" lumvex_target_processor)
  string(APPEND LUMVEX_COMPILER " (mingw-w64, ${lumvex_target_processor})")
endif()
