# Helpers shared by every folder. Each library takes every source below its folder, so adding a
# file needs no edit here; the precompiled Qt headers keep the build lean on small machines.

set(MIRAVO_PCH_HEADERS
  <QtCore/QString> <QtCore/QByteArray> <QtCore/QVariant> <QtCore/QList> <QtCore/QHash>
  <QtCore/QObject> <QtCore/QPointer> <QtCore/QJsonObject> <QtCore/QJsonArray> <QtCore/QJsonDocument>
  <QtCore/QDateTime> <QtCore/QTimer> <QtGui/QImage> <QtGui/QColor>
  <functional> <memory> <vector>)
# Libraries and tests of screens add the widget headers.
set(MIRAVO_PCH_WIDGET_HEADERS ${MIRAVO_PCH_HEADERS} <QtWidgets/QWidget>)

# The precompiled headers of a target: with the widget headers when it links Qt Widgets.
function(miravo_precompile target)
  cmake_parse_arguments(MP "WIDGETS" "" "EXTRA" ${ARGN})
  if(MP_WIDGETS)
    target_precompile_headers(${target} PRIVATE ${MIRAVO_PCH_WIDGET_HEADERS} ${MP_EXTRA})
  else()
    target_precompile_headers(${target} PRIVATE ${MIRAVO_PCH_HEADERS} ${MP_EXTRA})
  endif()
endfunction()

# The moc step of a target re-runs when its list of headers changes. Its Ninja rule only knows the
# headers it scanned before, so a pulled header with Q_OBJECT would link without its meta-object;
# the glob re-runs the configuration then, and the configuration drops the step's stamp.
function(miravo_autogen_watch target)
  set(headers ${ARGN})
  list(FILTER headers INCLUDE REGEX "\\.h$")
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen_headers.txt")
  set(previous "")
  if(EXISTS "${list_file}")
    file(READ "${list_file}" previous)
  endif()
  if(NOT previous STREQUAL "${headers}")
    file(REMOVE "${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp")
    file(WRITE "${list_file}" "${headers}")
  endif()
endfunction()

# miravo_first_includes(OUT FILE...): the headers (absolute paths) that the sources among FILE
# include first, each resolved as the compiler would: next to the source, then under src/, tests/
# and the tree's root.
function(miravo_first_includes out)
  set(firsts)
  foreach(source IN LISTS ARGN)
    if(NOT source MATCHES "\\.cpp$" OR NOT EXISTS "${source}")
      continue()
    endif()
    file(STRINGS "${source}" directives REGEX "^[ \t]*#" LIMIT_COUNT 1)
    if(NOT directives MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
      continue()
    endif()
    set(included "${CMAKE_MATCH_1}")
    get_filename_component(source_dir "${source}" DIRECTORY)
    foreach(base IN ITEMS "${source_dir}" "${CMAKE_SOURCE_DIR}/src" "${CMAKE_SOURCE_DIR}/tests" "${CMAKE_SOURCE_DIR}")
      get_filename_component(candidate "${included}" ABSOLUTE BASE_DIR "${base}")
      if(EXISTS "${candidate}")
        list(APPEND firsts "${candidate}")
        break()
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES firsts)
  set(${out} "${firsts}" PARENT_SCOPE)
endfunction()

