// The one-line messages of peekar-tool and the exit statuses they go with:
// 2 for a usage error, 74 for an output that cannot be written, and the
// command's own status for an input it cannot use. Every line names the
// command and, where there is one, the file and the reason.
#pragma once

#include <string>

namespace peekar::tool {

// Exit status of a command whose output file could not be written (EX_IOERR
// of sysexits.h); it stands apart from every decoder result code.
inline constexpr int kExitCannotWrite = 74;

// Exit status of a usage error: an unknown option, a missing or extra
// argument, an output of "-".
inline constexpr int kExitUsage = 2;

// "peekar-tool COMMAND: MESSAGE. Try 'peekar-tool --help'."; returns kExitUsage.
int UsageError(const char* command, const std::string& message);

// "peekar-tool COMMAND: 'FILE': REASON"; returns `status`.
int FileError(const char* command, const std::string& file, const std::string& reason, int status);

// The output at `file` could not be written, for the reason `error` (an
// errno value); returns kExitCannotWrite.
int CannotWrite(const char* command, const std::string& file, int error);

// The input at `file` could not be read: the reason is found by opening it
// again (errno of the failing open), or `fallback` when it opens.
int CannotRead(const char* command, const std::string& file, const std::string& fallback, int status);

// True for an output operand of "-", which peekar-tool refuses: its outputs
// are files it replaces whole, which standard output cannot be.
bool IsStandardStream(const char* operand);

}  // namespace peekar::tool
