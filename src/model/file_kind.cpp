/*
 * Holds one constant table with a row per kind of file, and answers questions about a kind by
 * looking up its row. Lookups by number go through KindRowOf, which gives null outside the table,
 * and callers turn that into an empty or None answer. Picture and icon kinds carry fixed patterns,
 * while media kinds gather theirs from the extension table passed in. KindOfFile works the other
 * way round, building each row's patterns with GetKindPatterns until one fits the file's
 * extension.
 */
#include "model/file_kind.h"

#include <charconv>
#include <iterator>

#include "model/path_helpers.h"

namespace peekar {

namespace {

using G = KindGroup;
using V = ViewerMode;
using D = PictureDecoder;

// clang-format off
// The kinds in kind-list order. Stored settings and command lines name a
// kind by its row, so a new kind is added at the end.
constexpr KindRow kKinds[] = {
    {.kind = FileKind::Icon, .label = "ｱｲｺﾝ", .name = "icon",
     .patterns = {"*.ico", "*.exe", "*.dll", "*.scr", "*.cpl"}, .media = {},
     .perIconListing = true, .group = G::IconGrid, .viewerMode = V::EntryIcons, .decoder = D::None,
     .savesIcons = true, .animatedCursors = false, .convertsToBmp = false, .setsWallpaper = false,
     .opensOnDoubleClick = false, .typeIconSamples = {}, .playsInOwnWindow = false},
    {.kind = FileKind::Bitmap, .label = "ﾋﾞｯﾄﾏｯﾌﾟ", .name = "bitmap",
     .patterns = {"*.bmp"}, .media = {},
     .perIconListing = false, .group = G::Picture, .viewerMode = V::StillPicture, .decoder = D::Bmp,
     .savesIcons = false, .animatedCursors = false, .convertsToBmp = false, .setsWallpaper = true,
     .opensOnDoubleClick = true, .typeIconSamples = {}, .playsInOwnWindow = false},
    {.kind = FileKind::Wave, .label = "WAVﾌｧｲﾙ", .name = "wav",
     .patterns = {}, .media = {.device = "WAVEAUDIO", .keys = {}},
     .perIconListing = false, .group = G::Media, .viewerMode = V::TypeIcons, .decoder = D::None,
     .savesIcons = false, .animatedCursors = false, .convertsToBmp = false, .setsWallpaper = false,
     .opensOnDoubleClick = false, .typeIconSamples = {"ABC.WAV"}, .playsInOwnWindow = false},
    {.kind = FileKind::Cursor, .label = "ｶｰｿﾙ", .name = "cursor",
     .patterns = {"*.cur", "*.ani"}, .media = {},
     .perIconListing = true, .group = G::IconGrid, .viewerMode = V::EntryIcons, .decoder = D::None,
     .savesIcons = false, .animatedCursors = true, .convertsToBmp = false, .setsWallpaper = false,
     .opensOnDoubleClick = false, .typeIconSamples = {}, .playsInOwnWindow = false},
    {.kind = FileKind::Gif, .label = "GIFﾌｧｲﾙ", .name = "gif",
     .patterns = {"*.gif"}, .media = {},
     .perIconListing = false, .group = G::Picture, .viewerMode = V::AnimatedPicture, .decoder = D::Gif,
     .savesIcons = false, .animatedCursors = false, .convertsToBmp = false, .setsWallpaper = false,
     .opensOnDoubleClick = false, .typeIconSamples = {}, .playsInOwnWindow = false},
    {.kind = FileKind::Jpeg, .label = "JPEGﾌｧｲﾙ", .name = "jpeg",
     .patterns = {"*.jpg", "*.jpeg"}, .media = {},
     .perIconListing = false, .group = G::Picture, .viewerMode = V::StillPicture, .decoder = D::Jpeg,
     .savesIcons = false, .animatedCursors = false, .convertsToBmp = true, .setsWallpaper = true,
     .opensOnDoubleClick = false, .typeIconSamples = {}, .playsInOwnWindow = false},
    {.kind = FileKind::Midi, .label = "MIDIﾌｧｲﾙ", .name = "midi",
     .patterns = {}, .media = {.device = "SEQUENCER", .keys = {}},
     .perIconListing = false, .group = G::Media, .viewerMode = V::TypeIcons, .decoder = D::None,
     .savesIcons = false, .animatedCursors = false, .convertsToBmp = false, .setsWallpaper = false,
     .opensOnDoubleClick = false, .typeIconSamples = {"ABC.MID"}, .playsInOwnWindow = false},
    {.kind = FileKind::Avi, .label = "AVIﾌｧｲﾙ", .name = "avi",
     .patterns = {}, .media = {.device = "AVIVIDEO", .keys = {}},
     .perIconListing = false, .group = G::Media, .viewerMode = V::TypeIcons, .decoder = D::None,
     .savesIcons = false, .animatedCursors = false, .convertsToBmp = false, .setsWallpaper = false,
     .opensOnDoubleClick = false, .typeIconSamples = {"ABC.AVI"}, .playsInOwnWindow = false},
    {.kind = FileKind::Video, .label = "動画ﾌｧｲﾙ", .name = "video",
     .patterns = {}, .media = {.device = "MPEGVIDEO", .keys = {"MPEG", "MOV", "MPG"}},
     .perIconListing = false, .group = G::Media, .viewerMode = V::TypeIcons, .decoder = D::None,
     .savesIcons = false, .animatedCursors = false, .convertsToBmp = false, .setsWallpaper = false,
     .opensOnDoubleClick = false, .typeIconSamples = {"ABC.MOV", "ABC.MPG"}, .playsInOwnWindow = true},
    {.kind = FileKind::Image, .label = "ｲﾒｰｼﾞ", .name = "image",
     .patterns = {"*.png", "*.webp", "*.tif", "*.tiff", "*.tga", "*.pbm", "*.pgm", "*.ppm", "*.xpm",
                  "*.xbm", "*.wbmp", "*.icns"}, .media = {},
     .perIconListing = false, .group = G::Picture, .viewerMode = V::StillPicture, .decoder = D::Image,
     .savesIcons = false, .animatedCursors = false, .convertsToBmp = false, .setsWallpaper = false,
     .opensOnDoubleClick = false, .typeIconSamples = {}, .playsInOwnWindow = false},
};
// clang-format on

constexpr bool RowsAreInOrder() {
    for (std::size_t i = 0; i < std::size(kKinds); ++i)
        if (kKinds[i].kind != static_cast<int>(i)) return false;
    return true;
}
// KindRowOf indexes the table by kind number, so a row out of place would answer with another
// kind's facts. The check runs at compile time, and a misplaced row stops the build.
static_assert(RowsAreInOrder(), "a kind's row index is its kind number");

bool KeepsMediaLine(const MediaLines& media, std::string_view upperKey, std::string_view upperDevice) {
    // The empty test matters because a line without '=' has an empty device, which would otherwise
    // equal the empty device of a row that names none.
    if (!media.device.empty() && upperDevice == media.device) return true;
    // Unused slots of the fixed-size array are empty strings and must not match a line whose key
    // is empty.
    for (std::string_view key : media.keys)
        if (!key.empty() && upperKey == key) return true;
    return false;
}

}  // namespace

std::span<const KindRow> KindTable() { return kKinds; }

int KindCount() { return static_cast<int>(std::size(kKinds)); }

const KindRow* KindRowOf(int kind) {
    // The pointer refers to the constant table, so it stays valid for the whole run and the caller
    // does not own it.
    return kind >= 0 && kind < KindCount() ? &kKinds[kind] : nullptr;
}

std::string_view KindLabel(int kind) {
    const KindRow* row = KindRowOf(kind);
    return row ? row->label : std::string_view{};
}

KindGroup KindGroupOf(int kind) {
    const KindRow* row = KindRowOf(kind);
    return row ? row->group : KindGroup::None;
}

ViewerMode ViewerModeOf(int kind) {
    const KindRow* row = KindRowOf(kind);
    return row ? row->viewerMode : ViewerMode::None;
}

int KindFromName(std::string_view text) {
    // A row number: decimal digits without a leading zero (but "0").
    if (!text.empty() && text[0] >= '0' && text[0] <= '9') {
        // Each row has a single spelling as a number: "0" is accepted, "07" is not.
        if (text.size() > 1 && text[0] == '0') return -1;
        int row = -1;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), row);
        // from_chars stops at the first character that is not a digit, so "3x" parses as 3 but
        // leaves end short of the text. A number too big for int sets error instead.
        if (error != std::errc() || end != text.data() + text.size()) return -1;
        // A well-formed number can still lie past the last row: "12" parses, finds no row and
        // gives -1.
        return KindRowOf(row) ? row : -1;
    }
    // The names in the table are lower case, so folding the ASCII letters of the input is enough:
    // "JPEG" becomes "jpeg" and gives 5. Empty text and signed numbers such as "+3" also come this
    // way and match no name.
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (const KindRow& row : kKinds)
        if (row.name == lower) return row.kind;
    return -1;
}

