# Small helpers shared by every CMakeLists of the tree.

# vx_glob_sources(<out-var> <dir> [EXCLUDE_DIRS d1 d2 ...])
# Collects the .cpp/.h files below <dir>, leaving out the named sub-folders.
function(vx_glob_sources out dir)
  cmake_parse_arguments(ARG "" "" "EXCLUDE_DIRS" ${ARGN})
  file(GLOB_RECURSE files CONFIGURE_DEPENDS
       "${dir}/*.cpp" "${dir}/*.h" "${dir}/*.hpp")
  foreach(ex IN LISTS ARG_EXCLUDE_DIRS)
    list(FILTER files EXCLUDE REGEX "^${dir}/${ex}/")
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# vx_add_test(<name> LABEL <label> SOURCES ... LIBS ... [GUI] [XVFB] [TIMEOUT s])
# One GoogleTest executable run by CTest as one test, labelled by subsystem.
# GUI tests get a QApplication (offscreen), the others a QCoreApplication.
function(vx_add_test name)
  cmake_parse_arguments(ARG "GUI;XVFB" "LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_LABEL)
    message(FATAL_ERROR "vx_add_test(${name}) needs a LABEL")
  endif()
  add_executable(${name} ${ARG_SOURCES})
  # Qt's meta-object compiler runs only for a suite that declares a meta-object
  # itself (Q_OBJECT, Q_GADGET or Q_NAMESPACE in a listed source or in the
  # header beside a listed .cpp, which is where AUTOMOC looks). For the others
  # it would add two build steps and make the suite's compiles wait for every
  # library it links. The sources are read when the build is configured, which
  # scripts/build.sh does before each build.
  set(declares_meta_object OFF)
  foreach(source IN LISTS ARG_SOURCES)
    get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    get_filename_component(folder "${path}" DIRECTORY)
    get_filename_component(stem "${path}" NAME_WE)
    foreach(candidate "${path}" "${folder}/${stem}.h")
      if(NOT declares_meta_object AND EXISTS "${candidate}")
        file(STRINGS "${candidate}" meta_objects REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE" LIMIT_COUNT 1)
        if(meta_objects)
          set(declares_meta_object ON)
        endif()
      endif()
    endforeach()
  endforeach()
  if(NOT declares_meta_object)
    set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  endif()
  if(ARG_GUI)
    target_link_libraries(${name} PRIVATE vx_test_main_gui)
  else()
    target_link_libraries(${name} PRIVATE vx_test_main_core)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} vx_test_support GTest::gtest GTest::gmock)
  # A suite that plays media starts the worker the build makes: one built
  # before the suite speaks the same protocol.
  if(TARGET vendrel_media_worker)
    add_dependencies(${name} vendrel_media_worker)
  endif()
  # A support library may name a richer precompiled header for the suites
  # linking it (its VX_TEST_PCH property). It is read once every folder has
  # been read, so that a library defined after a suite that links it (folders
  # are read in name order) still counts.
  # (A deferred call reads its variables when it runs: they are put in now.)
  cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY \"${CMAKE_SOURCE_DIR}\"
    CALL vx_use_test_pch \"${name}\" \"${ARG_GUI}\" ${ARG_LIBS})")
  # Qt's generated meta-object file is mostly empty in a suite: loading the
  # precompiled header would cost more than it saves there.
  set_source_files_properties("${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp"
    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  # XVFB: the suite runs on an X server of its own (xvfb-run), for what the
  # offscreen platform cannot show, such as the system player's video.
  if(ARG_XVFB)
    add_test(NAME ${name} COMMAND xvfb-run -a -s "-screen 0 1280x800x24" $<TARGET_FILE:${name}>)
    set(platform xcb)
  else()
    add_test(NAME ${name} COMMAND ${name})
    set(platform offscreen)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  if(VENDREL_SANITIZE)
    # Instrumented code runs a few times slower.
    math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * 3")
  endif()
  # A suite given more room than the default runs long: started first (CTest
  # runs the costliest first when no earlier run measured them, as in a fresh
  # clone), it does not end a parallel run alone. Players run in the media
  # worker the build makes beside the application.
  set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABEL}" TIMEOUT ${ARG_TIMEOUT} COST ${ARG_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=${platform};VENDREL_DISABLE_EXTERNAL_SERVICES=1;VENDREL_MEDIA_WORKER=${CMAKE_BINARY_DIR}/bin/vendrel-media-worker")
  if(VENDREL_SANITIZE)
    # What the media stacks keep until exit is not this code's leak.
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT
      "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan-media-stacks.supp")
  endif()
endfunction()

# vx_use_test_pch(<suite> <gui> <libs...>)
# The suite's precompiled header: the widget suites' or the others', or the
# richer one a linked support library names (VX_TEST_PCH), in its widget
# variant (<name>_gui) for a widget suite.
function(vx_use_test_pch name gui)
  set(pch vx_pch_test_core)
  if(gui)
    set(pch vx_pch_test_gui)
  endif()
  foreach(lib IN LISTS ARGN)
    if(TARGET ${lib})
      get_target_property(lib_pch ${lib} VX_TEST_PCH)
      if(lib_pch AND gui)
        set(pch ${lib_pch}_gui)
      elseif(lib_pch)
        set(pch ${lib_pch})
      endif()
    endif()
  endforeach()
  vx_use_pch(${name} ${pch})
endfunction()

