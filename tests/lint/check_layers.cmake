# Fails when code under src/ reaches across the layering docs/architecture.md describes:
#   core            includes core only
#   l10n            core, l10n
#   design          core, l10n, design
#   media           core and media (the engine, media/vesk_webrtc, never the gateway client)
#   features/common core, l10n, design, features/common
#   features/<f>    core, l10n, design, features/common, its own folder and another feature's
#                   data/ only; media/ from features/meeting/data and the media module
#                   (features/meeting/module) only
#   app             anything but media/ (the media module brings the engine at run time)
# Within a feature, data/ includes neither application/ nor presentation/, and application/ does
# not include presentation/. In QML, design and features/common import only Vesk.Core,
# Vesk.L10n and Vesk.Design beside their own module; Vesk.App imports no feature module but
# Vesk.Common (pages are loaded by address); a feature imports those, Vesk.Common, Vesk.App and
# its own module, never another feature's, except that the teams screens show channel messages
# with the chat's own pieces (Vesk.Teams imports Vesk.Chat) and the meeting chat is the channel's
# conversation view (Vesk.Meeting imports Vesk.Chat).
file(GLOB_RECURSE sources ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp)
file(GLOB_RECURSE qml_files ${SOURCE_DIR}/src/*.qml)

# The layer of a path under src/: "features/<f>" for a feature, "media/<library>" for the media
# layer, else its top folder.
function(layer_of path out)
  if(path MATCHES "^(features|media)/([^/]+)/")
    set(${out} "${CMAKE_MATCH_1}/${CMAKE_MATCH_2}" PARENT_SCOPE)
  elseif(path MATCHES "^([^/]+)/")
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

# Sets `allowed` in the caller to whether a file at `from` may include the header at `to`.
function(include_allowed from to out)
  layer_of("${from}" source)
  layer_of("${to}" target)
  set(ok FALSE)
  if(source STREQUAL target)
    set(ok TRUE)
    # Inside a feature the layers point one way: presentation, application, data.
    if(source MATCHES "^features/" AND NOT source STREQUAL "features/common")
      if(from MATCHES "^features/[^/]+/data/" AND to MATCHES "^features/[^/]+/(application|presentation)/")
        set(ok FALSE)
      elseif(from MATCHES "^features/[^/]+/application/" AND to MATCHES "^features/[^/]+/presentation/")
        set(ok FALSE)
      endif()
    endif()
  elseif(target STREQUAL "core")
    set(ok TRUE)
  elseif(source STREQUAL "core")
    set(ok FALSE)
  elseif(source STREQUAL "app")
    if(NOT target MATCHES "^media/")
      set(ok TRUE)
    endif()
  elseif(source MATCHES "^media/")
    # The gateway client builds on the engine; the engine knows nothing of the gateway.
    if(source STREQUAL "media/vesk_janus" AND target STREQUAL "media/vesk_webrtc")
      set(ok TRUE)
    endif()
  elseif(source STREQUAL "l10n")
    set(ok FALSE)
  elseif(source STREQUAL "design")
    if(target STREQUAL "l10n")
      set(ok TRUE)
    endif()
  elseif(source STREQUAL "features/common")
    if(target MATCHES "^(l10n|design)$")
      set(ok TRUE)
    endif()
  elseif(source MATCHES "^features/")
    if(target MATCHES "^(l10n|design|features/common)$")
      set(ok TRUE)
    elseif(target MATCHES "^features/" AND to MATCHES "^features/[^/]+/data/")
      set(ok TRUE)
    elseif(target MATCHES "^media/" AND from MATCHES "^features/meeting/(data|module)/")
      set(ok TRUE)
    endif()
  endif()
  set(${out} ${ok} PARENT_SCOPE)
endfunction()

set(found "")
foreach(source IN LISTS sources)
  file(RELATIVE_PATH from "${SOURCE_DIR}/src" "${source}")
  file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "\"([^\"]+)\"")
      continue()
    endif()
    set(to "${CMAKE_MATCH_1}")
    # Includes by file name or relative to the file's own folder stay inside its library.
    if(NOT to MATCHES "^(core|l10n|design|media|features|app)/")
      continue()
    endif()
    include_allowed("${from}" "${to}" allowed)
    if(NOT allowed)
      list(APPEND found "src/${from} includes ${to}")
    endif()
  endforeach()
endforeach()

foreach(qml IN LISTS qml_files)
  file(RELATIVE_PATH from "${SOURCE_DIR}/src" "${qml}")
  layer_of("${from}" source)
  file(STRINGS "${qml}" lines REGEX "^[ \t]*import[ \t]+Vesk\\.")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*import[ \t]+(Vesk\\.[A-Za-z0-9]+).*" "\\1" module "${line}")
    # What each layer's QML may import besides its own module.
    set(shared "Core|L10n|Design")
    if(source MATCHES "^features/" AND NOT source STREQUAL "features/common")
      set(shared "Core|L10n|Design|Common|App")
    elseif(source STREQUAL "app")
      set(shared "Core|L10n|Design|Common|App")
    endif()
    if(module MATCHES "^Vesk\\.(${shared})$")
      continue()
    endif()
    if(source STREQUAL "features/teams" AND module STREQUAL "Vesk.Chat")
      continue()
    endif()
    # The meeting chat is the meeting channel's conversation as the chat shows it.
    if(source STREQUAL "features/meeting" AND module STREQUAL "Vesk.Chat")
      continue()
    endif()
    # A feature's module is Vesk.<Feature>: its files import it.
    set(own "")
    if(source MATCHES "^features/([a-z])([a-z]*)$")
      string(TOUPPER "${CMAKE_MATCH_1}" initial)
      set(own "Vesk.${initial}${CMAKE_MATCH_2}")
    elseif(source STREQUAL "media/vesk_webrtc")
      set(own "Vesk.WebRtc")
    elseif(source STREQUAL "design")
      set(own "Vesk.Design")
    endif()
    if(NOT module STREQUAL own)
      list(APPEND found "src/${from} imports ${module}")
    endif()
  endforeach()
endforeach()

if(found)
  list(JOIN found "\n  " listed)
  message(FATAL_ERROR "Includes or imports against the layering (docs/architecture.md):\n  ${listed}")
endif()
