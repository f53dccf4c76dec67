# One library per folder of src/, sources globbed. Each library exposes its headers through a
# private include root holding only a link to its own folder, so a library sees the headers of
# exactly the libraries it links: an include against the layering fails to build.

set(TOVRIK_LAYER_TARGETS "" CACHE INTERNAL "")

# Parsing the standard library's headers is most of the compile time of a library's source, so the
# libraries precompile the common ones, once for all that do not see Qt (tovrik_std_pch). The
# header check never does: there each header must include what it uses (with a header this size,
# loading the precompiled one costs the system as much as it saves the compiler).
set(TOVRIK_PCH_STD <algorithm> <array> <atomic> <chrono> <cstdint> <cstdio> <cstdlib> <cstring> <deque>
    <filesystem> <fstream> <functional> <map> <memory> <mutex> <optional> <set> <sstream> <string>
    <string_view> <thread> <unordered_map> <utility> <vector>)

# An object library that only precompiles headers for other targets to reuse. Built without any
# target's own definitions: GCC uses a precompiled header only where every macro it was built with
# is defined the same way, and each target defines its own.
function(tovrik_pch_target target)
  cmake_parse_arguments(P "" "" "HEADERS;LINKS" ${ARGN})
  if(NOT TOVRIK_PCH OR TARGET ${target})
    return()
  endif()
  set(unit ${CMAKE_BINARY_DIR}/${target}/${target}.cpp)
  if(NOT EXISTS ${unit})
    file(WRITE ${unit} "")
  endif()
  add_library(${target} OBJECT ${unit})
  target_link_libraries(${target} PRIVATE ${P_LINKS})
  target_precompile_headers(${target} PRIVATE ${P_HEADERS})
endfunction()

# The libraries share one precompiled standard library. A library that sees Qt compiles
# position-independent, as Qt asks, and precompiles its own.
function(tovrik_use_std_pch target sees_qt)
  if(NOT TOVRIK_PCH)
    return()
  endif()
  if(sees_qt)
    target_precompile_headers(${target} PRIVATE ${TOVRIK_PCH_STD})
  else()
    tovrik_pch_target(tovrik_std_pch HEADERS ${TOVRIK_PCH_STD})
    target_precompile_headers(${target} REUSE_FROM tovrik_std_pch)
  endif()
endfunction()

