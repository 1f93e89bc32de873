# Fails when code awaits a Qt signal through QCoro (qCoro(object, &Class::signal) or
# qCoroSignalListener): its awaiter resumes through a queued call and can resume one frame twice.
# Await a task, a Completion or a WaitQueue (core/async/completion.h), or nextSignal().
file(GLOB_RECURSE sources
  ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp
  ${SOURCE_DIR}/tests/*.h ${SOURCE_DIR}/tests/*.cpp
  ${SOURCE_DIR}/bench/*.h ${SOURCE_DIR}/bench/*.cpp
  ${SOURCE_DIR}/fuzz/*.h ${SOURCE_DIR}/fuzz/*.cpp)
set(found "")
foreach(source IN LISTS sources)
  file(READ "${source}" text)
  string(REGEX MATCHALL "qCoro[ \t\r\n]*\\([^;]*,[ \t\r\n]*&[A-Za-z_:]+::[A-Za-z_]+|qCoroSignalListener" hits "${text}")
  if(hits)
    file(RELATIVE_PATH shown "${SOURCE_DIR}" "${source}")
    list(APPEND found "${shown}")
  endif()
endforeach()
if(found)
  list(JOIN found "\n  " listed)
  message(FATAL_ERROR "Qt signals awaited through QCoro in:\n  ${listed}")
endif()