# miravo_check_headers(NAME LINK LIB... FILES FILE...): every header among FILE compiles on its
# own. Each gets a source of its own that includes it and nothing else, built with the flags the
# LIBs give their users but without precompiled headers or unity batches, both of which would supply
# what the header forgot to include. Where sources are built alone (as CI builds them), a header
# that a source of the same build (among FILE, or a test's source when the tests are built) includes
# first is already compiled on its own there and gets no second source. The sources are rewritten
# only when their text changes, so the check is incremental.
function(miravo_check_headers target)
  if(NOT MIRAVO_CHECK_HEADERS)
    return()
  endif()
  cmake_parse_arguments(MH "" "" "LINK;FILES" ${ARGN})
  set(headers ${MH_FILES})
  list(FILTER headers INCLUDE REGEX "\\.h$")
  if(NOT headers)
    return()
  endif()
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/${target}_headers")
  # A header that a source starts by including is compiled on its own by that source, as long as
  # sources are built one at a time without precompiled headers; a second source for it would only
  # parse the same headers again.
  set(proven)
  if(NOT CMAKE_UNITY_BUILD AND CMAKE_DISABLE_PRECOMPILE_HEADERS)
    miravo_first_includes(proven ${MH_FILES})
    if(MIRAVO_TESTS)
      # The tests' sources, scanned once: every one below tests/ is built with the tests, but the
      # fuzz targets, which have a build of their own.
      get_property(test_firsts GLOBAL PROPERTY MIRAVO_TEST_FIRST_INCLUDES)
      get_property(scanned GLOBAL PROPERTY MIRAVO_TEST_FIRST_INCLUDES SET)
      if(NOT scanned)
        file(GLOB_RECURSE test_sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/*.cpp")
        list(FILTER test_sources EXCLUDE REGEX "/tests/fuzz/[^/]*$")
        miravo_first_includes(test_firsts ${test_sources})
        set_property(GLOBAL PROPERTY MIRAVO_TEST_FIRST_INCLUDES "${test_firsts}")
      endif()
      list(APPEND proven ${test_firsts})
    endif()
  endif()
  set(srcs)
  foreach(header IN LISTS headers)
    if(header IN_LIST proven)
      continue()
    endif()
    file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}" "${header}")
    string(MAKE_C_IDENTIFIER "${rel}" id)
    file(CONFIGURE OUTPUT "${dir}/${id}.cpp" CONTENT "#include \"${header}\"\n" @ONLY)
    list(APPEND srcs "${dir}/${id}.cpp")
  endforeach()
  if(NOT srcs)
    return()
  endif()
  add_library(${target}_headers OBJECT ${srcs})
  set_target_properties(${target}_headers PROPERTIES
    UNITY_BUILD OFF DISABLE_PRECOMPILE_HEADERS ON AUTOMOC OFF)
  target_link_libraries(${target}_headers PRIVATE ${MH_LINK})
endfunction()

# miravo_library(NAME DIR [WIDGETS] [EXCLUDE file...] LIBS ...); WIDGETS: it links Qt Widgets.
function(miravo_library name dir)
  cmake_parse_arguments(ML "WIDGETS" "" "LIBS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h")
  foreach(ex IN LISTS ML_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${ex}")
  endforeach()
  list(FILTER srcs INCLUDE REGEX "\\.cpp$|\\.h$")
  set(cpps ${srcs})
  list(FILTER cpps INCLUDE REGEX "\\.cpp$")
  if(NOT cpps)
    # A folder whose subsystem is not built yet still takes part in the link chain.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${CMAKE_SOURCE_DIR}/src")
    target_link_libraries(${name} INTERFACE ${ML_LIBS})
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  miravo_autogen_watch(${name} ${srcs})
  miravo_check_headers(${name} LINK ${name} FILES ${srcs})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC ${ML_LIBS})
  if(ML_WIDGETS)
    miravo_precompile(${name} WIDGETS)
  else()
    miravo_precompile(${name})
  endif()
endfunction()

# miravo_test(NAME DIR [WIDGETS] LIBS ...): one GoogleTest executable per tests/ folder; LIBS name
# its test main (tests/CMakeLists.txt) and the libraries under test. Its tests carry the label
# NAME, so that a run can pick one executable's tests (ctest -L).
function(miravo_test name dir)
  cmake_parse_arguments(MT "WIDGETS" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h")
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  miravo_autogen_watch(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${MT_LIBS})
  # Test code only drives the app: it is built without optimisation, which takes an eighth off
  # the test sources' share of a clean build (the libraries under test stay optimised). Precompiled
  # headers were tried and cost more here than they save: loading them is slower than parsing.
  target_compile_options(${name} PRIVATE -O0)
  miravo_check_headers(${name} LINK ${MT_LIBS} FILES ${srcs})
  if(MT_WIDGETS)
    miravo_precompile(${name} WIDGETS EXTRA <gtest/gtest.h>)
  else()
    miravo_precompile(${name} EXTRA <gtest/gtest.h>)
  endif()
  # Tests that open web pages load the engine module at run time.
  if(TARGET kit_webengine)
    add_dependencies(${name} kit_webengine)
  endif()
  # NO_PRETTY_VALUES: a case named by its suite keeps that name alone. Otherwise CMake appends the
  # printed parameter to it, and a parameter without a printer prints as its bytes (addresses
  # among them), so that the test's name changed with every build and a rerun of the failed tests
  # or a -R with a copied name found nothing.
  gtest_discover_tests(${name} NO_PRETTY_VALUES
    WORKING_DIRECTORY "${CMAKE_BINARY_DIR}"
    # One value a property: the discovered tests' properties are written out as a flat list, so
    # a list value (two variables in ENVIRONMENT) would swallow the properties after it.
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
               ENVIRONMENT_MODIFICATION "MIRAVO_BUNDLE=set:${MIRAVO_BUNDLE_DIR}"
               LABELS ${name}
    DISCOVERY_TIMEOUT 60)
endfunction()

# miravo_generated_without_werror(DIR): in every target below DIR, what Qt's code generators write
# (the moc's sources, the resources' data) is not the project's code, and a warning there, as a
# newer Qt may give, stays a warning where the project's own warnings are errors (MIRAVO_WERROR).
# Third-party headers are included as system headers, which give no warnings at all. Called once
# every target exists.
function(miravo_generated_without_werror dir)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(binary_dir ${target} BINARY_DIR)
    get_target_property(sources ${target} SOURCES)
    set(generated)
    foreach(source IN LISTS sources)
      get_source_file_property(is_generated "${source}" TARGET_DIRECTORY ${target} GENERATED)
      if(is_generated)
        list(APPEND generated "${source}")
      endif()
    endforeach()
    get_target_property(automoc ${target} AUTOMOC)
    if(automoc)
      list(APPEND generated "${binary_dir}/${target}_autogen/mocs_compilation.cpp")
      # A source that includes the moc's output for its own classes ("X.moc") finds it here; as
      # a system folder, what it holds gives no warnings.
      target_include_directories(${target} SYSTEM PRIVATE "${binary_dir}/${target}_autogen/include")
    endif()
    if(generated)
      set_property(SOURCE ${generated} TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_OPTIONS -Wno-error)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    miravo_generated_without_werror("${subdir}")
  endforeach()
endfunction()
