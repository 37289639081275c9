// FileKind: the kinds of file a search can be for. Every fact about a kind
// is a field of its row in one table (file_kind.cpp): its kind-list label,
// its command-line name, its name patterns, how the search lists it, how the
// panel steps through it, how the viewer shows it and which viewer commands
// it offers. Nothing else branches on kind numbers; it asks the table.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/mci_extensions.h"

namespace peekar {

// The row index in the kind list.
namespace FileKind {
inline constexpr int Icon = 0;
inline constexpr int Bitmap = 1;
inline constexpr int Wave = 2;
inline constexpr int Cursor = 3;
inline constexpr int Gif = 4;
inline constexpr int Jpeg = 5;
inline constexpr int Midi = 6;
inline constexpr int Avi = 7;
inline constexpr int Video = 8;
inline constexpr int Image = 9;
}  // namespace FileKind

// How the panel steps through a kind's results: a page of icons at a time,
// one picture at a time (with the slideshow), or one file played after the
// other.
enum class KindGroup { IconGrid, Picture, Media, None };

// What the viewer shows for a kind's entries.
enum class ViewerMode {
    None,             // outside the table: nothing
    EntryIcons,       // a grid page of each entry's own icon
    TypeIcons,        // a grid page of the file type's icon, one per entry
    StillPicture,     // one picture, which the slideshow may scroll through
    AnimatedPicture,  // one picture whose frames play; the slideshow waits for them
};

// The decoder that reads a picture kind's files.
// Image: the formats Qt's image plugins read (PNG, WebP, TIFF, TGA, ...).
enum class PictureDecoder { None, Bmp, Jpeg, Gif, Image };

// Which lines of the media table give a media kind its patterns: those
// whose device is `device`, and those whose extension is one of `keys`
// (both upper case, compared with the upper-cased line).
struct MediaLines {
    std::string_view device;
    std::array<std::string_view, 3> keys;
};

struct KindRow {
    int kind;                  // the row index
    std::string_view label;    // kind-list label, UTF-8 with half-width katakana
    std::string_view name;     // the name a command line gives it
    std::array<std::string_view, 12> patterns;  // fixed name patterns, in order
    MediaLines media;          // media kinds: their patterns come from the media table
    bool perIconListing;       // the search lists a file once per icon it holds
    KindGroup group;
    ViewerMode viewerMode;
    PictureDecoder decoder;
    // The viewer's commands and mouse for the kind.
    bool savesIcons;           // an entry's icon can be saved (.ico entries open instead)
    bool animatedCursors;      // entries may be animated cursors: they move in the
                               // grid, and an .ani entry's frames can be shown
    bool convertsToBmp;        // the picture can be converted to a BMP file
    bool setsWallpaper;        // the picture can become the wallpaper
    bool opensOnDoubleClick;   // a double click opens the picture in the desktop
    std::array<std::string_view, 2> typeIconSamples;  // names whose type icon the grid
                                                      // draws: the first that has one
    bool playsInOwnWindow;     // media played in a visible window of its own
};

// Every row, in kind-list order.
std::span<const KindRow> KindTable();
int KindCount();

// The row of a kind; null outside the table.
const KindRow* KindRowOf(int kind);

// The kind-list label of a kind (UTF-8), empty outside the table.
std::string_view KindLabel(int kind);
KindGroup KindGroupOf(int kind);
ViewerMode ViewerModeOf(int kind);

// The kind a command line names: a row number or a name (letters in any
// case); -1 when it names none.
int KindFromName(std::string_view text);

// For usage texts: the rows as "0-8", the names as "icon, bitmap, ...", and
// both as "0-8 or icon, bitmap, ...".
std::string KindRowRange();
std::string KindNameList();
std::string KindChoices();

// The kind of a file by its name: the first row of the table one of whose
// patterns has the name's extension (letters in any case, as the search
// matches them); -1 when no row has it, or the name has no extension.
int KindOfFile(std::string_view path, const MciExtensionTable& table);

// The patterns of a kind ("*.ico", ...); returns PerIconListing. A kind
// outside the table gives an empty list and false.
bool GetKindPatterns(int kind, const MciExtensionTable& table, std::vector<std::string>& patterns);

}  // namespace peekar
