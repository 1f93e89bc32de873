# One set of warnings for every target of ours.
add_library(vesk_warnings INTERFACE)
target_compile_options(vesk_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Wcast-qual -Woverloaded-virtual
  -Wimplicit-fallthrough -Wno-missing-field-initializers)
if(VESK_WARNINGS_AS_ERRORS)
  target_compile_options(vesk_warnings INTERFACE -Werror)
endif()
# A unity build compiles several sources as one, so GCC sees them as included files and flags every
# coroutine frame that holds a type of a source's anonymous namespace, which is no fault there.
if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(vesk_warnings INTERFACE -Wno-subobject-linkage)
endif()
target_compile_definitions(vesk_warnings INTERFACE
  QT_NO_URL_CAST_FROM_STRING QT_NO_NARROWING_CONVERSIONS_IN_CONNECT GST_USE_UNSTABLE_API)

# The application's own code says which encoding every text comes from; tests may be terser.
add_library(vesk_strict_strings INTERFACE)
target_compile_definitions(vesk_strict_strings INTERFACE QT_NO_CAST_FROM_ASCII)
