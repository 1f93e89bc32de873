# Fails when a test, benchmark or fuzz target waits for a task through QCoro::waitFor: it never
# returns when the task throws or hangs, so the run ends at ctest's time-out without a word. Use
# vesk::test::await (tests/support/await.h): bounded, and it rethrows what the task threw.
file(GLOB_RECURSE sources
  ${SOURCE_DIR}/tests/*.h ${SOURCE_DIR}/tests/*.cpp
  ${SOURCE_DIR}/bench/*.h ${SOURCE_DIR}/bench/*.cpp
  ${SOURCE_DIR}/fuzz/*.h ${SOURCE_DIR}/fuzz/*.cpp)
set(found "")
foreach(source IN LISTS sources)
  file(READ "${source}" text)
  string(REGEX MATCHALL "QCoro::waitFor[ \t\r\n]*\\(" hits "${text}")
  if(hits)
    file(RELATIVE_PATH shown "${SOURCE_DIR}" "${source}")
    list(APPEND found "${shown}")
  endif()
endforeach()
if(found)
  list(JOIN found "\n  " listed)
  message(FATAL_ERROR "QCoro::waitFor (unbounded, hangs on a throw) in:\n  ${listed}")
endif()
