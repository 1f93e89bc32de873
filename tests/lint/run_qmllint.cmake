# Runs the all_qmllint target and fails on any warning qmllint prints, whatever its exit code.
execute_process(
  COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target all_qmllint
  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE result)
# Its findings start a line ("Warning: file.qml:2:24: ..."); a file name holding one of these
# words in the build's command lines is no finding.
string(REGEX MATCHALL "(^|\n)(Warning|Error|Info): [^\n]*" findings "${output}")
if(NOT result EQUAL 0 OR findings)
  message("${output}")
  message(FATAL_ERROR "qmllint found problems")
endif()
message(STATUS "qmllint: clean")
