# `cpack -G DEB` in a configured build folder (see `make deb`): one package,
# peekar, installed under /usr. Library dependencies come from
# dpkg-shlibdeps and, for the libraries opened when needed, from their
# packages' shlibs entries; the runtime pieces no library links are named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME peekar)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Peekar developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "quick viewer for the icons, pictures, sounds and videos of a folder tree")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(PEEKAR_MAINTAINER "Peekar developers <peekar@tobelu.jp>" CACHE STRING "Maintainer field of the Debian package")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PEEKAR_MAINTAINER}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The extended description; CPack puts the summary above it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Peekar is a quick viewer with Japanese texts. Pick a folder and one kind of
file (icons, bitmaps, WAV, cursors, GIF, JPEG, MIDI, AVI, other videos); it
lists every such file of the whole folder tree and shows the results: icons
and cursors (also those inside Windows programs and libraries) as a grid with
animated cursors moving, pictures one at a time with GIF animation and a
slideshow, sounds and videos played one after the other.
.
Icons and cursor frames can be saved as icon files, JPEG pictures converted
into BMP files, and pictures made the desktop wallpaper. peekar-tool runs the
decoders and the folder search from the command line.")
# Playback runs on GStreamer plugins, MIDI through the fluidsynth plugin and a
# General MIDI SoundFont, and sound goes out through ALSA where no sound server
# (PulseAudio, PipeWire) runs; the panel's Japanese texts need a Japanese font,
# the toolkit's own dialogs its Japanese translations, and windows a platform
# plugin: X11's, and Wayland's for sessions without XWayland; the tenth kind's
# pictures need the image format plugins.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-plugins-bad, gstreamer1.0-plugins-ugly, gstreamer1.0-libav, gstreamer1.0-x, gstreamer1.0-alsa, timgm6mb-soundfont, fonts-ipafont-gothic, qt6-translations-l10n, qt6-qpa-plugins, qt6-wayland, qt6-image-formats-plugins")

# libpng and libjpeg are opened when first needed (cmake/CodecLibraries.cmake),
# so dpkg-shlibdeps does not see them in the programs. Their dependencies are
# what it would have written: the shlibs entry of the package that holds
# each library.
function(peekar_shlibs_dependency variable soname file)
  set(${variable} "" PARENT_SCOPE)
  if(NOT soname MATCHES "^(.+)\\.so\\.(.+)$")
    return()
  endif()
  set(entry "${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ")
  execute_process(COMMAND dpkg-query -S ${file} OUTPUT_VARIABLE owner RESULT_VARIABLE status ERROR_QUIET)
  if(NOT status EQUAL 0 OR NOT owner MATCHES "^([^:]+)")
    return()
  endif()
  set(package ${CMAKE_MATCH_1})
  execute_process(COMMAND dpkg-query --control-show ${package} shlibs
    OUTPUT_VARIABLE shlibs RESULT_VARIABLE status ERROR_QUIET)
  if(status EQUAL 0)
    string(REPLACE "\n" ";" lines "${shlibs}")
    foreach(line IN LISTS lines)
      string(FIND "${line}" "${entry}" at)
      if(at EQUAL 0)
        string(LENGTH "${entry}" skip)
        string(SUBSTRING "${line}" ${skip} -1 dependency)
        set(${variable} "${dependency}" PARENT_SCOPE)
        return()
      endif()
    endforeach()
  endif()
  set(${variable} ${package} PARENT_SCOPE)
endfunction()

foreach(library LIBPNG LIBJPEG)
  peekar_shlibs_dependency(dependency ${PEEKAR_${library}_SONAME} ${PEEKAR_${library}_FILE})
  if(dependency)
    string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", ${dependency}")
  else()
    message(WARNING "no package found for ${PEEKAR_${library}_SONAME}; the Debian package will not depend on it")
  endif()
endforeach()

include(CPack)
