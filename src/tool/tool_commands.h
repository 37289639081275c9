// The commands of peekar-tool, one file each. Each takes the arguments after
// the command name and returns the process exit status.
#pragma once

namespace peekar::tool {

// Exit status of a command whose output file could not be written (EX_IOERR
// of sysexits.h); it stands apart from every decoder result code.
inline constexpr int kExitCannotWrite = 74;

int RunJpeg(int argc, char** argv);
int RunBmp(int argc, char** argv);
int RunGif(int argc, char** argv);
int RunIcons(int argc, char** argv);
int RunIco(int argc, char** argv);
int RunFrame(int argc, char** argv);
int RunSearch(int argc, char** argv);

}  // namespace peekar::tool
