# Whether precompiled headers are on by default (VENDREL_PCH); sets
# vx_pch_default.
#
# A cold build (CI, a fresh machine, ccache off) costs a quarter to a third
# less CPU with precompiled headers. But a precompiled header embeds its
# build folder, so ccache cannot share the objects that use one between build
# folders (worktrees, clones): where a warm cache serves the build, it beats
# them by far. So they are on where the cache cannot serve the build:
#  - under CI (CI=true), where a cache is seldom kept between runs;
#  - without ccache, or with it disabled (CCACHE_DISABLE or its `disable`
#    setting);
#  - when ccache's cache holds fewer files than the tree has sources, so it
#    cannot hold a build of the tree yet: a fresh machine, where
#    scripts/deps.sh has just installed ccache.
# The choice is made when a build folder is first configured and kept there;
# -DVENDREL_PCH=ON/OFF overrides it.
set(vx_pch_default OFF)
set(vx_pch_reason "ccache's cache can serve the build")
find_program(CCACHE_PROGRAM ccache)
if("$ENV{CI}" STREQUAL "true")
  set(vx_pch_default ON)
  set(vx_pch_reason "CI=true")
elseif(NOT CCACHE_PROGRAM)
  set(vx_pch_default ON)
  set(vx_pch_reason "no ccache")
elseif(DEFINED ENV{CCACHE_DISABLE} AND NOT "$ENV{CCACHE_DISABLE}" MATCHES "^(0|false|no|)$")
  set(vx_pch_default ON)
  set(vx_pch_reason "CCACHE_DISABLE is set")
else()
  execute_process(COMMAND "${CCACHE_PROGRAM}" --get-config disable
                  OUTPUT_VARIABLE vx_ccache_disabled OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  execute_process(COMMAND "${CCACHE_PROGRAM}" --print-stats
                  OUTPUT_VARIABLE vx_ccache_stats ERROR_QUIET)
  string(REGEX MATCH "files_in_cache\t([0-9]+)" vx_match "${vx_ccache_stats}")
  set(vx_ccache_files "${CMAKE_MATCH_1}")
  file(GLOB_RECURSE vx_tree_sources "${CMAKE_CURRENT_LIST_DIR}/../src/*.cpp"
       "${CMAKE_CURRENT_LIST_DIR}/../tests/*.cpp" "${CMAKE_CURRENT_LIST_DIR}/../bench/*.cpp")
  list(LENGTH vx_tree_sources vx_tree_source_count)
  if(vx_ccache_disabled STREQUAL "true")
    set(vx_pch_default ON)
    set(vx_pch_reason "ccache is disabled")
  elseif(vx_ccache_files STREQUAL "" OR vx_ccache_files LESS vx_tree_source_count)
    set(vx_pch_default ON)
    set(vx_pch_reason "ccache's cache holds ${vx_ccache_files} files, fewer than the tree's ${vx_tree_source_count} sources")
  endif()
endif()
