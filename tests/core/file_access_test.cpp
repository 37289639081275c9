// Opening, reading and replacing files: only regular files are ever read
// (a FIFO is refused at once, never waited on), paths longer than the system
// limit work through a chain of folder descriptors, and a write either
// replaces the target whole or leaves it as it was.
#include <gtest/gtest.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <grp.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "codecs/bmp_file.h"
#include "codecs/gif_file.h"
#include "codecs/icon_writer.h"
#include "codecs/jpeg_decoder.h"
#include "codecs/jpeg_file.h"
#include "platform/file_bytes.h"
#include "platform/file_open.h"
#include "platform/file_replace.h"
#include "codecs/icon_byte_source.h"
#include "files/icon_extract.h"
#include "files/icon_files.h"
#include "files/file_source.h"
#include "files/picture_files.h"

namespace fs = std::filesystem;
using namespace peekar;

namespace {

class FileAccess : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/peekar-file-access-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        // A deep tree is removed folder by folder from the bottom, since its
        // paths are too long for one call.
        if (!m_deepRoot.empty()) RemoveDeep(m_deepRoot);
        fs::remove_all(m_dir, ignored);
    }

    std::string Path(const std::string& name) const { return m_dir + "/" + name; }

    static void Write(const std::string& path, const std::string& bytes) {
        ASSERT_TRUE(ReplaceFile(path, {ByteSpan(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                                bytes.size())}))
            << path.size() << " bytes of path, errno " << errno;
    }
    static std::string Contents(const std::string& path) {
        const FileBytes file = FileBytes::Read(path, 1 << 20);
        EXPECT_TRUE(file.ok());
        return std::string(reinterpret_cast<const char*>(file.bytes().data()), file.size());
    }

    // A folder chain below m_dir whose full path is longer than PATH_MAX;
    // returns the deepest folder's path. Made with mkdirat along the chain.
    std::string MakeDeepFolder() {
        const std::string name(200, 'd');
        std::string path = m_dir;
        int dir = ::open(m_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        EXPECT_GE(dir, 0);
        m_deepRoot = m_dir + "/" + name;
        while (path.size() <= PATH_MAX + 500) {
            EXPECT_EQ(::mkdirat(dir, name.c_str(), 0700), 0);
            const int next = ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            EXPECT_GE(next, 0);
            ::close(dir);
            dir = next;
            path += "/" + name;
        }
        ::close(dir);
        return path;
    }

    static void RemoveDeep(const std::string& top) {
        std::vector<int> chain{::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
        const std::string name(200, 'd');
        // Down to the deepest folder, removing the files met on the way up.
        while (chain.back() >= 0) {
            const int next = ::openat(chain.back(), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (next < 0) break;
            chain.push_back(next);
        }
        for (std::size_t i = chain.size(); i-- > 0;) {
            if (DIR* d = ::fdopendir(::dup(chain[i]))) {
                while (dirent* e = ::readdir(d)) {
                    if (e->d_type != DT_DIR) ::unlinkat(chain[i], e->d_name, 0);
                }
                ::closedir(d);
            }
            if (i > 0) ::unlinkat(chain[i - 1], name.c_str(), AT_REMOVEDIR);
            ::close(chain[i]);
        }
        ::rmdir(top.c_str());
    }

    std::string m_dir;
    std::string m_deepRoot;
};

TEST_F(FileAccess, OnlyRegularFilesOpen) {
    Write(Path("plain.jpg"), "bytes");
    ASSERT_EQ(::mkfifo(Path("fifo.jpg").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("plain.jpg", Path("link.jpg").c_str()), 0);
    ASSERT_EQ(::symlink("missing.jpg", Path("broken.jpg").c_str()), 0);
    ASSERT_EQ(::symlink("fifo.jpg", Path("fifo-link.jpg").c_str()), 0);
    fs::create_directory(Path("folder.jpg"));
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = Path("socket.jpg");
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    struct Case { std::string path; bool opens; };
    const Case cases[] = {
        {Path("plain.jpg"), true},       {Path("link.jpg"), true},
        {Path("fifo.jpg"), false},       {Path("fifo-link.jpg"), false},
        {Path("broken.jpg"), false},     {Path("folder.jpg"), false},
        {socketPath, false},             {"/dev/zero", false},
        {Path("missing.jpg"), false},    {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const UniqueFd fd = OpenRegularFile(c.path);
        EXPECT_EQ(static_cast<bool>(fd), c.opens);
        if (fd) {
            // The descriptor reads as usual: blocking mode is back.
            EXPECT_EQ(::fcntl(fd.get(), F_GETFL) & O_NONBLOCK, 0);
        }
        EXPECT_EQ(FileBytes::Read(c.path, 1 << 20).ok(), c.opens);
    }
    ::close(sock);
}

// Every reader and writer refuses a FIFO with its "cannot open" result;
// none of them waits for a writer (the test would hang if one did).
TEST_F(FileAccess, EveryReaderRefusesAFifo) {
    const std::string fifo = Path("x.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(ReadJpegFile(fifo, nullptr, nullptr, nullptr, 0, nullptr, nullptr), kJpegCannotOpen);
    GifFrameSet frames;
    EXPECT_EQ(ReadGifFile(fifo, nullptr, &frames, nullptr), 1);
    PackedDib dib;
    EXPECT_EQ(ReadBmpFile(fifo, nullptr, nullptr, nullptr, 0, nullptr, &dib), 0);
    EXPECT_TRUE(dib.empty());
    EXPECT_EQ(FileSource::Open(fifo), nullptr);
    EXPECT_EQ(ExtractIconCount(fifo), 0);
    EXPECT_EQ(ExtractIcon(fifo, 0), nullptr);
}

TEST_F(FileAccess, ReadsWholeFilesWithinTheLimit) {
    Write(Path("ten"), "0123456789");
    EXPECT_EQ(Contents(Path("ten")), "0123456789");
    EXPECT_EQ(FileBytes::Read(Path("ten"), 10).status(), FileBytes::Status::Ok);
    EXPECT_EQ(FileBytes::Read(Path("ten"), 9).status(), FileBytes::Status::TooLarge);
    Write(Path("empty"), "");
    const FileBytes empty = FileBytes::Read(Path("empty"), 0);
    EXPECT_TRUE(empty.ok());
    EXPECT_EQ(empty.size(), 0u);
    EXPECT_EQ(FileBytes::Read(Path("missing"), 10).status(), FileBytes::Status::CannotOpen);
}

TEST_F(FileAccess, ReadsEveryByteWhateverKindOfBufferHoldsIt) {
    // Small files go to the heap, from 1 MiB to fresh pages, from 4 MiB to
    // large pages: each byte must come back, the last ones included.
    const std::size_t sizes[] = {1, 4095, (1u << 20) - 1, 1u << 20, (4u << 20) - 1, 4u << 20,
                                 (6u << 20) + 3};
    for (const std::size_t size : sizes) {
        std::string content(size, '\0');
        std::uint32_t x = static_cast<std::uint32_t>(size);
        for (char& c : content) {
            x = x * 1664525u + 1013904223u;
            c = static_cast<char>(x >> 24);
        }
        Write(Path("sized"), content);
        const FileBytes file = FileBytes::Read(Path("sized"), size);
        ASSERT_TRUE(file.ok()) << size;
        ASSERT_EQ(file.size(), size);
        EXPECT_EQ(std::memcmp(content.data(), file.bytes().data(), size), 0) << size;
    }
}

TEST_F(FileAccess, PathsLongerThanTheSystemLimitWork) {
    const std::string deep = MakeDeepFolder();
    ASSERT_GT(deep.size(), static_cast<std::size_t>(PATH_MAX));
    const std::string file = deep + "/picture.jpg";
    Write(file, "deep bytes");
    EXPECT_EQ(Contents(file), "deep bytes");
    EXPECT_TRUE(OpenRegularFile(file));
    EXPECT_TRUE(OpenFolder(deep));
    std::string leaf;
    const UniqueFd parent = OpenParentFolder(file, &leaf);
    ASSERT_TRUE(parent);
    EXPECT_EQ(leaf, "picture.jpg");
    struct stat st {};
    EXPECT_EQ(::fstatat(parent.get(), leaf.c_str(), &st, 0), 0);
    EXPECT_EQ(st.st_size, 10);
    // A replaced deep file is replaced, not appended to.
    Write(file, "new");
    EXPECT_EQ(Contents(file), "new");
    // Relative paths too, and "." and ".." steps mean what they mean.
    const std::string relative = deep.substr(m_dir.size() + 1) + "/../" + std::string(200, 'd') +
                                 "/./picture.jpg";
    const std::string cwd = fs::current_path();
    ASSERT_EQ(::chdir(m_dir.c_str()), 0);
    EXPECT_EQ(FileBytes::Read(relative, 100).ok(), true);
    ASSERT_EQ(::chdir(cwd.c_str()), 0);
}

TEST_F(FileAccess, ReplacingKeepsModeAndLeavesNothingElse) {
    const std::string target = Path("target.bmp");
    Write(target, "old");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    Write(target, "new contents");
    EXPECT_EQ(Contents(target), "new contents");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);
}

// A symbolic link at the target is followed, through chains of absolute
// and relative links into other folders, and the file at the end is
// replaced; every link stays a link. A link that points nowhere makes the
// file it names.
TEST_F(FileAccess, ALinkIsFollowedAndKept) {
    fs::create_directories(Path("dotfiles/deep"));
    const std::string real = Path("dotfiles/deep/peekar.ini");
    Write(real, "old settings");
    ASSERT_EQ(::chmod(real.c_str(), 0600), 0);
    ASSERT_EQ(::symlink("deep/peekar.ini", Path("dotfiles/relative.ini").c_str()), 0);
    ASSERT_EQ(::symlink(Path("dotfiles/relative.ini").c_str(), Path("absolute.ini").c_str()), 0);
    ASSERT_EQ(::symlink("absolute.ini", Path("first.ini").c_str()), 0);

    Write(Path("first.ini"), "new settings");
    EXPECT_EQ(Contents(real), "new settings");
    struct stat st {};
    for (const char* link : {"first.ini", "absolute.ini", "dotfiles/relative.ini"}) {
        ASSERT_EQ(::lstat(Path(link).c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << link;
    }
    ASSERT_EQ(::stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    // The temporary file was made beside the real file and is gone.
    EXPECT_EQ(std::distance(fs::directory_iterator(Path("dotfiles/deep")), fs::directory_iterator()), 1);

    ASSERT_EQ(::symlink("made-by-link.bmp", Path("dangling.bmp").c_str()), 0);
    Write(Path("dangling.bmp"), "made");
    EXPECT_EQ(Contents(Path("made-by-link.bmp")), "made");
    ASSERT_EQ(::lstat(Path("dangling.bmp").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));

    // A loop of links fails and changes nothing.
    ASSERT_EQ(::symlink("loop-b", Path("loop-a").c_str()), 0);
    ASSERT_EQ(::symlink("loop-a", Path("loop-b").c_str()), 0);
    const std::uint8_t byte = 0;
    errno = 0;
    EXPECT_FALSE(ReplaceFile(Path("loop-a"), {ByteSpan(&byte, 1)}));
    EXPECT_EQ(errno, ELOOP);
    ASSERT_EQ(::lstat(Path("loop-a").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

// What stands at the target that is not a regular file is never renamed
// over: a character device and a FIFO with a reader are written into, as a
// shell redirection would; a FIFO nobody reads fails at once; a socket is
// refused. Each keeps its kind.
TEST_F(FileAccess, ANodeAtTheTargetIsNeverReplaced) {
    const std::string bytes(5000, 'b');
    const ByteSpan span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());

    // A node of our own like /dev/null (only root may make one).
    const std::string null = Path("null");
    const bool haveDevice = ::mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    if (haveDevice) {
        EXPECT_TRUE(ReplaceFile(null, {span})) << std::strerror(errno);
    }

    const std::string fifo = Path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    errno = 0;
    EXPECT_FALSE(ReplaceFile(fifo, {span}));
    EXPECT_EQ(errno, ENXIO);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    EXPECT_TRUE(ReplaceFile(fifo, {span})) << std::strerror(errno);
    std::string got(bytes.size() + 1, '\0');
    EXPECT_EQ(::read(reader, got.data(), got.size()), static_cast<ssize_t>(bytes.size()));
    got.resize(bytes.size());
    EXPECT_EQ(got, bytes);
    ::close(reader);

    const std::string socketPath = Path("socket");
    const int sock = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    errno = 0;
    EXPECT_FALSE(ReplaceFile(socketPath, {span}));
    EXPECT_EQ(errno, EINVAL);
    ::close(sock);

    struct stat st {};
    if (haveDevice) {
        ASSERT_EQ(::lstat(null.c_str(), &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode));
    }
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_EQ(::lstat(socketPath.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    // No temporary file was left beside them.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), haveDevice ? 3 : 2);
    if (!haveDevice) GTEST_SKIP() << "mknod needs root: the character device case was not run";
}

// Runs `body` in a child process as the unprivileged user 65534 when the
// test runs as root (as itself otherwise); its exit status.
int AsUnprivileged(const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
                                 ::setresuid(65534, 65534, 65534) != 0))
            ::_exit(100);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A regular file the caller may not write is refused, even in a folder
// that would allow the rename; as root, a file of another user is
// replaced and stays that user's.
TEST_F(FileAccess, WritePermissionOfTheFileDecides) {
    ASSERT_EQ(::chmod(m_dir.c_str(), 0777), 0);
    const std::string target = Path("protected.bmp");
    const int status = AsUnprivileged([&] {
        const std::string old = "protected";
        if (!ReplaceFile(target, {ByteSpan(reinterpret_cast<const std::uint8_t*>(old.data()), old.size())}))
            return 1;
        if (::chmod(target.c_str(), 0444) != 0) return 2;
        const std::uint8_t byte = 'x';
        errno = 0;
        if (ReplaceFile(target, {ByteSpan(&byte, 1)})) return 3;
        return errno == EACCES ? 0 : 4;
    });
    ASSERT_EQ(status, 0);
    EXPECT_EQ(Contents(target), "protected");
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);

    if (::geteuid() != 0) GTEST_SKIP() << "the owner case needs root";
    struct stat before {};
    ASSERT_EQ(::stat(target.c_str(), &before), 0);
    Write(target, "root wrote this");
    struct stat after {};
    ASSERT_EQ(::stat(target.c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_mode & 07777, 0444u);
}

// The streaming writer: bytes written out of order land where they were
// put, and an uncommitted file leaves the old one.
TEST_F(FileAccess, FilesWrittenOutOfOrderOrAbandoned) {
    const std::string target = Path("rows.bmp");
    Write(target, "old");
    {
        ReplacingFile file;
        ASSERT_TRUE(file.Open(target));
        ASSERT_TRUE(file.Seekable());
        const std::string tail = "world", head = "hello ";
        ASSERT_TRUE(file.WriteAt(6, ByteSpan(reinterpret_cast<const std::uint8_t*>(tail.data()), tail.size())));
        ASSERT_TRUE(file.WriteAt(0, ByteSpan(reinterpret_cast<const std::uint8_t*>(head.data()), head.size())));
        EXPECT_EQ(Contents(target), "old");
        ASSERT_TRUE(file.Commit());
    }
    EXPECT_EQ(Contents(target), "hello world");
    {
        ReplacingFile file;
        ASSERT_TRUE(file.Open(target));
        const std::string bytes = "never";
        ASSERT_TRUE(file.Write(ByteSpan(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())));
    }
    EXPECT_EQ(Contents(target), "hello world");
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);
}

// Bytes copied from another file land after what was written, into a new
// file or a FIFO alike; a source that ends early fails the file, and the
// old one stays.
TEST_F(FileAccess, BytesCopiedFromAnotherFile) {
    const std::string source = Path("source");
    Write(source, "0123456789");
    const UniqueFd from = OpenRegularFile(source);
    ASSERT_TRUE(from);
    const std::string head = "head:";
    const ByteSpan headSpan(reinterpret_cast<const std::uint8_t*>(head.data()), head.size());
    struct Case {
        const char* name;
        std::uint64_t offset;
        std::uint64_t length;
        bool fifo;
        const char* expected;  // nullptr: the copy fails with EIO
    };
    const Case cases[] = {
        {"middle", 2, 5, false, "head:23456"},
        {"to the end", 0, 10, false, "head:0123456789"},
        {"nothing", 4, 0, false, "head:"},
        {"past the end", 8, 5, false, nullptr},
        {"into a FIFO", 3, 6, true, "head:345678"},
        {"into a FIFO, past the end", 6, 9, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string target = Path(c.fifo ? "fifo" : "copy");
        int reader = -1;
        if (c.fifo) {
            fs::remove(target);
            ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0);
            reader = ::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            ASSERT_GE(reader, 0);
        } else {
            Write(target, "old");
        }
        ReplacingFile file;
        ASSERT_TRUE(file.Open(target));
        ASSERT_TRUE(file.Write(headSpan));
        errno = 0;
        EXPECT_EQ(file.CopyFrom(from.get(), c.offset, c.length), c.expected != nullptr);
        if (!c.expected) {
            EXPECT_EQ(errno, EIO);
        }
        EXPECT_EQ(file.Commit(), c.expected != nullptr);
        if (c.fifo) {
            std::string got(64, '\0');
            const ssize_t n = ::read(reader, got.data(), got.size());
            ::close(reader);
            got.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
            // Whatever was written before a failure went through.
            if (c.expected) {
                EXPECT_EQ(got, c.expected);
            }
        } else {
            EXPECT_EQ(Contents(target), c.expected ? c.expected : "old");
        }
    }
    // Nothing but the source, the copy and the FIFO.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 3);
}

// Runs `write` in a child process whose files may not grow past 100 bytes,
// and returns its exit status (0 when the write reported success).
int UnderFileSizeLimit(const std::function<bool()>& write) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);  // writes past the limit fail with EFBIG instead
        const rlimit limit{100, 100};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(write() ? 0 : (errno == EFBIG ? 1 : 2));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(FileAccess, AFailedWriteLeavesTheOldFileAndNoOther) {
    const std::string big(1000, 'x');
    const ByteSpan bigSpan(reinterpret_cast<const std::uint8_t*>(big.data()), big.size());
    struct Case { const char* name; bool exists; };
    for (const Case c : {Case{"new.bmp", false}, Case{"old.bmp", true}}) {
        SCOPED_TRACE(c.name);
        const std::string target = Path(c.name);
        if (c.exists) Write(target, "the old file");
        EXPECT_EQ(UnderFileSizeLimit([&] { return ReplaceFile(target, {bigSpan}); }), 1);
        if (c.exists) {
            EXPECT_EQ(Contents(target), "the old file");
        } else {
            EXPECT_FALSE(fs::exists(target));
        }
    }
    // The readers' copies and the icon writer go the same way.
    const std::string bmp = std::string(PEEKAR_TEST_DATA_DIR) + "/bmp/rgb24.bmp";
    const std::string copy = Path("copy.bmp");
    EXPECT_EQ(UnderFileSizeLimit([&] {
                  CopyOutcome outcome = CopyOutcome::NotMade;
                  ReadBmpFile(bmp, nullptr, nullptr, nullptr, 0, &copy, nullptr, &outcome);
                  return outcome == CopyOutcome::Written;
              }),
              1);
    EXPECT_FALSE(fs::exists(copy));
    const std::string ico = std::string(PEEKAR_TEST_DATA_DIR) + "/icons/invert.ico";
    const std::string saved = Path("saved.ico");
    EXPECT_EQ(UnderFileSizeLimit([&] {
                  const IconPtr icon = ExtractIcon(ico, 0);
                  return icon && WriteIconFile(*icon, saved) == 1;
              }),
              1);
    EXPECT_FALSE(fs::exists(saved));
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);
}

// A name of up to 255 bytes (the longest a folder entry may have) is
// written and replaced like any other, although the temporary file beside
// it could not take the whole name and more: nothing else is left behind.
TEST_F(FileAccess, NamesOfTheLongestLengthsAreWrittenAndReplaced) {
    std::string japanese;  // 85 three-byte characters: 255 bytes, cut inside one
    for (int i = 0; i < 85; ++i) japanese += "\xE7\x94\xBB";
    const std::string names[] = {
        std::string(236, 'a') + ".bmp",  // 240 bytes
        std::string(246, 'b') + ".ico",  // 250
        std::string(251, 'c') + ".bmp",  // 255
        std::string(255, '.'),           // 255, a hidden name of dots only
        japanese,
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(std::to_string(name.size()) + " bytes: " + name.substr(0, 8));
        ASSERT_LE(name.size(), 255u);
        const std::string target = Path(name);
        Write(target, "first");
        EXPECT_EQ(Contents(target), "first");
        ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
        Write(target, "second, longer");
        EXPECT_EQ(Contents(target), "second, longer");
        struct stat st {};
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(m_dir)) left.push_back(entry.path().filename());
        EXPECT_EQ(left, std::vector<std::string>{name});
        fs::remove(target);
    }
    // One byte more is no name at all: refused, and nothing is made.
    errno = 0;
    const std::uint8_t byte = 0;
    EXPECT_FALSE(ReplaceFile(Path(std::string(256, 'x')), {ByteSpan(&byte, 1)}));
    EXPECT_EQ(errno, ENAMETOOLONG);
    EXPECT_TRUE(fs::is_empty(m_dir));
}

TEST_F(FileAccess, WritesIntoMissingFoldersOrOverFoldersFail) {
    const std::uint8_t byte = 0;
    errno = 0;
    EXPECT_FALSE(ReplaceFile(Path("no/such/folder/file"), {ByteSpan(&byte, 1)}));
    EXPECT_EQ(errno, ENOENT);
    fs::create_directory(Path("folder"));
    EXPECT_FALSE(ReplaceFile(Path("folder"), {ByteSpan(&byte, 1)}));
    EXPECT_EQ(errno, EISDIR);
    EXPECT_FALSE(ReplaceFile(Path("folder/"), {ByteSpan(&byte, 1)}));
    EXPECT_TRUE(fs::is_directory(Path("folder")));
}

}  // namespace
