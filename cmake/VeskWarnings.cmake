# One set of warnings for every target of ours.
add_library(vesk_warnings INTERFACE)
target_compile_options(vesk_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Wcast-qual -Woverloaded-virtual
  -Wimplicit-fallthrough -Wno-missing-field-initializers)
if(VESK_WARNINGS_AS_ERRORS)
  target_compile_options(vesk_warnings INTERFACE -Werror)
endif()
target_compile_definitions(vesk_warnings INTERFACE
  QT_NO_URL_CAST_FROM_STRING QT_NO_NARROWING_CONVERSIONS_IN_CONNECT GST_USE_UNSTABLE_API)

# The application's own code says which encoding every text comes from; tests may be terser.
add_library(vesk_strict_strings INTERFACE)
target_compile_definitions(vesk_strict_strings INTERFACE QT_NO_CAST_FROM_ASCII)
