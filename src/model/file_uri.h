// file:// URIs of paths, byte for byte, by GLib's rule (the one GIO and the
// desktop's file managers use): every byte of the path that a URI path may
// not hold as it is is written as %XX, so a name that is not valid UTF-8
// keeps its bytes (0x82 0xA0 becomes %82%A0).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace peekar {

// "file://" followed by the absolute path, percent-encoded as above; empty
// for a path that is not absolute.
std::string FileUriFromPath(std::string_view path);

// The path bytes of a file URI with an empty or "localhost" host whose path
// is absolute. Nothing when the text is no such URI, holds a malformed
// escape, a '#' or an escaped '/', or would put a zero byte into the path.
std::optional<std::string> PathFromFileUri(std::string_view uri);

}  // namespace peekar
