// Writing a file whole or not at all.
//
// The bytes go to a new temporary file in the target's folder, which is then
// renamed over the target. A failed write (a full disk, a file-size limit, a
// read-only folder) removes the temporary file and leaves any old file as it
// was; a reader never sees a half-written file. The rename replaces a
// symbolic link at the target with the new file: it never writes through the
// link into the file it points to. An existing target keeps its permission
// bits; a new one gets 0666 less the umask. When an existing file is
// replaced, the new bytes reach the disk before the rename, so that a crash
// cannot leave an empty file where a good one was.
#pragma once

#include <initializer_list>
#include <string>

#include "platform/byte_span.h"

namespace peekar {

// Writes the parts one after another as the whole content of `path`. False
// (errno set) when the file could not be written; `path` is then untouched.
bool ReplaceFile(const std::string& path, std::initializer_list<ByteSpan> parts);

}  // namespace peekar
