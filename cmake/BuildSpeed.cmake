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

# The Qt and standard headers that nearly every file includes, compiled once for the libraries
# and once for the executables (a precompiled header must match -fPIC or -fPIE), and reused by
# every target that links Qt (see voxlin_reuse_precompiled_headers).
option(VOXLIN_PCH "Precompile the common headers" ON)
option(VOXLIN_UNITY "Compile the files of each library in batches" ON)
set(voxlin_pch_headers
  <QByteArray> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QJsonArray> <QJsonDocument>
  <QJsonObject> <QList> <QObject> <QPointer> <QRegularExpression> <QSet> <QString>
  <QStringList> <QUrl> <QVariant> <qcorotask.h> <algorithm> <functional> <memory> <optional>
  <vector>)

# A precompiled header fits only files compiled with the same macros that its headers test;
# -pthread (which some pkg-config flags add) defines one of them, so every file gets it.
if(VOXLIN_PCH)
  add_compile_options(-pthread)
endif()

function(voxlin_add_pch_donors)
  add_library(voxlin_pch_lib STATIC ${PROJECT_SOURCE_DIR}/cmake/pch_lib.cpp)
  add_executable(voxlin_pch_exe ${PROJECT_SOURCE_DIR}/cmake/pch_exe.cpp)
  foreach(donor voxlin_pch_lib voxlin_pch_exe)
    target_link_libraries(${donor} PRIVATE Qt6::Core QCoro6::Core)
    target_precompile_headers(${donor} PRIVATE ${voxlin_pch_headers})
  endforeach()
endfunction()

# Sets qt and qcoro to TRUE when target links Qt and QCoro, itself or through libraries of
# this project.
function(voxlin_links_qt target qt qcoro)
  set(found_qt FALSE)
  set(found_qcoro FALSE)
  get_target_property(direct ${target} LINK_LIBRARIES)
  get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
  foreach(library IN LISTS direct interface)
    if(library MATCHES "^QCoro6::")
      set(found_qt TRUE)
      set(found_qcoro TRUE)
    elseif(library MATCHES "^Qt6::")
      set(found_qt TRUE)
    elseif(TARGET ${library})
      get_target_property(imported ${library} IMPORTED)
      if(NOT imported)
        voxlin_links_qt(${library} library_qt library_qcoro)
        if(library_qt)
          set(found_qt TRUE)
        endif()
        if(library_qcoro)
          set(found_qcoro TRUE)
        endif()
      endif()
    endif()
  endforeach()
  set(${qt} ${found_qt} PARENT_SCOPE)
  set(${qcoro} ${found_qcoro} PARENT_SCOPE)
endfunction()

# Every library and executable of the tree under dir that links Qt reuses the donors'
# precompiled header; the ones without QCoro see its headers (a precompiled header that does
# not fit falls back to the headers themselves).
function(voxlin_reuse_precompiled_headers dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    if(target MATCHES "^voxlin_pch_")
      continue()
    endif()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "STATIC_LIBRARY" OR type STREQUAL "SHARED_LIBRARY")
      set(donor voxlin_pch_lib)
    elseif(type STREQUAL "EXECUTABLE")
      set(donor voxlin_pch_exe)
    else()
      continue()
    endif()
    voxlin_links_qt(${target} qt qcoro)
    if(qt)
      set_property(TARGET ${target} PROPERTY PRECOMPILE_HEADERS_REUSE_FROM ${donor})
      if(type STREQUAL "EXECUTABLE")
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
          set_property(TARGET ${target} APPEND PROPERTY COMPILE_OPTIONS -Wno-subobject-linkage)
        endif()
      endif()
      if(NOT qcoro)
        set_property(TARGET ${target} APPEND PROPERTY INCLUDE_DIRECTORIES
          $<TARGET_PROPERTY:QCoro6::Core,INTERFACE_INCLUDE_DIRECTORIES>)
      endif()
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    voxlin_reuse_precompiled_headers(${subdirectory})
  endforeach()
endfunction()
