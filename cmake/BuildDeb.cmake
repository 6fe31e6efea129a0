# Builds the Debian package from the tree installed under ROOT; run by the target `deb` with
# cmake -P. The package depends on the C library alone: no installed program may need another
# shared library, and the version they need is the newest of the C library's symbol versions
# that any of them uses.

file(GLOB programs LIST_DIRECTORIES false ${ROOT}/usr/bin/*)
set(glibc_versions "")
foreach(program IN LISTS programs)
  execute_process(COMMAND ${OBJDUMP} -p ${program} OUTPUT_VARIABLE headers
                  COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "NEEDED +[^\n]+" needed "${headers}")
  foreach(entry IN LISTS needed)
    string(REGEX REPLACE "^NEEDED +" "" library "${entry}")
    if(NOT library MATCHES "^(libc|libm|ld-linux[-a-z0-9_]*|ld64)\\.so\\.[0-9]+$")
      message(FATAL_ERROR "${program} needs ${library}, but the package may depend on the C "
                          "library alone: build it optimised, with DOCKWARD_STATIC_CXX_RUNTIME "
                          "on")
    endif()
  endforeach()
  string(REGEX MATCHALL "GLIBC_[0-9][0-9.]*" program_glibc_versions "${headers}")
  list(APPEND glibc_versions ${program_glibc_versions})
  # Stripped as Debian strips programs, with the compiler's notes removed too.
  execute_process(COMMAND ${STRIP} --remove-section=.comment --remove-section=.note ${program}
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
list(TRANSFORM glibc_versions REPLACE "^GLIBC_" "")
list(SORT glibc_versions COMPARE NATURAL ORDER DESCENDING)
list(GET glibc_versions 0 newest_glibc)
set(DOCKWARD_DEPENDS "libc6 (>= ${newest_glibc})")

file(INSTALL ${LINTIAN_OVERRIDES} DESTINATION ${ROOT}/usr/share/lintian/overrides
     RENAME dockward)

# Every file's checksum, and the installed size as dpkg counts it: kibibytes, rounded up per
# file.
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${ROOT} ${ROOT}/*)
list(SORT files)
set(md5sums "")
set(DOCKWARD_INSTALLED_SIZE 0)
foreach(file IN LISTS files)
  file(MD5 ${ROOT}/${file} md5)
  string(APPEND md5sums "${md5}  ${file}\n")
  file(SIZE ${ROOT}/${file} size)
  math(EXPR DOCKWARD_INSTALLED_SIZE "${DOCKWARD_INSTALLED_SIZE} + (${size} + 1023) / 1024")
endforeach()

set(DOCKWARD_VERSION ${VERSION})
set(DOCKWARD_ARCHITECTURE ${ARCHITECTURE})
set(DOCKWARD_MAINTAINER ${MAINTAINER})
set(DOCKWARD_STATIC_BUILT_USING ${STATIC_BUILT_USING})
file(MAKE_DIRECTORY ${ROOT}/DEBIAN)
configure_file(${CONTROL_IN} ${ROOT}/DEBIAN/control @ONLY)
file(WRITE ${ROOT}/DEBIAN/md5sums "${md5sums}")

execute_process(COMMAND ${DPKG_DEB} --root-owner-group --build ${ROOT} ${OUTPUT}
                COMMAND_ERROR_IS_FATAL ANY)