# vx_add_layer(<target> DIRS d1 [d2 ...] [EXCLUDE_DIRS ...] DEPS ...)
# One static library per layer of src/, made of every source below its folders.
# A layer that has no sources yet still builds (from an empty stub).
# Each source is a translation unit of its own in every build, CI's included.
# Unity batches did save about two fifths of the layers' compile time, but
# they let a source build only thanks to a neighbour's includes, and turned a
# name two sources define at file scope into an overload chosen in silence;
# proving each source alone again costs more than the batches save.
function(vx_add_layer target)
  cmake_parse_arguments(ARG "" "" "DIRS;EXCLUDE_DIRS;DEPS;EXCLUDE_FILES" ${ARGN})
  set(all "")
  foreach(d IN LISTS ARG_DIRS)
    vx_glob_sources(files "${d}" EXCLUDE_DIRS ${ARG_EXCLUDE_DIRS})
    list(APPEND all ${files})
  endforeach()
  foreach(f IN LISTS ARG_EXCLUDE_FILES)
    list(REMOVE_ITEM all "${f}")
  endforeach()
  set(stub "${CMAKE_BINARY_DIR}/vx_layer_stub_${target}.cpp")
  if(NOT EXISTS "${stub}")
    file(WRITE "${stub}" "// Keeps an empty layer linkable.\nnamespace { [[maybe_unused]] int vxLayerStub = 0; }\n")
  endif()
  add_library(${target} STATIC ${all} "${stub}")
  target_include_directories(${target} PUBLIC "${CMAKE_SOURCE_DIR}/src")
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
endfunction()

# Precompiled headers (cmake/pch/). Each header is compiled once, by a small
# holder target, and reused by the targets that use its libraries. GCC takes
# a precompiled header only when the flags agree: a holder links the fewest
# libraries, so every definition it sees is seen the same way by the targets
# reusing it (what they add, such as QT_WIDGETS_LIB, the headers never read),
# and the test holders are executables like the suites (the same position-
# independence flags).
# When they do not agree, GCC falls back to reading the header, so a mismatch
# costs time, never correctness. When they are on: VendrelPchDefault.cmake.
# Clang refuses a precompiled header whose definitions or -fPIC level differ
# instead of falling back, so the shared ones are for GCC only.
include("${CMAKE_CURRENT_LIST_DIR}/VendrelPchDefault.cmake")
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(vx_pch_default OFF)
  set(vx_pch_reason "not GCC")
endif()
option(VENDREL_PCH "Build with precompiled headers" ${vx_pch_default})
message(STATUS "Precompiled headers: ${VENDREL_PCH} (default here: ${vx_pch_default}, ${vx_pch_reason})")
set(VX_PCH_DIR "${CMAKE_CURRENT_LIST_DIR}/pch")

# The test and benchmark programs' own code (not the layers they link, which
# keep the application's flags) at -O1 and without debug information in the
# optimised builds: their line tables are stripped at link anyway (see
# vx_lean_programs), and -O1 compiles a suite in about a fifth less time than
# -O2. On by default only under CI (CI=true), where every build is cold, so
# that local builds keep sharing ccache's objects with the builds made before.
set(vx_quick_test_code_default OFF)
if("$ENV{CI}" STREQUAL "true")
  set(vx_quick_test_code_default ON)
endif()
option(VENDREL_QUICK_TEST_CODE "Compile the test and benchmark programs' own code at -O1 without debug information"
       ${vx_quick_test_code_default})
message(STATUS "Test and benchmark code at -O1: ${VENDREL_QUICK_TEST_CODE}")

# vx_add_pch_holder(<name> <header> [EXECUTABLE] LIBS ...)
function(vx_add_pch_holder name header)
  cmake_parse_arguments(ARG "EXECUTABLE" "" "LIBS" ${ARGN})
  if(NOT VENDREL_PCH)
    return()
  endif()
  if(ARG_EXECUTABLE)
    add_executable(${name} EXCLUDE_FROM_ALL "${VX_PCH_DIR}/PchHolderMain.cpp")
  else()
    add_library(${name} STATIC EXCLUDE_FROM_ALL "${VX_PCH_DIR}/PchHolder.cpp")
  endif()
  set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTORCC OFF AUTOUIC OFF)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_precompile_headers(${name} PRIVATE "${VX_PCH_DIR}/${header}")
endfunction()

# vx_use_pch(<target> <holder-or-header>)
# Reuses a holder's precompiled header, or (given a file name ending in .h)
# precompiles that header for the target alone.
function(vx_use_pch target what)
  if(NOT VENDREL_PCH)
    return()
  endif()
  if(what MATCHES "\\.h$")
    target_precompile_headers(${target} PRIVATE "${VX_PCH_DIR}/${what}")
  else()
    target_precompile_headers(${target} REUSE_FROM ${what})
  endif()
endfunction()

# vx_lean_programs()
# Every test and benchmark program links its own copy of the layers it uses,
# and their line tables would be copied with them: over a hundred programs
# came to several gigabytes of disk. Called at the top of tests/ and bench/,
# it links the programs below without debug information in the optimised
# builds (the application keeps its own). A Debug build keeps it for a
# debugger; the instrumented build keeps it compressed, for its reports.
macro(vx_lean_programs)
  if(VENDREL_SANITIZE)
    add_link_options("LINKER:--compress-debug-sections=zlib")
  else()
    add_link_options("$<$<CONFIG:RelWithDebInfo,Release,MinSizeRel>:LINKER:--strip-debug>")
    if(VENDREL_QUICK_TEST_CODE)
      add_compile_options("$<$<CONFIG:RelWithDebInfo,Release,MinSizeRel>:-O1;-g0>")
    endif()
  endif()
endmacro()
