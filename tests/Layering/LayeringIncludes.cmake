# Reads every source file under src/ and fails with the list of includes that
# reach into a layer the file's own layer may not use.
# Run: cmake -DVX_SOURCE_ROOT=<repo>/src -P LayeringIncludes.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT IS_DIRECTORY "${VX_SOURCE_ROOT}")
  message(FATAL_ERROR "VX_SOURCE_ROOT is not a folder: ${VX_SOURCE_ROOT}")
endif()

# Each rule: the folder (relative to src/) whose files it binds, the folders
# below it it leaves out, and the regular expression of a forbidden include line.
set(vx_rules
  "Features||#include[ \t]*\"App/"
  "Shared||#include[ \t]*\"App/"
  "EngineBridge||#include[ \t]*\"App/"
  "Shared||#include[ \t]*\"Features/[^\"]*\""
  "Shared|UI|#include[ \t]*\"Shared/UI/"
  "Features||#include[ \t]*<libtorrent/"
  "Shared||#include[ \t]*<libtorrent/"
  "App||#include[ \t]*<libtorrent/")
# The task model is Qt Core only and every shared service may use it.
set(vx_allowed_in_shared "#include[ \t]*\"Features/Torrents/Model/")

set(vx_violations "")
set(vx_files_read 0)
foreach(rule IN LISTS vx_rules)
  string(REPLACE "|" ";" parts "${rule}")
  list(GET parts 0 folder)
  list(GET parts 1 excluded)
  list(GET parts 2 pattern)
  file(GLOB_RECURSE files "${VX_SOURCE_ROOT}/${folder}/*.h" "${VX_SOURCE_ROOT}/${folder}/*.cpp")
  foreach(file IN LISTS files)
    file(RELATIVE_PATH rel "${VX_SOURCE_ROOT}" "${file}")
    if(excluded AND rel MATCHES "^${folder}/${excluded}/")
      continue()
    endif()
    math(EXPR vx_files_read "${vx_files_read} + 1")
    file(STRINGS "${file}" lines REGEX "${pattern}")
    foreach(line IN LISTS lines)
      if(folder STREQUAL "Shared" AND line MATCHES "${vx_allowed_in_shared}")
        continue()
      endif()
      string(STRIP "${line}" line)
      list(APPEND vx_violations "src/${rel}: ${line}")
    endforeach()
  endforeach()
endforeach()

if(vx_files_read LESS 100)
  message(FATAL_ERROR "Only ${vx_files_read} files were read under ${VX_SOURCE_ROOT}: the tree was not found")
endif()
if(vx_violations)
  list(JOIN vx_violations "\n  " text)
  message(FATAL_ERROR "Includes across the layers:\n  ${text}")
endif()
message(STATUS "Layering: ${vx_files_read} file reads, no include across the layers")
