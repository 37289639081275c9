// Running the command-line tools that tests compare Peekar against (djpeg,
// cjpeg, gifbuild and the like): whether one is installed, and its output.
#pragma once

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace peertools {

inline bool Have(const char* tool) {
    const std::string cmd = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// Standard output of a shell command (empty when it cannot be started).
inline std::string Run(const std::string& cmd) {
    std::string out;
    if (std::FILE* p = ::popen(cmd.c_str(), "r")) {
        std::array<char, 65536> buf;
        std::size_t n;
        while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
        ::pclose(p);
    }
    return out;
}

}  // namespace peertools
