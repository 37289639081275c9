// Files for the JPEG tests made at test time: a scratch folder removed at
// the end, whole-file reads and writes, and JPEG files cjpeg makes from a
// picture with edges, gradients and fine detail in every channel.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace peekar::jpegtest {

class TempDir {
public:
    TempDir() {
        char pattern[] = "/tmp/peekar-jpeg-XXXXXX";
        m_path = ::mkdtemp(pattern);
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

inline std::vector<std::uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteAll(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A PPM of a picture with edges, gradients and fine detail in every channel.
inline void WriteSource(const std::string& path, int w, int h) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << w << " " << h << "\n255\n";
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const unsigned char px[3] = {
                static_cast<unsigned char>(x * 255 / (w > 1 ? w - 1 : 1)),
                static_cast<unsigned char>((x / 4 + y / 3) % 2 ? 220 : 30),
                static_cast<unsigned char>((x * x + 3 * y * y) & 0xFF)};
            out.write(reinterpret_cast<const char*>(px), 3);
        }
    }
}

// The JPEG file cjpeg makes with `options` from a w x h source, as `name`.jpg
// in `dir`; its path, or empty when cjpeg fails.
inline std::string MakeWithCjpeg(const TempDir& dir, const std::string& name, const std::string& options,
                                 int w, int h) {
    const std::string source = dir / (name + ".ppm");
    const std::string jpeg = dir / (name + ".jpg");
    WriteSource(source, w, h);
    const std::string cmd = "cjpeg " + options + " -outfile '" + jpeg + "' '" + source + "'";
    return std::system(cmd.c_str()) == 0 ? jpeg : std::string();
}

}  // namespace peekar::jpegtest
