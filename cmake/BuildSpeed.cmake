# What keeps builds short: a compiler cache, the common headers compiled once, a fast linker.

# ccache, when installed. Paths under the source folder are hashed relative to it and the debug
# information names that folder ".", so that clones in other folders share the cache.
# Precompiled headers are cached only with the first two sloppiness settings; the others let
# headers that were just generated (moc, the precompiled header itself) be cached too.
option(VOXLIN_CCACHE "Cache compilations with ccache when it is installed" ON)
find_program(VOXLIN_CCACHE_PROGRAM ccache)
if(VOXLIN_CCACHE AND VOXLIN_CCACHE_PROGRAM)
  # The depend mode takes the headers from the compiler's own dependency file instead of
  # running the preprocessor on every miss, and the inode cache hashes the large precompiled
  # header once instead of once per file.
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env
    CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_DEPEND=1 CCACHE_INODECACHE=1
    CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
    ${VOXLIN_CCACHE_PROGRAM})
  add_compile_options(-fdebug-prefix-map=${PROJECT_SOURCE_DIR}=.)
endif()

# lld links the many test executables several times faster than the default linker.
option(VOXLIN_LLD "Link with lld when it is installed" ON)
find_program(VOXLIN_LLD_PROGRAM ld.lld)
if(VOXLIN_LLD AND VOXLIN_LLD_PROGRAM)
  add_link_options(-fuse-ld=lld)
endif()

# The Qt and standard headers that nearly every file includes, compiled once for the libraries,
# once for the executables (a precompiled header must match -fPIC or -fPIE) and once for each
# kind of test executable, and reused by every target that links Qt (see
# voxlin_reuse_precompiled_headers).
option(VOXLIN_PCH "Precompile the common headers" ON)
option(VOXLIN_UNITY "Compile the files of each library in batches" ON)
set(voxlin_pch_headers
  <QByteArray> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QJsonArray> <QJsonDocument>
  <QJsonObject> <QList> <QObject> <QPointer> <QRegularExpression> <QSet> <QString>
  <QStringList> <QUrl> <QVariant> <qcorotask.h> <algorithm> <functional> <memory> <optional>
  <vector>)

# GCC collects its garbage less often with a larger heap before the first collection: a few
# percent of every compile, for memory that a build machine has.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(--param=ggc-min-expand=100 --param=ggc-min-heapsize=262144)
endif()

if(VOXLIN_PCH)
  # A precompiled header fits only files compiled with the same macros that its headers test;
  # -pthread (which some pkg-config flags add) defines one of them, so every file gets it.
  add_compile_options(-pthread)
  # QtTest's headers test the folder of each test, which would give every folder a header of
  # its own; no test looks files up by it.
  get_target_property(voxlin_test_definitions Qt6::Test INTERFACE_COMPILE_DEFINITIONS)
  list(FILTER voxlin_test_definitions EXCLUDE REGEX "^QT_TESTCASE_")
  set_property(TARGET Qt6::Test PROPERTY INTERFACE_COMPILE_DEFINITIONS ${voxlin_test_definitions})
endif()

# Makes the donor target of a precompiled header.
function(voxlin_add_pch_donor donor type)
  if(TARGET ${donor})
    return()
  endif()
  if(type STREQUAL "EXECUTABLE")
    add_executable(${donor} ${PROJECT_SOURCE_DIR}/cmake/pch_exe.cpp)
  else()
    add_library(${donor} STATIC ${PROJECT_SOURCE_DIR}/cmake/pch_lib.cpp)
  endif()
  target_link_libraries(${donor} PRIVATE Qt6::Core QCoro6::Core ${ARGN})
  set(headers ${voxlin_pch_headers})
  if(Qt6::Test IN_LIST ARGN)
    list(APPEND headers <QTest> <QSignalSpy>)
  endif()
  target_precompile_headers(${donor} PRIVATE ${headers})
endfunction()

# Sets result to the Qt modules whose macros the files of target see (CORE, GUI, WIDGETS,
# NETWORK, TEST, QCORO), through its own links and what its libraries pass on.
function(voxlin_qt_modules target result)
  set(found "")
  set(seen "")
  get_target_property(queue ${target} LINK_LIBRARIES)
  if(NOT queue)
    set(queue "")
  endif()
  while(queue)
    list(POP_FRONT queue library)
    if(library MATCHES "^\\$<LINK_ONLY:" OR library IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${library})
    if(library MATCHES "^QCoro6::")
      list(APPEND found QCORO)
    elseif(library MATCHES "^Qt6::(Core|Gui|Widgets|Network|Test)$")
      string(TOUPPER ${CMAKE_MATCH_1} module)
      list(APPEND found ${module})
    endif()
    if(TARGET ${library})
      get_target_property(next ${library} INTERFACE_LINK_LIBRARIES)
      if(next)
        list(APPEND queue ${next})
      endif()
    endif()
  endwhile()
  list(REMOVE_DUPLICATES found)
  set(${result} ${found} PARENT_SCOPE)
