#include "model/file_uri.h"

#include <glib.h>

#include <memory>

namespace peekar {

namespace {

struct GFreeDeleter {
    void operator()(void* p) const { g_free(p); }
};
using GlibText = std::unique_ptr<char, GFreeDeleter>;

}  // namespace

std::string FileUriFromPath(std::string_view path) {
    const std::string copy(path);  // GLib wants a terminated string
    const GlibText uri(g_filename_to_uri(copy.c_str(), nullptr, nullptr));
    return uri ? std::string(uri.get()) : std::string();
}

std::optional<std::string> PathFromFileUri(std::string_view uri) {
    // A URI with a zero byte in it is no text GLib could be handed.
    if (uri.find('\0') != std::string_view::npos) return std::nullopt;
    const std::string copy(uri);
    char* host = nullptr;
    const GlibText path(g_filename_from_uri(copy.c_str(), &host, nullptr));
    const GlibText hostName(host);
    // Only files of this machine: no host, or "localhost".
    if (!path || (hostName && std::string_view(hostName.get()) != "localhost")) return std::nullopt;
    return std::string(path.get());
}

}  // namespace peekar
