# What is installed besides the programs (the manual pages, the bash completions, the copyright
# and the changelog) and the Debian package, built into the build directory by the target `deb`.

set(DOCKWARD_MAINTAINER "The DOCKWARD developers <dockward@users.noreply.invalid>")
set(packaging_dir ${PROJECT_SOURCE_DIR}/packaging)

# The changelog names the version it releases; it must be the project's.
file(STRINGS ${packaging_dir}/changelog changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^dockward \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog does not begin with version ${PROJECT_VERSION}")
endif()

# The copyright file in the machine-readable form, made from LICENSE: its copyright line and
# then its text, each line indented by one blank and an empty line written as " .".
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE license_lines)
set(DOCKWARD_COPYRIGHT "")
set(DOCKWARD_LICENSE_TEXT "")
foreach(line IN LISTS license_lines)
  if(line MATCHES "^Copyright \\(c\\) (.+)$")
    set(DOCKWARD_COPYRIGHT ${CMAKE_MATCH_1})
  elseif(DOCKWARD_COPYRIGHT STREQUAL "")
    continue()
  elseif(line STREQUAL "")
    string(APPEND DOCKWARD_LICENSE_TEXT " .\n")
  else()
    string(APPEND DOCKWARD_LICENSE_TEXT " ${line}\n")
  endif()
endforeach()
string(REGEX REPLACE "^ \\.\n" "" DOCKWARD_LICENSE_TEXT "${DOCKWARD_LICENSE_TEXT}")
string(REGEX REPLACE "\n$" "" DOCKWARD_LICENSE_TEXT "${DOCKWARD_LICENSE_TEXT}")
configure_file(${packaging_dir}/copyright.in ${CMAKE_CURRENT_BINARY_DIR}/copyright @ONLY)

# Debian wants manual pages and changelogs compressed, with no time stamp in the header, so
# that the same sources give the same package.
set(manual_pages ${CMAKE_CURRENT_BINARY_DIR}/dockward.1.gz
                 ${CMAKE_CURRENT_BINARY_DIR}/dockward-ports.1.gz)
set(compressed_docs ${manual_pages} ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
foreach(source IN ITEMS ${PROJECT_SOURCE_DIR}/doc/dockward.1
                        ${PROJECT_SOURCE_DIR}/doc/dockward-ports.1 ${packaging_dir}/changelog)
  get_filename_component(name ${source} NAME)
  add_custom_command(
    OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz
    COMMAND gzip -9 -n -c ${source} > ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz
    DEPENDS ${source}
    VERBATIM)
endforeach()
add_custom_target(dockward_docs ALL DEPENDS ${compressed_docs})

install(FILES ${manual_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# Where Debian's bash-completion loads a command's completion from when it is first completed.
install(FILES ${DOCKWARD_COMPLETIONS}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# ---- The Debian package -------------------------------------------------------------------

# A package for Linux machines, built with Debian's tools.
find_program(DPKG_DEB dpkg-deb)
find_program(DPKG_ARCHITECTURE dpkg-architecture)
find_program(DPKG_QUERY dpkg-query)
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux" OR NOT DPKG_DEB OR NOT DPKG_ARCHITECTURE
   OR NOT DPKG_QUERY)
  return()
endif()

# The Debian architecture of the machine the compiler builds for.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpmachine OUTPUT_VARIABLE target_triple
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${DPKG_ARCHITECTURE} -f -t ${target_triple} -q DEB_HOST_ARCH
                OUTPUT_VARIABLE deb_architecture OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE status ERROR_QUIET)
if(NOT status EQUAL 0)
  message(STATUS "deb: ${target_triple} is no Debian architecture; no target deb")
  return()
endif()

# The source packages of the compiler's runtime that the program links statically, with
# their versions: each library's owner, then that owner's source.
set(static_built_using "")
foreach(library IN ITEMS libstdc++.a libgcc.a libgcc_eh.a)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${library}
                  OUTPUT_VARIABLE library_path OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND ${DPKG_QUERY} -S ${library_path} OUTPUT_VARIABLE owner
                  RESULT_VARIABLE status ERROR_QUIET)
  if(NOT status EQUAL 0)
    message(STATUS "deb: ${library_path} belongs to no Debian package; no target deb")
    return()
  endif()
  string(REGEX REPLACE ":.*" "" owner "${owner}")
  execute_process(COMMAND ${DPKG_QUERY} -W "-f=\${source:Package} (= \${source:Version})"
                          ${owner}
                  OUTPUT_VARIABLE source COMMAND_ERROR_IS_FATAL ANY)
  list(APPEND static_built_using "${source}")
endforeach()
list(REMOVE_DUPLICATES static_built_using)
list(JOIN static_built_using ", " static_built_using)

set(deb_file ${CMAKE_CURRENT_BINARY_DIR}/dockward_${PROJECT_VERSION}_${deb_architecture}.deb)
set(deb_root ${CMAKE_CURRENT_BINARY_DIR}/deb-root)
add_custom_target(
  deb
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${deb_root}
  COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${deb_root} ${CMAKE_COMMAND} --install
          ${CMAKE_CURRENT_BINARY_DIR} --prefix /usr
  COMMAND
    ${CMAKE_COMMAND} -D ROOT=${deb_root} -D OUTPUT=${deb_file}
    -D OBJDUMP=${CMAKE_OBJDUMP} -D STRIP=${CMAKE_STRIP} -D DPKG_DEB=${DPKG_DEB} -D CONTROL_IN=${packaging_dir}/control.in
    -D LINTIAN_OVERRIDES=${packaging_dir}/lintian-overrides -D VERSION=${PROJECT_VERSION}
    -D ARCHITECTURE=${deb_architecture} -D MAINTAINER=${DOCKWARD_MAINTAINER}
    -D STATIC_BUILT_USING=${static_built_using} -P ${PROJECT_SOURCE_DIR}/cmake/BuildDeb.cmake
  BYPRODUCTS ${deb_file}
  COMMENT "Building ${deb_file}"
  VERBATIM)
add_dependencies(deb dockward dockward-ports dockward_docs dockward_completions)