endfunction()

# Every library and executable of the tree under dir that links Qt reuses a donor's precompiled
# header; the ones without QCoro see its headers. Test executables get QtTest's headers too,
# from a donor that sees the same module macros as they do (QtTest's headers test them).
function(voxlin_reuse_precompiled_headers dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    if(target MATCHES "^voxlin_pch_")
      continue()
    endif()
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    voxlin_qt_modules(${target} modules)
    if(NOT modules)
      continue()
    endif()
    if(NOT type STREQUAL "EXECUTABLE")
      set(donor voxlin_pch_lib)
      voxlin_add_pch_donor(${donor} LIBRARY)
    elseif("TEST" IN_LIST modules)
      set(donor voxlin_pch_test)
      set(links Qt6::Test)
      foreach(module Widgets Gui Network)
        string(TOUPPER ${module} key)
        if(key IN_LIST modules)
          string(TOLOWER ${module} name)
          string(APPEND donor _${name})
          list(APPEND links Qt6::${module})
        endif()
      endforeach()
      voxlin_add_pch_donor(${donor} EXECUTABLE ${links})
    else()
      set(donor voxlin_pch_exe)
      voxlin_add_pch_donor(${donor} EXECUTABLE)
    endif()
    set_property(TARGET ${target} PROPERTY PRECOMPILE_HEADERS_REUSE_FROM ${donor})
    if(NOT "QCORO" IN_LIST modules)
      set_property(TARGET ${target} APPEND PROPERTY INCLUDE_DIRECTORIES
        $<TARGET_PROPERTY:QCoro6::Core,INTERFACE_INCLUDE_DIRECTORIES>)
    endif()
    if(type STREQUAL "EXECUTABLE")
      # A program with nothing for moc skips AUTOMOC's step altogether.
      get_target_property(automoc ${target} AUTOMOC)
      if(automoc)
        voxlin_sources_need_moc(${target} FALSE needs_moc)
        if(NOT needs_moc)
          set_property(TARGET ${target} PROPERTY AUTOMOC OFF)
        endif()
      endif()
      # An executable's moc output is included by its own sources; the file left to compile
      # is empty, and loading the header would be most of its cost.
      get_target_property(binary_dir ${target} BINARY_DIR)
      set_source_files_properties(${binary_dir}/${target}_autogen/mocs_compilation.cpp
        TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    else()
      # Libraries compile their files in batches: the headers are read once per batch.
      set_property(TARGET ${target} PROPERTY UNITY_BUILD ${VOXLIN_UNITY})
      if(VOXLIN_UNITY)
        # A batch includes its files, so GCC takes their anonymous types for a header's.
        set_property(TARGET ${target} APPEND PROPERTY COMPILE_OPTIONS
          $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
      endif()
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    voxlin_reuse_precompiled_headers(${subdirectory})
  endforeach()
endfunction()

# True in result when a source of the target (but the first when skipFirst) declares Qt
# meta-objects, the files moc has to read.
function(voxlin_sources_need_moc target skipFirst result)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  if(skipFirst)
    list(REMOVE_AT sources 0)
  endif()
  foreach(source IN LISTS sources)
    if(source MATCHES "^\\$<")
      continue()
    endif()
    get_filename_component(source ${source} ABSOLUTE BASE_DIR ${source_dir})
    if(EXISTS ${source})
      file(STRINGS ${source} meta REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE")
      if(meta)
        set(${result} TRUE PARENT_SCOPE)
        return()
      endif()
    endif()
  endforeach()
  set(${result} FALSE PARENT_SCOPE)
endfunction()

# A test or benchmark program whose Qt classes all sit in its one source file, which includes
# "<name>.moc": a plain moc run makes that file. AUTOMOC's step costs much more per program (a
# CMake process, and a compiler run for the predefined macros), and the file it leaves to
# compile is empty. Programs with other moc-relevant sources keep AUTOMOC.
function(voxlin_moc_program target)
  get_target_property(sources ${target} SOURCES)
  list(GET sources 0 main)
  get_filename_component(main ${main} ABSOLUTE)
  get_filename_component(stem ${main} NAME_WE)
  file(STRINGS ${main} includes_moc REGEX "^#include \"${stem}\\.moc\"")
  voxlin_sources_need_moc(${target} TRUE others)
  if(NOT includes_moc OR others)
    return()
  endif()
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_moc)
  add_custom_command(OUTPUT ${dir}/${stem}.moc
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND Qt6::moc ${main} -o ${dir}/${stem}.moc
    DEPENDS ${main} Qt6::moc
    COMMENT "Moc for ${target}"
    VERBATIM)
  set_source_files_properties(${dir}/${stem}.moc PROPERTIES HEADER_FILE_ONLY ON)
  target_sources(${target} PRIVATE ${dir}/${stem}.moc)
  target_include_directories(${target} PRIVATE ${dir})
  set_target_properties(${target} PROPERTIES AUTOMOC OFF)
endfunction()
