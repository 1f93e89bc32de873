# Fails, naming the files, when any source of src/, tests/, bench/ or fuzz/ matches PATTERN (a
# CMake regular expression); FOUND says what the match is.
file(GLOB_RECURSE sources
  ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp
  ${SOURCE_DIR}/tests/*.h ${SOURCE_DIR}/tests/*.cpp
  ${SOURCE_DIR}/bench/*.h ${SOURCE_DIR}/bench/*.cpp
  ${SOURCE_DIR}/fuzz/*.h ${SOURCE_DIR}/fuzz/*.cpp)
set(found "")
foreach(source IN LISTS sources)
  file(READ "${source}" text)
  string(REGEX MATCH "${PATTERN}" hit "${text}")
  if(hit)
    file(RELATIVE_PATH shown "${SOURCE_DIR}" "${source}")
    list(APPEND found "${shown}")
  endif()
endforeach()
if(found)
  list(JOIN found "\n  " listed)
  message(FATAL_ERROR "${FOUND} in:\n  ${listed}")
endif()
