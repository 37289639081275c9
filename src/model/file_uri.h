// file:// URIs of paths, byte for byte: every byte of the path that is not
// an unreserved URI character or '/' is written as %XX, so a name that is
// not valid UTF-8 keeps its bytes (0x82 0xA0 becomes %82%A0).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace peekar {

// "file://" followed by the absolute path, percent-encoded as above.
std::string FileUriFromPath(std::string_view path);

// The path bytes of a file URI with an empty or "localhost" host whose path
// is absolute. Nothing when the text is no such URI, holds a malformed
// escape or would put a zero byte into the path.
std::optional<std::string> PathFromFileUri(std::string_view uri);

}  // namespace peekar
