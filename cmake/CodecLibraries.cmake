# libpng and libjpeg: the programs take their headers from pkg-config but do
# not link them; they open them by soname when a file first needs them
# (src/platform/shared_library.h). The sonames are read from the libraries
# the headers belong to, so they always match the headers the code was
# compiled against.
#
# Sets PEEKAR_LIBPNG_SONAME, PEEKAR_LIBJPEG_SONAME and, for the package's
# dependencies, PEEKAR_LIBPNG_FILE and PEEKAR_LIBJPEG_FILE (the libraries'
# real files).
find_package(PkgConfig REQUIRED)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(JPEG REQUIRED IMPORTED_TARGET libjpeg)

function(peekar_codec_library prefix pkg_libraries)
  list(GET pkg_libraries 0 library)
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${library}
    OUTPUT_VARIABLE dump RESULT_VARIABLE status ERROR_QUIET)
  if(NOT status EQUAL 0 OR NOT dump MATCHES "SONAME +([^ \n]+)")
    message(FATAL_ERROR "cannot read the soname of ${library} (objdump: ${CMAKE_OBJDUMP})")
  endif()
  set(${prefix}_SONAME ${CMAKE_MATCH_1} PARENT_SCOPE)
  file(REAL_PATH ${library} real)
  set(${prefix}_FILE ${real} PARENT_SCOPE)
endfunction()

peekar_codec_library(PEEKAR_LIBPNG "${PNG_LINK_LIBRARIES}")
peekar_codec_library(PEEKAR_LIBJPEG "${JPEG_LINK_LIBRARIES}")
message(STATUS "opened when needed: ${PEEKAR_LIBPNG_SONAME}, ${PEEKAR_LIBJPEG_SONAME}")

# The codec libraries' headers only, for code that calls them through
# the loaded functions.
add_library(peekar_codec_headers INTERFACE)
target_include_directories(peekar_codec_headers SYSTEM INTERFACE ${PNG_INCLUDE_DIRS} ${JPEG_INCLUDE_DIRS})
target_compile_definitions(peekar_codec_headers INTERFACE
  PEEKAR_LIBPNG_SONAME="${PEEKAR_LIBPNG_SONAME}"
  PEEKAR_LIBJPEG_SONAME="${PEEKAR_LIBJPEG_SONAME}")
