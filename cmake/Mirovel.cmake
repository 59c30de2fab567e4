# Helpers shared by the folders' CMakeLists.

# mirovel_sources(<var> <folder>...): the .cpp files below the folders, picked up as they are added.
function(mirovel_sources var)
  set(all)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND all ${found})
  endforeach()
  set(${var} ${all} PARENT_SCOPE)
endfunction()

# mirovel_test_area(<name> [EACH_CASE <regex>] [SLOW <regex>] LIBS <libs>...): one GoogleTest
# executable for tests/<name>/*.cpp, registered with CTest as one test a suite (<name>.<suite>, see
# SuiteTests.cmake); the suites whose names match EACH_CASE, one test a case (<name>.<suite>.<case>);
# the suites matching SLOW (one long case each: a package built and checked) get twice the time.
# The shared main isolates it from the user's files.
function(mirovel_test_area name)
  cmake_parse_arguments(ARG "" "EACH_CASE;SLOW" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(test_${name} ${srcs})
  set_target_properties(test_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(test_${name} PRIVATE mirovel-testmain ${ARG_LIBS} GTest::gtest GTest::gmock)
  target_compile_definitions(test_${name} PRIVATE
    MIROVEL_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data"
    MIROVEL_STAGE_BIN="${MIROVEL_BIN}"
    MIROVEL_BUILD_DIR="${CMAKE_BINARY_DIR}"
    MIROVEL_WITH_DISPLAY="${CMAKE_SOURCE_DIR}/scripts/with-display")
  set(environment
    "ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=0"
    "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  set(include ${CMAKE_CURRENT_BINARY_DIR}/${name}-suites.cmake)
  file(WRITE ${include}
    "set(MV_AREA [==[${name}]==])\n"
    "set(MV_EXE [==[${CMAKE_BINARY_DIR}/tests/test_${name}]==])\n"
    "set(MV_LIST [==[${CMAKE_CURRENT_BINARY_DIR}/${name}-suites.txt]==])\n"
    "set(MV_TIMEOUT 900)\n"
    "set(MV_EACH_CASE [==[${ARG_EACH_CASE}]==])\n"
    "set(MV_SLOW [==[${ARG_SLOW}]==])\n"
    "set(MV_ENVIRONMENT [==[${environment}]==])\n"
    "include([==[${CMAKE_SOURCE_DIR}/cmake/SuiteTests.cmake]==])\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
endfunction()

# mirovel_resource_module(<target> <file name> <folder>... [OUTPUT_DIR <dir>] [PICTURES <dir>]): a loadable module of
# resources addressed by number, from the folders' sources and the files in their files/ folders,
# with the shared support code of resources/support.
function(mirovel_resource_module target filename)
  cmake_parse_arguments(ARG "" "OUTPUT_DIR;PICTURES" "" ${ARGN})
  set(folders ${ARG_UNPARSED_ARGUMENTS})
  mirovel_sources(srcs ${folders} resources/support)
  set(files)
  foreach(dir IN LISTS folders)
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/files/*)
    list(APPEND files ${found})
  endforeach()
  # PICTURES <folder>: the program's own button pictures (SVG), embedded under their file names too.
  if(ARG_PICTURES)
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${ARG_PICTURES}/*.svg)
    list(APPEND files ${found})
  endif()
  list(SORT files)
  string(REPLACE ";" "|" packed "${files}")
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/${target}-files.cpp)
  add_custom_command(OUTPUT ${generated}
    COMMAND ${CMAKE_COMMAND} -DOUT=${generated} -DFILES=${packed} -P ${CMAKE_SOURCE_DIR}/cmake/EmbedFiles.cmake
    DEPENDS ${files} ${CMAKE_SOURCE_DIR}/cmake/EmbedFiles.cmake
    COMMENT "Embedding the files of ${filename}" VERBATIM)
  if(NOT ARG_OUTPUT_DIR)
    set(ARG_OUTPUT_DIR ${MIROVEL_BIN})
  endif()
  add_library(${target} MODULE ${srcs} ${generated})
  # Only the entry point is visible, so that each module keeps its own table.
  set_target_properties(${target} PROPERTIES PREFIX "" SUFFIX "" OUTPUT_NAME ${filename}
    LIBRARY_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIR} CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(${target} PRIVATE mirovel-platform)
endfunction()

# mirovel_library(<target> <SHARED|OBJECT|STATIC> <folder>...): a library of the folders' sources.
# A folder whose issue has not landed yet has no sources: the target is then an empty interface,
# so that targets depending on it still configure.
function(mirovel_library target kind)
  mirovel_sources(srcs ${ARGN})
  if(srcs)
    add_library(${target} ${kind} ${srcs})
    set_property(TARGET ${target} PROPERTY MIROVEL_EMPTY FALSE)
  else()
    add_library(${target} INTERFACE)
    set_property(TARGET ${target} PROPERTY MIROVEL_EMPTY TRUE)
  endif()
endfunction()

# mirovel_link(<target> <PUBLIC|PRIVATE> <libs>...): links whether or not the target is still empty.
function(mirovel_link target scope)
  get_target_property(empty ${target} MIROVEL_EMPTY)
  if(empty)
    target_link_libraries(${target} INTERFACE ${ARGN})
  else()
    target_link_libraries(${target} ${scope} ${ARGN})
  endif()
endfunction()

# mirovel_register_control(<target> <comment>): registers the staged control module once built, in
# the build's own class registry (the build folder's config/), never in the user's: the staged and
# installed editors register the modules beside them themselves, and the tests keep registries of
# their own.
function(mirovel_register_control target comment)
  add_dependencies(${target} mirovel-regsvr)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E env XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/config
            $<TARGET_FILE:mirovel-regsvr> $<TARGET_FILE:${target}>
    COMMENT "${comment}" VERBATIM)
endfunction()

# mirovel_product_warnings_are_errors(<folder>): new warnings in the product's code stop the build.
# Every target below the folder built from product code gets -Werror; a target with sources of the
# tests or benchmarks (test programs, demos, test modules) only warns.
function(mirovel_product_warnings_are_errors dir)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    mirovel_product_warnings_are_errors(${sub})
  endforeach()
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(target_dir ${target} SOURCE_DIR)
    get_target_property(srcs ${target} SOURCES)
    set(product TRUE)
    foreach(src IN LISTS srcs)
      if(NOT IS_ABSOLUTE "${src}")
        set(src "${target_dir}/${src}")
      endif()
      string(FIND "${src}" "${CMAKE_SOURCE_DIR}/tests/" in_tests)
      string(FIND "${src}" "${CMAKE_SOURCE_DIR}/bench/" in_bench)
      if(in_tests EQUAL 0 OR in_bench EQUAL 0)
        set(product FALSE)
      endif()
    endforeach()
    if(product)
      target_compile_options(${target} PRIVATE -Werror)
    endif()
  endforeach()
endfunction()
