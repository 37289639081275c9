// GIO's headers use names that Qt defines as macros: this file includes no Qt.
#include "panel/file_removal.h"

#include <gio/gio.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_open.h"

namespace peekar {

namespace {

RemovalFault FaultOf(int code, bool trashing) {
    switch (code) {
    case G_IO_ERROR_NOT_FOUND: return RemovalFault::NotFound;
    case G_IO_ERROR_PERMISSION_DENIED: return RemovalFault::AccessDenied;
    case G_IO_ERROR_BUSY: return RemovalFault::Busy;
    case G_IO_ERROR_READ_ONLY: return RemovalFault::ReadOnly;
    case G_IO_ERROR_NO_SPACE: return RemovalFault::NoSpace;
    case G_IO_ERROR_FILENAME_TOO_LONG: return RemovalFault::TooLong;
    case G_IO_ERROR_NOT_SUPPORTED: return RemovalFault::NotSupported;
    // Anything else on the way to the trash is the trash's fault: a trash
    // folder that cannot be made or written, or none on this file system.
    default: return trashing ? RemovalFault::NoTrash : RemovalFault::Other;
    }
}

}  // namespace

RemovalResult MoveFileToTrash(const std::string& path) {
    // The path goes to GIO as the file system's bytes, never through text.
    GFile* file = g_file_new_for_path(path.c_str());
    GError* error = nullptr;
    const bool done = g_file_trash(file, nullptr, &error);
    g_object_unref(file);
    RemovalResult result;
    if (done) return result;
    if (error != nullptr && error->domain == G_IO_ERROR) {
        result.fault = FaultOf(error->code, true);
    } else {
        result.fault = RemovalFault::NoTrash;
    }
    if (error != nullptr) {
        result.detail = error->message;
        g_error_free(error);
    }
    return result;
}

RemovalResult RemoveFileForGood(const std::string& path) {
    RemovalResult result;
    // Through the folder's descriptor, so that a path longer than the
    // system's limit (a deep tree the search went through) is removed too.
    std::string leaf;
    const UniqueFd folder = OpenParentFolder(path, &leaf);
    if (folder && ::unlinkat(folder.get(), leaf.c_str(), 0) == 0) return result;
    const int why = errno;
    result.fault = FaultOf(g_io_error_from_errno(why), false);
    result.detail = g_strerror(why);
    return result;
}

bool NameStillThere(const std::string& path) {
    std::string leaf;
    const UniqueFd folder = OpenParentFolder(path, &leaf);
    struct stat st {};
    return folder && ::fstatat(folder.get(), leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

}  // namespace peekar
