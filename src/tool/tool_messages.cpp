/*
 * Prints the one-line error messages to stderr and hands back the exit status that goes with each,
 * so a command can report and return in one statement. CannotWrite and CannotRead work out a
 * reason and leave the printing to FileError.
 */
#include "tool/tool_messages.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/file_open.h"

namespace peekar::tool {

int UsageError(const char* command, const std::string& message) {
    // A null command drops both the name and the space before it, leaving "peekar-tool: MESSAGE".
    std::fprintf(stderr, "peekar-tool%s%s: %s. Try 'peekar-tool --help'.\n", command ? " " : "",
                 command ? command : "", message.c_str());
    return kExitUsage;
}

int FileError(const char* command, const std::string& file, const std::string& reason, int status) {
    std::fprintf(stderr, "peekar-tool %s: '%s': %s\n", command, file.c_str(), reason.c_str());
    return status;
}

int CannotWrite(const char* command, const std::string& file, int error) {
    // The writer refuses what it may neither replace nor write into with EINVAL.
    const std::string reason = error == EINVAL ? "not a regular file, character device or FIFO" : std::strerror(error);
    return FileError(command, file, "cannot write: " + reason, kExitCannotWrite);
}

int CannotRead(const char* command, const std::string& file, const std::string& fallback, int status) {
    // Cleared first so that the value read after a failed open is not left over from an earlier
    // call.
    errno = 0;
    if (!OpenRegularFile(file)) {
        const int error = errno;
        const std::string reason = error == EINVAL ? "not a regular file" : std::strerror(error);
        return FileError(command, file, "cannot read: " + reason, status);
    }
    return FileError(command, file, fallback, status);
}

bool IsStandardStream(const char* operand) { return std::strcmp(operand, "-") == 0; }

}  // namespace peekar::tool
