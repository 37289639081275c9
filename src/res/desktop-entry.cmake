# Run by `cmake --install` (and by CPack): writes the menu entry and the
# thumbnailer for the prefix being installed into and installs them. Under /usr the programs are on
# every PATH and the entry names them bare, as desktop entries do; under any
# other prefix (/usr/local, /opt/..., ~/.local) Exec and TryExec carry the full
# path, so the entry starts the program even when that bin/ folder is not on
# PATH (a launcher hides an entry whose TryExec it cannot find). The
# thumbnailer names peekar-tool by the same rule: file managers split its
# Exec line as a shell would, after the entry's escapes are undone.
#
# Set by the install code before this runs: PEEKAR_DESKTOP_TEMPLATE (the entry
# with @PEEKAR_EXEC@ and @PEEKAR_TRYEXEC@ left to fill), PEEKAR_DESKTOP_NAME,
# PEEKAR_BINDIR, PEEKAR_APPLICATIONS_DIR, PEEKAR_WORK_DIR, and the
# thumbnailer's PEEKAR_THUMBNAILER_TEMPLATE (@PEEKAR_TOOL_EXEC@ and
# @PEEKAR_TOOL_TRYEXEC@ left to fill) and PEEKAR_THUMBNAILERS_DIR.

function(peekar_full_install_path relative out)
  if(IS_ABSOLUTE "${relative}")
    set(${out} "${relative}" PARENT_SCOPE)
  else()
    set(${out} "${CMAKE_INSTALL_PREFIX}/${relative}" PARENT_SCOPE)
  endif()
endfunction()

# The program as one argument of an Exec line: quoted when it holds a
# reserved character, with ", `, $ and \ escaped inside the quotes and % as
# %% (field codes), then the backslashes doubled as every string value's are.
function(peekar_exec_argument path out)
  set(argument "${path}")
  if(argument MATCHES "[ \t'\"\\\\><~|&;$*?#()`]")
    string(REPLACE "\\" "\\\\" argument "${argument}")
    string(REPLACE "\"" "\\\"" argument "${argument}")
    string(REPLACE "`" "\\`" argument "${argument}")
    string(REPLACE "$" "\\$" argument "${argument}")
    set(argument "\"${argument}\"")
  endif()
  string(REPLACE "%" "%%" argument "${argument}")
  string(REPLACE "\\" "\\\\" argument "${argument}")
  set(${out} "${argument}" PARENT_SCOPE)
endfunction()

# TryExec is a plain string value: backslashes doubled, a leading space as \s.
function(peekar_string_value text out)
  string(REPLACE "\\" "\\\\" value "${text}")
  string(REGEX REPLACE "^ " "\\\\s" value "${value}")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

peekar_full_install_path("${PEEKAR_BINDIR}" bindir)
peekar_full_install_path("${PEEKAR_APPLICATIONS_DIR}" applications)
peekar_full_install_path("${PEEKAR_THUMBNAILERS_DIR}" thumbnailers)
if(bindir MATCHES "[\n\r]")
  message(FATAL_ERROR "a menu entry cannot name a program folder with a line break: ${bindir}")
endif()
if(bindir STREQUAL "/usr/bin")
  set(PEEKAR_EXEC peekar)
  set(PEEKAR_TRYEXEC peekar)
  set(PEEKAR_TOOL_EXEC peekar-tool)
  set(PEEKAR_TOOL_TRYEXEC peekar-tool)
else()
  peekar_exec_argument("${bindir}/peekar" PEEKAR_EXEC)
  peekar_string_value("${bindir}/peekar" PEEKAR_TRYEXEC)
  peekar_exec_argument("${bindir}/peekar-tool" PEEKAR_TOOL_EXEC)
  peekar_string_value("${bindir}/peekar-tool" PEEKAR_TOOL_TRYEXEC)
endif()

# One written entry per destination, so installs into several places at once
# never share a file.
string(MD5 destination "$ENV{DESTDIR}${applications}")
set(entry "${PEEKAR_WORK_DIR}/${destination}/${PEEKAR_DESKTOP_NAME}")
configure_file("${PEEKAR_DESKTOP_TEMPLATE}" "${entry}" @ONLY)
file(INSTALL DESTINATION "${applications}" TYPE FILE FILES "${entry}")

string(MD5 destination "$ENV{DESTDIR}${thumbnailers}")
set(thumbnailer "${PEEKAR_WORK_DIR}/${destination}/peekar.thumbnailer")
configure_file("${PEEKAR_THUMBNAILER_TEMPLATE}" "${thumbnailer}" @ONLY)
file(INSTALL DESTINATION "${thumbnailers}" TYPE FILE FILES "${thumbnailer}")