function(tovrik_layer folder)
  cmake_parse_arguments(L "" "NAME" "DEPS;PRIVATE_DEPS" ${ARGN})
  set(dir ${CMAKE_SOURCE_DIR}/src/${folder})
  if(NOT EXISTS ${dir})
    return()
  endif()
  if(NOT L_NAME)
    set(L_NAME ${folder})
  endif()
  set(target tovrik_${L_NAME})
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${dir}/*.h)

  set(deps "")
  foreach(dep IN LISTS L_DEPS)
    if(TARGET ${dep} OR NOT dep MATCHES "^tovrik_")
      list(APPEND deps ${dep})
    endif()
  endforeach()

  set(root ${CMAKE_BINARY_DIR}/include/${L_NAME})
  get_filename_component(link ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${link})
  if(NOT EXISTS ${root}/${folder})
    file(CREATE_LINK ${dir} ${root}/${folder} SYMBOLIC)
  endif()

  if(sources)
    tovrik_batches(${target} sources ${TOVRIK_SOURCE_BATCH})
    add_library(${target} STATIC ${sources} ${headers})
    tovrik_batch_options(${target})
    target_include_directories(${target} PUBLIC ${root})
    target_link_libraries(${target} PUBLIC ${deps} PRIVATE ${L_PRIVATE_DEPS})
  else()
    add_library(${target} INTERFACE ${headers})
    target_include_directories(${target} INTERFACE ${root})
    target_link_libraries(${target} INTERFACE ${deps})
  endif()
  set(TOVRIK_LAYER_TARGETS ${TOVRIK_LAYER_TARGETS} ${target} CACHE INTERNAL "")
  set(sees_qt FALSE)
  if("${L_PRIVATE_DEPS}" MATCHES "Qt6::")
    set(sees_qt TRUE)
  endif()
  if(sources)
    tovrik_use_std_pch(${target} ${sees_qt})
  endif()
  if(TOVRIK_BUILD_TESTS AND TOVRIK_HEADER_CHECK AND headers)
    tovrik_header_check(${target} ${folder} "${headers}" "${L_PRIVATE_DEPS}")
  endif()
endfunction()

# Every header must compile on its own: one translation unit per header that includes only it.
# Writes a generated source only when its text changed, so that configuring again rebuilds nothing.
function(tovrik_write_if_changed path text)
  set(old "")
  if(EXISTS ${path})
    file(READ ${path} old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE ${path} "${text}")
  endif()
endfunction()

# What a header of src/ includes when it compiles alone, as far as its own unconditional includes
# and theirs tell (a cycle among the headers reads as nothing more): the standard headers into
# `std_out`, the headers of src/ (as included, "lists/ListIndex.h") into `src_out`. Never more than
# the compiler would include: a precompiled subset of them, taken first, changes nothing in the
# header's check, while each header they come from is still checked alone.
function(tovrik_header_includes header std_out src_out)
  get_property(known GLOBAL PROPERTY "tovrik_std_of_${header}" SET)
  if(known)
    get_property(std GLOBAL PROPERTY "tovrik_std_of_${header}")
    get_property(src GLOBAL PROPERTY "tovrik_src_of_${header}")
    set(${std_out} "${std}" PARENT_SCOPE)
    set(${src_out} "${src}" PARENT_SCOPE)
    return()
  endif()
  set_property(GLOBAL PROPERTY "tovrik_std_of_${header}" "")
  set_property(GLOBAL PROPERTY "tovrik_src_of_${header}" "")
  file(STRINGS ${header} lines REGEX "^[ \t]*#[ \t]*(if|endif|include)")
  set(depth 0)
  set(std "")
  set(src "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*#[ \t]*if")
      math(EXPR depth "${depth} + 1")
    elseif(line MATCHES "^[ \t]*#[ \t]*endif")
      math(EXPR depth "${depth} - 1")
    elseif(depth EQUAL 0 AND line MATCHES "^[ \t]*#[ \t]*include[ \t]*<([a-z_]+)>")
      list(APPEND std ${CMAKE_MATCH_1})
    elseif(depth EQUAL 0 AND line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"" AND
           EXISTS ${CMAKE_SOURCE_DIR}/src/${CMAKE_MATCH_1})
      set(included ${CMAKE_MATCH_1})
      tovrik_header_includes(${CMAKE_SOURCE_DIR}/src/${included} more_std more_src)
      list(APPEND std ${more_std})
      list(APPEND src ${included} ${more_src})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES std)
  list(REMOVE_DUPLICATES src)
  set_property(GLOBAL PROPERTY "tovrik_std_of_${header}" "${std}")
  set_property(GLOBAL PROPERTY "tovrik_src_of_${header}" "${src}")
  set(${std_out} "${std}" PARENT_SCOPE)
  set(${src_out} "${src}" PARENT_SCOPE)
endfunction()

# The header check's precompiled sets of standard headers, the costliest first: a header that
# takes none of the hubs below takes the first set whose every header it includes anyway. Parsing
# <string> alone is most of the check of a small header; a set costs about half its parse to load,
# so a set few headers include whole saves less than it costs. The locks (<condition_variable>,
# <mutex>), most of the check of every header that sees them, come with the hub WaitableEvent.h.
set(TOVRIK_CHECK_PCH_SETS calls containers strings)
set(TOVRIK_CHECK_PCH_strings cstdint string)
set(TOVRIK_CHECK_PCH_containers ${TOVRIK_CHECK_PCH_strings} memory vector)
set(TOVRIK_CHECK_PCH_calls ${TOVRIK_CHECK_PCH_containers} functional string_view)

# Headers of src/ that many others include, each precompiled alone (with all it includes) for the
# headers that include it anyway, the costliest first; a header that includes one takes it instead
# of a set above. Chosen from the check of every header timed alone: these six took the whole
# check, precompiling included, from 898 to 543 CPU-s (cold, two cores); another saves less than
# its own precompiling costs. None includes Qt, so the checks above the GUI layer can take them.
set(TOVRIK_CHECK_HUBS lists/ColumnInfoListBase.h platform/gui/Font.h platform/WaitableEvent.h chart/RCArray.h
    platform/gui/Window.h platform/Guarded.h)

# Parsing is all the check needs: no code, so neither the sanitizers nor debug information. It was
# most of the sanitizer build's compiles, each paying for both.
function(tovrik_check_options target extra)
  get_target_property(options ${target} COMPILE_OPTIONS)
  list(FILTER options EXCLUDE REGEX "^-(f(no-)?sanitize|g|fno-omit-frame-pointer)")
  set_target_properties(${target} PROPERTIES COMPILE_OPTIONS "${options};${extra};-g0")
endfunction()

function(tovrik_header_check target folder headers private_deps)
  set(check_dir ${CMAKE_BINARY_DIR}/header_check/${target})
  # A header with Qt's flags (position-independent code) could not use the sets; it parses all.
  set(use_pch ${TOVRIK_PCH})
  if("${private_deps}" MATCHES "Qt6::")
    set(use_pch OFF)
  endif()
  set(sets "")
  set(units_none "")
  foreach(header IN LISTS headers)
    get_filename_component(name ${header} NAME_WE)
    set(unit ${check_dir}/${name}.cpp)
    tovrik_write_if_changed(${unit} "#include \"${folder}/${name}.h\"\n")
    set(chosen none)
    if(use_pch)
      tovrik_header_includes(${header} included included_src)
      foreach(hub IN LISTS TOVRIK_CHECK_HUBS)
        if(hub IN_LIST included_src)
          get_filename_component(chosen ${hub} NAME_WE)
          set(hub_of_${chosen} ${hub})
          break()
        endif()
      endforeach()
    endif()
    if(use_pch AND chosen STREQUAL "none")
      foreach(candidate IN LISTS TOVRIK_CHECK_PCH_SETS)
        set(wanted ${TOVRIK_CHECK_PCH_${candidate}})
        list(REMOVE_ITEM wanted ${included})
        if(NOT wanted)
          set(chosen ${candidate})
          break()
        endif()
      endforeach()
    endif()
    if(NOT DEFINED units_${chosen})
      set(units_${chosen} "")
    endif()
    list(APPEND units_${chosen} ${unit})
    list(APPEND sets ${chosen})
  endforeach()
  list(REMOVE_DUPLICATES sets)
  set(launcher ${CMAKE_SOURCE_DIR}/cmake/syntax-check ${CMAKE_CXX_COMPILER_LAUNCHER})
  foreach(group IN LISTS sets)
    set(check ${target}_header_check)
    if(NOT group STREQUAL "none")
      set(check ${check}_${group})
    endif()
    add_library(${check} OBJECT ${units_${group}})
    target_link_libraries(${check} PRIVATE ${target} ${private_deps})
    tovrik_check_options(${check} -fsyntax-only)
    set_target_properties(${check} PROPERTIES CXX_COMPILER_LAUNCHER "${launcher}")
    if(NOT group STREQUAL "none")
      set(pch tovrik_check_pch_${group})
      if(NOT TARGET ${pch} AND DEFINED hub_of_${group})
        # The library the hub belongs to gives it its include root and those of what it includes.
        get_filename_component(hub_folder ${hub_of_${group}} DIRECTORY)
        string(REPLACE "/" "_" hub_library ${hub_folder})
        tovrik_pch_target(${pch} HEADERS <${hub_of_${group}}> LINKS tovrik_${hub_library})
        tovrik_check_options(${pch} "")
      elseif(NOT TARGET ${pch})
        set(pch_headers "")
        foreach(name IN LISTS TOVRIK_CHECK_PCH_${group})
          list(APPEND pch_headers <${name}>)
        endforeach()
        tovrik_pch_target(${pch} HEADERS ${pch_headers})
        tovrik_check_options(${pch} "")
      endif()
      target_precompile_headers(${check} REUSE_FROM ${pch})
    endif()
  endforeach()
endfunction()

# The tests run as a user whose locale writes numbers with a decimal comma (German) and cases
# letters its own way (Turkish: 'I' is not the capital of 'i'): what the program reads, writes and
# compares as data never follows the user's locale. No category the caller set overrides them.
set(TOVRIK_TEST_LOCALE "LANG=set:de_DE.UTF-8;LC_CTYPE=set:tr_TR.UTF-8")
foreach(category ALL NUMERIC TIME COLLATE MONETARY MESSAGES MEASUREMENT PAPER NAME ADDRESS TELEPHONE
                 IDENTIFICATION)
  list(APPEND TOVRIK_TEST_LOCALE "LC_${category}=unset:")
endforeach()

# A test program left out of the ThreadSanitizer build (TOVRIK_TSAN_PROGRAMS) fails when it starts a thread.
function(tovrik_thread_watch name)
  if(NOT name IN_LIST TOVRIK_TSAN_PROGRAMS)
    target_sources(${name}_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/ThreadWatch.cpp)
    target_link_libraries(${name}_tests PRIVATE ${CMAKE_DL_LIBS})
    target_compile_definitions(${name}_tests PRIVATE TOVRIK_TEST_PROGRAM="${name}_tests")
  endif()
endfunction()

# A library's or test program's own sources compile in batches of `size`, each batch one
# translation unit that includes them: the headers are parsed, and their templates compiled, once
# per batch instead of once per file. The files of a target therefore share a scope: what a file
# keeps to itself (an anonymous namespace, a static, a namespace alias) needs a name no other file
# of its target uses. The unit includes each file by a path relative to itself, so that clones in
# other folders share the compiler cache's entries.
function(tovrik_batches target sources_var size)
  set(sources ${${sources_var}})
  if(NOT size GREATER 1)
    return()
  endif()
  list(SORT sources)
  set(dir ${CMAKE_BINARY_DIR}/batches/${target})
  set(units "")
  set(text "")
  set(count 0)
  list(LENGTH sources left)
  foreach(src IN LISTS sources)
    file(RELATIVE_PATH rel ${dir} ${src})
    string(APPEND text "#include \"${rel}\"\n")
    math(EXPR count "${count} + 1")
    math(EXPR left "${left} - 1")
    if(count EQUAL size OR left EQUAL 0)
      list(LENGTH units n)
      set(unit ${dir}/batch${n}.cpp)
      tovrik_write_if_changed(${unit} "${text}")
      list(APPEND units ${unit})
      set(text "")
      set(count 0)
    endif()
  endforeach()
  set(${sources_var} ${units} PARENT_SCOPE)
endfunction()

# In a batch every source is an included file, where GCC takes a class with a member of an
# anonymous namespace's type for a header's; the header check still warns of it in headers.
function(tovrik_batch_options target)
  if(TOVRIK_SOURCE_BATCH GREATER 1 AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# The test programs' own code is checked by AddressSanitizer; UndefinedBehaviorSanitizer checks the
# code under test (the libraries, the test server). Its checks in every expanded test macro were a
# quarter of the test programs' compile time. For the same reason the test code's locals are not
# poisoned between scopes (a fifth of what was left); they keep their red zones, so code under test
# that overruns a test's buffer is still caught.
function(tovrik_test_code_options target)
  if(TOVRIK_SANITIZE)
    target_compile_options(${target} PRIVATE -fno-sanitize=undefined -fno-sanitize-address-use-after-scope)
  endif()
endfunction()

# The test programs share one precompiled GoogleTest, GoogleMock and standard library.
function(tovrik_test_pch)
  tovrik_pch_target(tovrik_test_pch HEADERS <gtest/gtest.h> <gmock/gmock.h> ${TOVRIK_PCH_STD}
                    LINKS GTest::gtest GTest::gmock)
  if(TARGET tovrik_test_pch)
    tovrik_test_code_options(tovrik_test_pch)
  endif()
  # It includes nothing: loading the precompiled header (125 MB) cost it 4 CPU-s in every program.
  set_source_files_properties(${CMAKE_SOURCE_DIR}/tests/common/LeakSuppressions.cpp PROPERTIES
                              SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# Compiles a test program's own code as test code, with the shared precompiled header where it can.
# A program that links Qt itself compiles position-independent (-fPIC, Qt asks for it), which a
# header precompiled without it cannot serve: call this after the program's links are set.
function(tovrik_use_test_pch target)
  tovrik_test_code_options(${target})
  get_target_property(libs ${target} LINK_LIBRARIES)
  if(TARGET tovrik_test_pch AND NOT "${libs}" MATCHES "Qt6::")
    target_precompile_headers(${target} REUSE_FROM tovrik_test_pch)
  endif()
endfunction()

# tests/<folder>/*.cpp become one GoogleTest program per folder, linked to the folder's library.
# The test program's tests dealt out to `shards` CTest entries (<name>_1 ...), which run side by
# side, each with the bound and the environment given (more variables, ';'-separated).
function(tovrik_sharded_test name program shards timeout environment)
  math(EXPR last "${shards} - 1")
  foreach(index RANGE ${last})
    math(EXPR number "${index} + 1")
    set(entry_environment ${environment})
    list(APPEND entry_environment "GTEST_TOTAL_SHARDS=${shards}" "GTEST_SHARD_INDEX=${index}")
    add_test(NAME ${name}_${number} COMMAND ${program})
    set_tests_properties(${name}_${number} PROPERTIES TIMEOUT ${timeout}
      ENVIRONMENT "${entry_environment}" ENVIRONMENT_MODIFICATION "${TOVRIK_TEST_LOCALE}" ${ARGN})
  endforeach()
endfunction()

function(tovrik_tests)
  tovrik_test_pch()
  file(GLOB_RECURSE test_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*.cpp)
  set(folders "")
  foreach(src IN LISTS test_sources)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/tests ${src})
    get_filename_component(folder ${rel} DIRECTORY)
    list(APPEND folders ${folder})
  endforeach()
  list(REMOVE_DUPLICATES folders)
  # tests/common holds what every test program shares, not a program of its own; tests/support
  # is a library with its own program (tovrik_test_support); tests/e2e starts the programs.
  list(FILTER folders EXCLUDE REGEX "^(common|support|e2e)(/|$)")
  foreach(folder IN LISTS folders)
    string(REPLACE "/" "_" name ${folder})
    if(TOVRIK_TSAN AND NOT name IN_LIST TOVRIK_TSAN_PROGRAMS)
      continue()
    endif()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp)
    tovrik_batches(${name}_tests sources ${TOVRIK_TEST_BATCH})
    add_executable(${name}_tests ${sources} ${CMAKE_SOURCE_DIR}/tests/common/LeakSuppressions.cpp)
    tovrik_thread_watch(${name})
    target_link_libraries(${name}_tests PRIVATE tovrik_${name} GTest::gtest GTest::gmock GTest::gtest_main)
    if(name STREQUAL "platform_gui")
      # The GUI layer's own tests look inside it.
      target_link_libraries(${name}_tests PRIVATE Qt6::Widgets)
    elseif(name STREQUAL "app")
      # The shell logs on to the scripted test server.
      target_link_libraries(${name}_tests PRIVATE tovrik_test_support)
    elseif(name STREQUAL "controls")
      # The malformed-input tests save their screen definitions as the fixture screens are saved.
      target_link_libraries(${name}_tests PRIVATE tovrik_test_support)
    endif()
    target_compile_definitions(${name}_tests PRIVATE TOVRIK_TEST_VERSION="${PROJECT_VERSION}")
    tovrik_use_test_pch(${name}_tests)
    if(name STREQUAL "app")
      # The shell's tests wait on the test server and on the program's own time-outs: as one entry
      # they took more than its bound on two busy cores. They are dealt out to two entries, which run
      # side by side.
      tovrik_sharded_test(${name} ${name}_tests 2 300 "QT_QPA_PLATFORM=offscreen")
      continue()
    endif()
    add_test(NAME ${name} COMMAND ${name}_tests)
    set_tests_properties(${name} PROPERTIES TIMEOUT 300
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ENVIRONMENT_MODIFICATION "${TOVRIK_TEST_LOCALE}")
  endforeach()

  # The watch itself: a watched program that starts a thread fails and says where to list it.
  if(NOT TOVRIK_TSAN)
    add_executable(thread_watch_probe ${CMAKE_SOURCE_DIR}/tests/common/ThreadWatchProbe.cpp
                   ${CMAKE_SOURCE_DIR}/tests/common/ThreadWatch.cpp)
    target_link_libraries(thread_watch_probe PRIVATE GTest::gtest GTest::gtest_main Threads::Threads ${CMAKE_DL_LIBS})
    target_compile_definitions(thread_watch_probe PRIVATE TOVRIK_TEST_PROGRAM="thread_watch_probe")
    add_test(NAME thread_watch COMMAND thread_watch_probe)
    set_tests_properties(thread_watch PROPERTIES TIMEOUT 60 PASS_REGULAR_EXPRESSION
      "thread_watch_probe started 1 thread\\(s\\): add it to TOVRIK_TSAN_PROGRAMS")
  endif()
endfunction()

# tests/<folder>/*FuzzTest.cpp files with an LLVMFuzzerTestOneInput entry: one libFuzzer program
# each, built from that file alone (TOVRIK_FUZZER enables the entry); target tovrik_fuzzers.
function(tovrik_fuzzers)
  file(GLOB_RECURSE fuzz_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*FuzzTest.cpp)
  add_custom_target(tovrik_fuzzers)
  foreach(src IN LISTS fuzz_sources)
    file(STRINGS ${src} entry REGEX "int LLVMFuzzerTestOneInput\\(")
    if(NOT entry)
      continue()
    endif()
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/tests ${src})
    get_filename_component(folder ${rel} DIRECTORY)
    string(REPLACE "/" "_" library ${folder})
    get_filename_component(name ${src} NAME_WE)
    add_executable(fuzz_${name} ${src} ${CMAKE_SOURCE_DIR}/tests/common/LeakSuppressions.cpp)
    target_link_libraries(fuzz_${name} PRIVATE tovrik_${library} GTest::gtest)
    target_compile_definitions(fuzz_${name} PRIVATE TOVRIK_FUZZER)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    add_dependencies(tovrik_fuzzers fuzz_${name})
  endforeach()
endfunction()

# bench/*.cpp: one Google Benchmark program each, linked to every layer. The image update bench
# runs a view against the scripted test server and the session tests' helpers: built with the
# tests only. In the sanitizer build the benches' own code is compiled as test code is: the
# sanitizer build only proves that they build, and the code they measure keeps every check.
function(tovrik_benchmarks)
  file(GLOB bench_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.cpp)
  foreach(src IN LISTS bench_sources)
    get_filename_component(name ${src} NAME_WE)
    if(name STREQUAL "ImageUpdateBench" AND NOT (TARGET tovrik_test_support AND TARGET GTest::gtest))
      continue()
    endif()
    # Starts the program and the test server as the end-to-end tests do, beside a plain program of
    # the toolkit (bench/plain).
    if(name STREQUAL "StartUpBench" OR name STREQUAL "GridScreenBench")
      if(NOT (TARGET TovrikWorkstation AND TARGET TovrikTestServer AND TOVRIK_TEST_CONTROL))
        continue()
      endif()
      foreach(plain PlainQtScreen PlainQtGrid)
        if(NOT TARGET bench_${plain})
          add_executable(bench_${plain} ${CMAKE_SOURCE_DIR}/bench/plain/${plain}.cpp)
          target_link_libraries(bench_${plain} PRIVATE Qt6::Widgets)
          tovrik_test_code_options(bench_${plain})
        endif()
      endforeach()
      set(defines TOVRIK_TEST_VERSION="${PROJECT_VERSION}")
      # The end-to-end tests' runner and steps, compiled once for both benches.
      if(NOT TARGET tovrik_bench_e2e)
        add_library(tovrik_bench_e2e OBJECT ${CMAKE_SOURCE_DIR}/tests/e2e/WorkstationRun.cpp
                    ${CMAKE_SOURCE_DIR}/tests/e2e/E2eSteps.cpp ${CMAKE_SOURCE_DIR}/tests/e2e/XWindows.cpp)
        target_include_directories(tovrik_bench_e2e PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/src)
        target_link_libraries(tovrik_bench_e2e PRIVATE tovrik_platform_gui GTest::gtest)
        target_compile_definitions(tovrik_bench_e2e PRIVATE ${defines})
        tovrik_test_code_options(tovrik_bench_e2e)
      endif()
      add_executable(bench_${name} ${src} $<TARGET_OBJECTS:tovrik_bench_e2e>)
      target_include_directories(bench_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/src)
      target_link_libraries(bench_${name} PRIVATE tovrik_platform_gui GTest::gtest benchmark::benchmark)
      if(name STREQUAL "GridScreenBench")
        # Builds the screen file the server serves.
        target_link_libraries(bench_${name} PRIVATE tovrik_test_support)
      endif()
      target_compile_definitions(bench_${name} PRIVATE ${defines})
      add_dependencies(bench_${name} TovrikWorkstation TovrikTestServer bench_PlainQtScreen bench_PlainQtGrid)
      tovrik_test_code_options(bench_${name})
      continue()
    endif()
    add_executable(bench_${name} ${src})
    tovrik_test_code_options(bench_${name})
    target_link_libraries(bench_${name} PRIVATE ${TOVRIK_LAYER_TARGETS} benchmark::benchmark)
    if(name STREQUAL "GridBench")
      # Measured next to a plain table view of the toolkit.
      target_link_libraries(bench_${name} PRIVATE Qt6::Widgets)
    elseif(name STREQUAL "ImageUpdateBench")
      # Measured next to a plain widget of the toolkit drawing the same cells.
      target_link_libraries(bench_${name} PRIVATE tovrik_test_support GTest::gtest Qt6::Widgets)
    endif()
  endforeach()
endfunction()

# tests/support: the scripted test server as a library, its executable and its test program. It
# is never installed and the workstation never links it.
function(tovrik_test_support)
  set(dir ${CMAKE_SOURCE_DIR}/tests/support)
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${dir}/*.h)
  list(REMOVE_ITEM sources ${dir}/TovrikTestServer.cpp)
  tovrik_batches(tovrik_test_support sources ${TOVRIK_SOURCE_BATCH})
  add_library(tovrik_test_support STATIC ${sources} ${headers})
  tovrik_batch_options(tovrik_test_support)
  target_include_directories(tovrik_test_support PUBLIC ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(tovrik_test_support PUBLIC tovrik_controls tovrik_peers tovrik_fields tovrik_lists tovrik_interface
                        tovrik_net tovrik_util tovrik_platform_gui)

  # The served screens' fields load fonts: the program keeps the test programs' leak suppressions.
  add_executable(TovrikTestServer ${dir}/TovrikTestServer.cpp ${CMAKE_SOURCE_DIR}/tests/common/LeakSuppressions.cpp)
  target_link_libraries(TovrikTestServer PRIVATE tovrik_test_support)

  if(TOVRIK_BUILD_TESTS AND (NOT TOVRIK_TSAN OR support IN_LIST TOVRIK_TSAN_PROGRAMS))
    file(GLOB test_sources CONFIGURE_DEPENDS ${dir}/tests/*.cpp)
    tovrik_batches(support_tests test_sources ${TOVRIK_TEST_BATCH})
    # The net tests' quiet process logger keeps standard error, and with it the sanitizers' reports.
    add_executable(support_tests ${test_sources} ${CMAKE_SOURCE_DIR}/tests/common/LeakSuppressions.cpp
                   ${CMAKE_SOURCE_DIR}/tests/net/QuietProcessLogger.cpp)
    target_link_libraries(support_tests PRIVATE tovrik_test_support GTest::gtest GTest::gmock GTest::gtest_main)
    tovrik_use_test_pch(support_tests)
    tovrik_thread_watch(support)
    add_dependencies(support_tests TovrikTestServer)
    add_test(NAME support COMMAND support_tests)
    set_tests_properties(support PROPERTIES TIMEOUT 300
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ENVIRONMENT_MODIFICATION "${TOVRIK_TEST_LOCALE}")
  endif()

  # Preloaded into the program by the tests that need a slow or a full disk under its log; the
  # program's sanitizers are no business of theirs.
  foreach(preload slow_sync:SlowSync full_disk:FullDisk)
    string(REPLACE ":" ";" preload ${preload})
    list(GET preload 0 name)
    list(GET preload 1 source)
    add_library(tovrik_${name} MODULE ${dir}/preload/${source}.cpp)
    target_compile_options(tovrik_${name} PRIVATE -fno-sanitize=all)
    target_link_options(tovrik_${name} PRIVATE -fno-sanitize=all)
    target_link_libraries(tovrik_${name} PRIVATE ${CMAKE_DL_LIBS})
  endforeach()

  # The end-to-end tests start the real program against the test server and drive it through its
  # test control line.
  if(TOVRIK_BUILD_TESTS AND TOVRIK_TEST_CONTROL AND (NOT TOVRIK_TSAN OR e2e IN_LIST TOVRIK_TSAN_PROGRAMS))
    file(GLOB e2e_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/e2e/*.cpp)
    tovrik_batches(e2e_tests e2e_sources ${TOVRIK_TEST_BATCH})
    add_executable(e2e_tests ${e2e_sources})
    target_include_directories(e2e_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/src)
    # The programs run as processes; the GUI layer only reads the pictures they paint.
    target_link_libraries(e2e_tests PRIVATE tovrik_platform_gui GTest::gtest GTest::gtest_main)
    # The tests look at the X windows of their own X server directly (XWindows).
    target_link_libraries(e2e_tests PRIVATE ${TOVRIK_XCB_LIBRARY})
    tovrik_use_test_pch(e2e_tests)
    target_compile_definitions(e2e_tests PRIVATE TOVRIK_TEST_VERSION="${PROJECT_VERSION}")
    add_dependencies(e2e_tests TovrikWorkstation TovrikTestServer tovrik_slow_sync tovrik_full_disk)
    # The walks (one test per seed) take most of the program's time: its tests are dealt out to
    # several CTest entries, which run side by side and start before the other programs.
    tovrik_sharded_test(e2e e2e_tests 6 900 "" COST 1000)
  endif()
endfunction()