// Derived from the table size, so usage texts follow when a row is added; ten rows give "0-9".
std::string KindRowRange() { return "0-" + std::to_string(KindCount() - 1); }

std::string KindNameList() {
    std::string names;
    for (const KindRow& row : kKinds) {
        if (!names.empty()) names += ", ";
        names += row.name;
    }
    return names;
}

std::string KindChoices() { return KindRowRange() + " or " + KindNameList(); }

bool GetKindPatterns(int kind, const MciExtensionTable& table, std::vector<std::string>& patterns) {
    // The list is replaced, not added to, which lets KindOfFile reuse one vector for row after
    // row.
    patterns.clear();
    const KindRow* row = KindRowOf(kind);
    if (!row) return false;
    for (std::string_view p : row->patterns)
        if (!p.empty()) patterns.emplace_back(p);
    if (row->group == KindGroup::Media) {
        for (const std::string& line : table) {
            const std::string_view text = line;
            const auto eq = text.find('=');
            // Without '=', eq is npos and substr takes the whole line as the key.
            const std::string upperKey = AsciiUpper(text.substr(0, eq));
            const std::string upperDevice =
                AsciiUpper(eq == std::string_view::npos ? std::string_view{} : text.substr(eq + 1));
            // The line "mid=sequencer" has key "MID" and device "SEQUENCER", so the Midi row keeps
            // it as "*.MID". Patterns follow the order of the table's lines, and repeated lines
            // give repeated patterns.
            if (KeepsMediaLine(row->media, upperKey, upperDevice)) patterns.push_back("*." + upperKey);
        }
    }
    // The result tells how the search lists the kind, not whether patterns were found: Bitmap
    // fills in "*.bmp" and returns false.
    return row->perIconListing;
}

int KindOfFile(std::string_view path, const MciExtensionTable& table) {
    const std::string extension = AsciiUpper(PathExtension(path));
    if (extension.empty()) return -1;
    std::vector<std::string> patterns;
    for (const KindRow& row : kKinds) {
        // The returned listing flag has no use here; the call is made for the patterns.
        GetKindPatterns(row.kind, table, patterns);
        // Row order settles a clash: with the line "MPG=AVIVIDEO", Avi keeps it by device and
        // Video by key, and a .mpg file is reported as Avi, the earlier row.
        for (const std::string& pattern : patterns)
            if (AsciiUpper(PathExtension(pattern)) == extension) return row.kind;
    }
    return -1;
}

}  // namespace peekar
