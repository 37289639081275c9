/*
 * Checks how file kinds are labelled, grouped, turned into name patterns and recognised from a
 * path, and how the media kinds among them depend on a table of "extension=device" entries. Most
 * tests loop over rows of input and expected result, so a new case is usually one more row. The
 * table is passed in as an argument, which lets a test try small tables of its own beside the
 * shared kShipped. The last test alone touches the process-wide table, through SetMciTable and
 * MciTable.
 */
#include "model/file_kind.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace peekar;
using Strings = std::vector<std::string>;

namespace {

TEST(FileKind, LabelsAndGroupsInListOrder) {
    struct {
        // Plain int, so that rows can also hold numbers that are no kind: -1, 10 and 100 must give
        // an empty label and KindGroup::None.
        int kind;
        const char* label;
        KindGroup group;
    } rows[] = {
        {FileKind::Icon, "ｱｲｺﾝ", KindGroup::IconGrid},
        {FileKind::Bitmap, "ﾋﾞｯﾄﾏｯﾌﾟ", KindGroup::Picture},
        {FileKind::Wave, "WAVﾌｧｲﾙ", KindGroup::Media},
        {FileKind::Cursor, "ｶｰｿﾙ", KindGroup::IconGrid},
        {FileKind::Gif, "GIFﾌｧｲﾙ", KindGroup::Picture},
        {FileKind::Jpeg, "JPEGﾌｧｲﾙ", KindGroup::Picture},
        {FileKind::Midi, "MIDIﾌｧｲﾙ", KindGroup::Media},
        {FileKind::Avi, "AVIﾌｧｲﾙ", KindGroup::Media},
        {FileKind::Video, "動画ﾌｧｲﾙ", KindGroup::Media},
        {FileKind::Image, "ｲﾒｰｼﾞ", KindGroup::Picture},
        {-1, "", KindGroup::None},
        {10, "", KindGroup::None},
        {100, "", KindGroup::None},
    };
    for (const auto& r : rows) {
        // EXPECT_EQ does not stop the loop, so the trace tells which row a failure belongs to.
        SCOPED_TRACE(r.kind);
        EXPECT_EQ(KindLabel(r.kind), r.label);
        EXPECT_EQ(KindGroupOf(r.kind), r.group);
    }
}

// The table the program ships, in the case Windows writes it.
const MciExtensionTable kShipped = {
    "wav=WaveAudio", "mid=Sequencer", "midi=Sequencer", "rmi=Sequencer", "avi=AVIVideo",
    "mpg=MPEGVideo", "mpeg=MPEGVideo", "mov=MPEGVideo", "mp4=MPEGVideo",  "m4v=MPEGVideo",
    "mkv=MPEGVideo", "webm=MPEGVideo", "ogv=MPEGVideo", "wmv=MPEGVideo",  "flv=MPEGVideo",
    "3gp=MPEGVideo", "ts=MPEGVideo",   "m2ts=MPEGVideo",
};

// Patterns are compared as vectors, so their order counts too. Fixed kinds give lower-case
// patterns, while those built from table keys are upper-cased: "wav=WaveAudio" becomes "*.WAV".
TEST(FileKind, PatternsOfEveryKind) {
    struct {
        int kind;
        Strings patterns;
        // Expected return value of GetKindPatterns: true for icons and cursors, false for the
        // other kinds and for numbers that are no kind.
        bool perIcon;
    } rows[] = {
        {FileKind::Icon, {"*.ico", "*.exe", "*.dll", "*.scr", "*.cpl"}, true},
        {FileKind::Bitmap, {"*.bmp"}, false},
        {FileKind::Wave, {"*.WAV"}, false},
        {FileKind::Cursor, {"*.cur", "*.ani"}, true},
        {FileKind::Gif, {"*.gif"}, false},
        {FileKind::Jpeg, {"*.jpg", "*.jpeg"}, false},
        {FileKind::Midi, {"*.MID", "*.MIDI", "*.RMI"}, false},
        {FileKind::Avi, {"*.AVI"}, false},
        {FileKind::Video,
         {"*.MPG", "*.MPEG", "*.MOV", "*.MP4", "*.M4V", "*.MKV", "*.WEBM", "*.OGV", "*.WMV", "*.FLV", "*.3GP",
          "*.TS", "*.M2TS"},
         false},
        {FileKind::Image,
         {"*.png", "*.webp", "*.tif", "*.tiff", "*.tga", "*.pbm", "*.pgm", "*.ppm", "*.xpm", "*.xbm", "*.wbmp",
          "*.icns"},
         false},
        {10, {}, false},
        {-1, {}, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.kind);
        // Filled beforehand to prove that the call replaces old content; for 10 and -1 the vector
        // must come back empty.
        Strings patterns = {"left over"};
        EXPECT_EQ(GetKindPatterns(r.kind, kShipped, patterns), r.perIcon);
        EXPECT_EQ(patterns, r.patterns);
    }
}

// Wave, MIDI and AVI entries are chosen by device, video by certain keys or by the MPEG device.
// With "mp4=MPEGVideo", "mov=QT" and "webm=MPEGVideo", mp4 and webm match by device and mov by
// key. "mp4=AVIVideo" matches neither way. The device name is compared whole, so "MPEGVideo2" and
// "MPEG" do not count.
TEST(FileKind, MediaPatternsFollowTheTable) {
    struct {
        const char* what;
        MciExtensionTable table;
        int kind;
        Strings patterns;
    } rows[] = {
        {"device compared without case", {"wav=waveaudio"}, FileKind::Wave, {"*.WAV"}},
        {"key upper-cased in the pattern", {"Snd=WAVEAUDIO"}, FileKind::Wave, {"*.SND"}},
        {"video is chosen by key, any device", {"mpg=Whatever"}, FileKind::Video, {"*.MPG"}},
        {"an MPEG device makes any key video", {"m2v=MPEGVideo"}, FileKind::Video, {"*.M2V"}},
        {"the MPEG device compared without case", {"mkv=mpegvideo"}, FileKind::Video, {"*.MKV"}},
        {"an MPEG device is nothing else", {"m2v=MPEGVideo"}, FileKind::Avi, {}},
        {"a video key under the MPEG device once", {"mpg=MPEGVideo"}, FileKind::Video, {"*.MPG"}},
        {"another video device is not video", {"mp4=AVIVideo"}, FileKind::Video, {}},
        {"a device only like the MPEG one", {"mp4=MPEGVideo2", "m4v=MPEG"}, FileKind::Video, {}},
        {"keys and devices in table order", {"mp4=MPEGVideo", "mov=QT", "webm=MPEGVideo"}, FileKind::Video,
         {"*.MP4", "*.MOV", "*.WEBM"}},
        {"duplicates give the pattern twice", {"wav=WaveAudio", "WAV=WaveAudio"}, FileKind::Wave, {"*.WAV", "*.WAV"}},
        {"the first '=' splits", {"mid=Seq=uencer", "kar=Sequencer"}, FileKind::Midi, {"*.KAR"}},
        {"empty table", {}, FileKind::Avi, {}},
        {"empty device", {"avi="}, FileKind::Avi, {}},
        {"table order kept", {"mov=QT", "mpeg=X", "mpg=Y"}, FileKind::Video, {"*.MOV", "*.MPEG", "*.MPG"}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        Strings patterns;
        EXPECT_FALSE(GetKindPatterns(r.kind, r.table, patterns));
        EXPECT_EQ(patterns, r.patterns);
    }
}

// The extension is what follows the last dot of the last path component, compared whole and
// without case: "x.tar.JPG" is a JPEG, "x.jp" is nothing. A name that fits no kind gives -1.
TEST(FileKind, KindOfAFileByItsName) {
    struct {
        const char* path;
        // Null stands for an empty table, which the loop puts in its place.
        const MciExtensionTable* table;
        int kind;
    } rows[] = {
        {"/a/b.ico", &kShipped, FileKind::Icon},
        {"/a/SETUP.EXE", &kShipped, FileKind::Icon},
        {"lib.Dll", &kShipped, FileKind::Icon},
        {"x.cpl", &kShipped, FileKind::Icon},
        {"x.cur", &kShipped, FileKind::Cursor},
        {"x.ANI", &kShipped, FileKind::Cursor},
        {"x.bmp", &kShipped, FileKind::Bitmap},
        {"x.gif", &kShipped, FileKind::Gif},
        {"x.jpeg", &kShipped, FileKind::Jpeg},
        {"x.tar.JPG", &kShipped, FileKind::Jpeg},
        {"x.wav", &kShipped, FileKind::Wave},
        {"x.rmi", &kShipped, FileKind::Midi},
        {"x.avi", &kShipped, FileKind::Avi},
        {"x.webm", &kShipped, FileKind::Video},
        {"x.MOV", &kShipped, FileKind::Video},
        {"x.webm", nullptr, -1},  // media kinds come from the table
        {"x.jpg", nullptr, FileKind::Jpeg},
        {"x.txt", &kShipped, -1},
        {"x.jp", &kShipped, -1},
        {"x.", &kShipped, -1},
        {"README", &kShipped, -1},
        {"/pics.jpg/readme", &kShipped, -1},  // the folder's dot is not the file's
        {"", &kShipped, -1},
    };
    const MciExtensionTable none;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.path);
        EXPECT_EQ(KindOfFile(r.path, r.table ? *r.table : none), r.kind);
    }
}

// An extension listed twice takes its first entry, so "mid" gives "Sequencer" and not "Other". An
// entry without a device and an extension not in the table both give an empty string.
TEST(FileKind, DeviceTypeOfAnExtension) {
    const MciExtensionTable table = {"wav=WaveAudio", "MID=Sequencer", "mid=Other", "avi=", "mov=MPEGVideo"};
    struct {
        const char* extension;
        const char* device;
    } rows[] = {
        {"mid", "Sequencer"},  // first match, device as written
        {"MID", "Sequencer"},
        {"Wav", "WaveAudio"},
        {"avi", ""},
        {"mp3", ""},
        {"", ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.extension);
        EXPECT_EQ(LookupMciDeviceType(table, r.extension), r.device);
    }
}

TEST(FileKind, ProcessWideTableIsWhatWasSet) {
    SetMciTable(kShipped);
    EXPECT_EQ(MciTable(), kShipped);
    EXPECT_EQ(LookupMciDeviceType(MciTable(), "rmi"), "Sequencer");
    // Leaves the shared table empty, so kShipped does not carry over into tests run later in the
    // same process.
    SetMciTable({});
    EXPECT_TRUE(MciTable().empty());
}

}  // namespace
