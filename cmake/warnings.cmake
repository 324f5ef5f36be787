# Warnings for our own code. The test build adds -Werror and the sanitizers.
option(LUMVEX_WERROR "Treat warnings as errors" OFF)
option(LUMVEX_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

add_library(lumvex_options INTERFACE)
# Designated initializers leave fields out on purpose.
target_compile_options(lumvex_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wno-missing-field-initializers)
if(LUMVEX_WERROR)
  target_compile_options(lumvex_options INTERFACE -Werror)
endif()
if(LUMVEX_SANITIZE)
  target_compile_options(lumvex_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                  -fno-sanitize-recover=undefined)
  target_link_options(lumvex_options INTERFACE -fsanitize=address,undefined)
  target_compile_definitions(lumvex_options INTERFACE _GLIBCXX_ASSERTIONS)
endif()
