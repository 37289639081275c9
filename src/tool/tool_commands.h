// The commands of peekar-tool, one file each. Each takes the arguments after
// the command name and returns the process exit status.
#pragma once

#include "tool/tool_messages.h"

namespace peekar::tool {

int RunJpeg(int argc, char** argv);
int RunBmp(int argc, char** argv);
int RunGif(int argc, char** argv);
int RunIcons(int argc, char** argv);
int RunIco(int argc, char** argv);
int RunFrame(int argc, char** argv);
int RunSearch(int argc, char** argv);
int RunThumbnail(int argc, char** argv);

}  // namespace peekar::tool
