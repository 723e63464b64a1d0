# Whether precompiled headers are on by default (VENDREL_PCH).
#
# A precompiled header embeds its build folder, so ccache cannot share the
# objects that use one between build folders (worktrees, clones): there a warm
# cache beats precompiled headers by far, while a cold build (CI, a fresh
# machine, ccache off) costs about 40 % less CPU with them. So they are on
# where the cache cannot help: under CI, with ccache disabled or missing.
# Clang refuses a precompiled header whose definitions or -fPIC level differ
# instead of falling back as GCC does, so the shared ones are for GCC only.
# -DVENDREL_PCH=ON/OFF overrides the choice.
set(vx_pch_default OFF)
set(vx_ccache_off FALSE)
if(DEFINED ENV{CCACHE_DISABLE} AND NOT "$ENV{CCACHE_DISABLE}" MATCHES "^(0|false|no|)$")
  set(vx_ccache_off TRUE)
endif()
if(NOT CCACHE_PROGRAM OR vx_ccache_off OR "$ENV{CI}" STREQUAL "true")
  set(vx_pch_default ON)
endif()
