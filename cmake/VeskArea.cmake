# vesk_add_area(<target>
#     [URI <QML module URI>]                  give the area a QML module (Vesk.Chat, ...)
#     [SOURCES <files>...]                    C++ of data/, application/ and presentation/
#     [QML_FILES <files>...]                  QML of presentation/, served at the module root
#     [RESOURCES <files>...]                  other files the module's QML reads
#     [LIBS <targets>...]                     what the area builds on (linked PUBLIC)
#     [QML_DEPENDENCIES <URIs>...]            other QML modules the module imports
#     [PRECOMPILED_HEADERS])                  worth it only for areas with many C++ files
#
# Every area is one static library. An area with a QML module also gets its plugin target
# (<target>plugin); both join vesk_areas so the executable and the tests link everything at once.
function(vesk_add_area target)
  cmake_parse_arguments(PARSE_ARGV 1 A "PRECOMPILED_HEADERS" "URI" "SOURCES;QML_FILES;RESOURCES;LIBS;QML_DEPENDENCIES")

  if(A_URI)
    qt_add_library(${target} STATIC)
    foreach(file IN LISTS A_QML_FILES A_RESOURCES)
      get_filename_component(name "${file}" NAME)
      set_source_files_properties("${file}" PROPERTIES QT_RESOURCE_ALIAS "${name}")
    endforeach()
    qt_add_qml_module(${target}
      URI ${A_URI}
      VERSION 1.0
      RESOURCE_PREFIX /qt/qml
      SOURCES ${A_SOURCES}
      QML_FILES ${A_QML_FILES}
      RESOURCES ${A_RESOURCES}
      DEPENDENCIES QtQuick QtQml.Models ${A_QML_DEPENDENCIES})
    target_link_libraries(vesk_areas INTERFACE ${target} ${target}plugin)
  else()
    add_library(${target} STATIC ${A_SOURCES})
    target_link_libraries(vesk_areas INTERFACE ${target})
  endif()

  # Headers are included from src/ ("core/api/api_failure.h"); the generated QML registration
  # code includes them by file name, so their folders are private include paths too.
  set(folders "")
  foreach(file IN LISTS A_SOURCES)
    get_filename_component(folder "${CMAKE_CURRENT_SOURCE_DIR}/${file}" DIRECTORY)
    list(APPEND folders "${folder}")
  endforeach()
  list(REMOVE_DUPLICATES folders)
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src PRIVATE ${folders})
  target_link_libraries(${target} PUBLIC ${A_LIBS} PRIVATE vesk_warnings)
  # Each compiled QML file is a small C++ file behind the heavy QtQml headers, so areas with
  # a QML module always precompile them; plain C++ areas only when asked.
  if(A_URI OR A_PRECOMPILED_HEADERS)
    vesk_use_precompiled_headers(${target})
  endif()
endfunction()

# Qt's own headers dominate compile time; the larger areas share the same short list.
function(vesk_use_precompiled_headers target)
  target_precompile_headers(${target} PRIVATE
    <QtCore/QObject> <QtCore/QString> <QtCore/QList> <QtCore/QHash> <QtCore/QVariant>
    <QtCore/QJsonObject> <QtCore/QJsonArray> <QtCore/QJsonValue> <QtCore/QPointer>
    <QtQml/qqmlprivate.h> <QtQml/qjsengine.h> <QtQml/qqmlengine.h> <QtQml/qqmlcomponent.h>
    <QtQml/qqmlcontext.h> <QtQml/qjsvalue.h> <QtQml/qjsprimitivevalue.h> <QtCore/qurl.h>
    <QtCore/qdatetime.h> <QtCore/qstringlist.h>
    <optional> <memory> <functional> <chrono>)
endfunction()
