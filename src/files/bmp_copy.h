// CopyBmpFile: the unreduced copy of a BMP file that the loader writes
// (its bytes from 14 on behind a new file header: bfSize the real length,
// reserved words 0), made without reading the picture into memory. Only
// the bytes that decide whether the loader accepts the file are read; the
// rest go from file to file in the kernel where it can, through one small
// buffer where it cannot.
#pragma once

#include <string>

#include "codecs/packed_dib.h"

namespace peekar {

// Copies the BMP file at `path` to `copyPath` when the loader would accept
// it (BmpAccepted) and gives what became of the copy: NotMade when the
// file cannot be read or is not accepted, Written, or Failed (errno says
// why; any old file at copyPath stays).
CopyOutcome CopyBmpFile(const std::string& path, const std::string& copyPath);

}  // namespace peekar
