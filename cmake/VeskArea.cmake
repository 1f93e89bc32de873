# Qt's own headers dominate compile time.
function(vesk_use_precompiled_headers target)
  target_precompile_headers(${target} PRIVATE
    <QtCore/QObject> <QtCore/QString> <QtCore/QList> <QtCore/QHash> <QtCore/QVariant>
    <QtCore/QJsonObject> <QtCore/QJsonArray> <QtCore/QJsonValue> <QtCore/QPointer>
    <QtQml/qqmlprivate.h> <QtQml/qjsengine.h> <QtQml/qqmlengine.h> <QtQml/qqmlcomponent.h>
    <QtQml/qqmlcontext.h> <QtQml/qjsvalue.h> <QtQml/qjsprimitivevalue.h> <QtCore/qurl.h>
    <QtCore/qdatetime.h> <QtCore/qstringlist.h>
    <optional> <memory> <functional> <chrono>)
endfunction()

# One precompiled header of Qt's core and QML headers serves every area: every area builds on
# vesk_core, which brings them. The headers read none of the definitions that the other modules an
# area links add (QT_GUI_LIB, ...), so the header stays valid for each.
# GStreamer's flags bring -pthread, which defines _REENTRANT, and the compiler uses a precompiled
# header only where such a definition matches: the header and every area compile with it (the
# program runs threads in any case).
add_library(vesk_threads INTERFACE)
target_compile_options(vesk_threads INTERFACE -pthread)
add_library(vesk_pch STATIC ${CMAKE_CURRENT_LIST_DIR}/pch_anchor.cpp)
target_link_libraries(vesk_pch PUBLIC Qt6::Core Qt6::Qml QCoro6::Core PRIVATE vesk_threads vesk_warnings
  vesk_strict_strings)
vesk_use_precompiled_headers(vesk_pch)

# The QML compiler turns a binding into C++ only when it knows the types the binding reads. It
# finds the modules of the areas this one links (and so builds after) in an import folder of the
# area's own, and each compiled file is made again when one of their type descriptions changes
# (Qt only adds the module's own). A module the area does not link stays unknown to its compiler,
# whatever the build order: a binding on its types runs in the JavaScript interpreter, as before.
function(vesk_compile_qml_against_linked_areas target)
  set(pending ${target})
  set(seen "")
  set(linked_modules "")
  while(pending)
    list(POP_FRONT pending current)
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(libraries ${current} ${property})
      foreach(library IN LISTS libraries)
        if(TARGET "${library}" AND NOT library IN_LIST seen)
          list(APPEND seen ${library})
          list(APPEND pending ${library})
          get_target_property(uri ${library} QT_QML_MODULE_URI)
          if(uri AND NOT library STREQUAL target)
            list(APPEND linked_modules ${library})
          endif()
        endif()
      endforeach()
    endforeach()
  endwhile()

  # Made anew at each configuration, so that an area no longer linked leaves no link behind.
  set(imports ${CMAKE_CURRENT_BINARY_DIR}/qml_imports)
  file(REMOVE_RECURSE ${imports})
  set(types_files "")
  foreach(module IN LISTS linked_modules)
    get_target_property(uri ${module} QT_QML_MODULE_URI)
    get_target_property(output ${module} QT_QML_MODULE_OUTPUT_DIRECTORY)
    get_target_property(types ${module} QT_QML_MODULE_PLUGIN_TYPES_FILE)
    string(REPLACE "." "/" folder ${uri})
    get_filename_component(parent ${imports}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${output} ${imports}/${folder} SYMBOLIC)
    list(APPEND types_files ${types})
  endforeach()
  set_property(TARGET ${target} APPEND PROPERTY QT_QML_IMPORT_PATH ${imports})

  # The compiled files' names are the ones qt_add_qml_module gives them.
  foreach(file IN LISTS ARGN)
    get_filename_component(absolute ${file} ABSOLUTE)
    file(RELATIVE_PATH relative ${CMAKE_CURRENT_SOURCE_DIR} ${absolute})
    string(REGEX REPLACE "\\.(js|mjs|qml)$" "_\\1" compiled ${relative})
    string(REGEX REPLACE "[$#?]+" "_" compiled ${compiled})
    add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/.rcc/qmlcache/${target}_${compiled}.cpp
      APPEND DEPENDS ${types_files})
  endforeach()
endfunction()

# vesk_add_area(<target>
#     [URI <QML module URI>]                  give the area a QML module (Vesk.Chat, ...)
#     [SOURCES <files>...]                    C++ of data/, application/ and presentation/
#     [QML_FILES <files>...]                  QML of presentation/, served at the module root
#     [RESOURCES <files>...]                  other files the module's QML reads
#     [LIBS <targets>...]                     what the area's headers build on (linked PUBLIC)
#     [PRIVATE_LIBS <targets>...]             what only its sources use (sodium, ICU, ...)
#     [QML_DEPENDENCIES <URIs>...]            other QML modules the module imports
#     [MEDIA])                                part of the meeting media module (see below)
#
# Every area is one static library that links what it uses and nothing more: a header of a library
# the area does not declare is not on its include path. An area with a QML module also gets its
# plugin target (<target>plugin); both join vesk_areas so the executable and the tests link every
# area at once.
# MEDIA areas (the media engine and what needs GStreamer) join vesk_media_areas instead: the tests
# link them, the executable loads them as a module when a meeting starts.
function(vesk_add_area target)
  cmake_parse_arguments(PARSE_ARGV 1 A "MEDIA" "URI" "SOURCES;QML_FILES;RESOURCES;LIBS;PRIVATE_LIBS;QML_DEPENDENCIES")
  set(group vesk_areas)
  if(A_MEDIA)
    set(group vesk_media_areas)
  endif()

  if(A_URI)
    qt_add_library(${target} STATIC)
    foreach(file IN LISTS A_QML_FILES A_RESOURCES)
      get_filename_component(name "${file}" NAME)
      set_source_files_properties("${file}" PROPERTIES QT_RESOURCE_ALIAS "${name}")
    endforeach()
    set(cachegen "")
    if(NOT VESK_QML_CACHEGEN)
      set(cachegen NO_CACHEGEN)
    endif()
    qt_add_qml_module(${target}
      ${cachegen}
      URI ${A_URI}
      VERSION 1.0
      RESOURCE_PREFIX /qt/qml
      SOURCES ${A_SOURCES}
      QML_FILES ${A_QML_FILES}
      RESOURCES ${A_RESOURCES}
      DEPENDENCIES QtQuick QtQml.Models ${A_QML_DEPENDENCIES})
    # The module's registration runs as the library's static initialiser: it stays a file of its
    # own, so that a unity build never merges it into code that a program without the module
    # links (the media module loaded beside the application's own registrations).
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}_qmltyperegistrations.cpp
      PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    target_link_libraries(${group} INTERFACE ${target} ${target}plugin)
  else()
    add_library(${target} STATIC ${A_SOURCES})
    target_link_libraries(${group} INTERFACE ${target})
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
  target_link_libraries(${target} PUBLIC ${A_LIBS} PRIVATE ${A_PRIVATE_LIBS} vesk_threads vesk_warnings
    vesk_strict_strings)
  # Every area reuses one precompiled header: each compiled QML file is a small C++ file behind
  # the heavy QtQml headers, and one header built once serves them all.
  target_precompile_headers(${target} REUSE_FROM vesk_pch)

  if(A_URI AND VESK_QML_CACHEGEN)
    vesk_compile_qml_against_linked_areas(${target} ${A_QML_FILES})
  endif()
endfunction()
