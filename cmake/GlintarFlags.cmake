# One interface target carries the flags every target of ours builds with.
add_library(glintar_flags INTERFACE)
# Texts are never converted from or to bytes implicitly (each conversion names its encoding), URLs
# are never parsed from a string by accident, and a name that hides another one is a warning.
target_compile_options(glintar_flags INTERFACE -Wall -Wextra -Wno-unused-parameter -Wshadow)
target_compile_definitions(glintar_flags INTERFACE QT_NO_NARROWING_CONVERSIONS_IN_CONNECT QT_NO_CAST_FROM_BYTEARRAY
                                                   QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_URL_CAST_FROM_STRING)
target_include_directories(glintar_flags INTERFACE ${CMAKE_BINARY_DIR}/generated)
if(GLINTAR_WERROR)
  target_compile_options(glintar_flags INTERFACE -Werror)
endif()
if(GLINTAR_SANITIZE)
  target_compile_options(glintar_flags INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(glintar_flags INTERFACE -fsanitize=address,undefined)
endif()
