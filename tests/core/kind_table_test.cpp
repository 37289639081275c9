// The kind table: its rows agree with one another and with the kind numbers,
// kinds are found by name and number, and the pages that list the kinds
// (the man pages, the help page, the README) list exactly the table's rows.
#include "model/file_kind.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace peekar;

namespace {

std::string ReadText(const std::string& relative) {
    std::ifstream in(std::string(PEEKAR_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(KindTable, EveryRowHoldsTogether) {
    std::set<std::string_view> labels, names;
    for (const KindRow& row : KindTable()) {
        SCOPED_TRACE(row.kind);
        EXPECT_EQ(KindRowOf(row.kind), &row);
        EXPECT_TRUE(labels.insert(row.label).second) << "label used twice";
        EXPECT_TRUE(names.insert(row.name).second) << "name used twice";
        for (char c : row.name) EXPECT_TRUE(c >= 'a' && c <= 'z') << "a name is lower-case letters";

        // Fixed patterns, or patterns from the media table: never both, never neither.
        const bool fixed = !row.patterns[0].empty();
        const bool media = !row.media.device.empty() || !row.media.keys[0].empty();
        EXPECT_NE(fixed, media);
        EXPECT_EQ(media, row.group == KindGroup::Media);
        for (std::string_view p : row.patterns)
            if (!p.empty()) {
                EXPECT_EQ(p.substr(0, 2), "*.");
            }

        // The group, the viewer's mode and the decoder go together.
        switch (row.group) {
            case KindGroup::IconGrid:
                EXPECT_EQ(row.viewerMode, ViewerMode::EntryIcons);
                EXPECT_TRUE(row.perIconListing);
                break;
            case KindGroup::Media:
                EXPECT_EQ(row.viewerMode, ViewerMode::TypeIcons);
                EXPECT_FALSE(row.typeIconSamples[0].empty()) << "a media grid draws the type's icon";
                break;
            case KindGroup::Picture:
                EXPECT_TRUE(row.viewerMode == ViewerMode::StillPicture ||
                            row.viewerMode == ViewerMode::AnimatedPicture);
                break;
            case KindGroup::None: ADD_FAILURE() << "a row has a group"; break;
        }
        EXPECT_EQ(row.decoder != PictureDecoder::None, row.group == KindGroup::Picture);
        EXPECT_EQ(row.perIconListing, row.viewerMode == ViewerMode::EntryIcons);
        // Commands only where the viewer can carry them out.
        if (row.savesIcons || row.animatedCursors) {
            EXPECT_EQ(row.viewerMode, ViewerMode::EntryIcons);
        }
        if (row.convertsToBmp || row.setsWallpaper || row.opensOnDoubleClick) {
            EXPECT_EQ(row.viewerMode, ViewerMode::StillPicture);
        }
        if (row.convertsToBmp || row.setsWallpaper) {
            EXPECT_TRUE(row.decoder == PictureDecoder::Bmp || row.decoder == PictureDecoder::Jpeg);
        }
        if (!row.typeIconSamples[0].empty() || row.playsInOwnWindow) {
            EXPECT_EQ(row.group, KindGroup::Media);
        }
    }
}

TEST(KindTable, KindsByNameAndNumber) {
    const struct {
        const char* text;
        int kind;
    } rows[] = {
        {"0", FileKind::Icon}, {"5", FileKind::Jpeg}, {"8", FileKind::Video},
        {"icon", FileKind::Icon}, {"BITMAP", FileKind::Bitmap}, {"Wav", FileKind::Wave},
        {"cursor", FileKind::Cursor}, {"gif", FileKind::Gif}, {"jpeg", FileKind::Jpeg},
        {"midi", FileKind::Midi}, {"avi", FileKind::Avi}, {"video", FileKind::Video},
        {"9", FileKind::Image}, {"IMAGE", FileKind::Image}, {"10", -1}, {"png", -1},
        {"", -1}, {"00", -1}, {"01", -1}, {"-1", -1}, {"+1", -1}, {"1x", -1}, {" 1", -1},
        {"4294967296", -1}, {"jpg", -1}, {"icons", -1}, {"ｱｲｺﾝ", -1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(KindFromName(r.text), r.kind);
    }
    // Past the last row: neither its number nor anything else names a kind.
    EXPECT_EQ(KindFromName(std::to_string(KindCount())), -1);
    for (const KindRow& row : KindTable()) {
        EXPECT_EQ(KindFromName(row.name), row.kind);
        EXPECT_EQ(KindFromName(std::to_string(row.kind)), row.kind);
    }
    EXPECT_EQ(KindRowOf(-1), nullptr);
    EXPECT_EQ(KindRowOf(KindCount()), nullptr);
    EXPECT_EQ(ViewerModeOf(KindCount()), ViewerMode::None);
}

TEST(KindTable, ChoicesForUsageTexts) {
    EXPECT_EQ(KindRowRange(), "0-" + std::to_string(KindCount() - 1));
    std::string names;
    for (const KindRow& row : KindTable()) names += (names.empty() ? "" : ", ") + std::string(row.name);
    EXPECT_EQ(KindNameList(), names);
    EXPECT_EQ(KindChoices(), KindRowRange() + " or " + names);
}

// "name (row)" for each row, in order, in a text that lists them.
void ExpectNamesWithRows(const std::string& text, const std::string& page) {
    std::size_t from = 0;
    for (const KindRow& row : KindTable()) {
        const std::regex entry(std::string("\\b") + std::string(row.name) + R"([" ]+\()" +
                               std::to_string(row.kind) + R"(\))");
        std::smatch match;
        const std::string rest = text.substr(from);
        ASSERT_TRUE(std::regex_search(rest, match, entry)) << page << " lacks " << row.name << " (" << row.kind << ")";
        from += static_cast<std::size_t>(match.position(0) + match.length(0));
    }
}

TEST(KindTable, ThePagesListEveryKind) {
    const std::string last = std::to_string(KindCount() - 1);

    const std::string man = ReadText("res/peekar.1.in");
    ASSERT_FALSE(man.empty());
    EXPECT_NE(man.find("a row number from 0 to " + last + " or one of"), std::string::npos);
    ExpectNamesWithRows(man, "peekar.1");

    // The tool's page numbers the rows: "(0 icons, 1 bitmaps, ...)".
    const std::string tool = ReadText("res/peekar-tool.1.in");
    ASSERT_FALSE(tool.empty());
    std::smatch list;
    ASSERT_TRUE(std::regex_search(tool, list, std::regex(R"(\(0 [^)]*\))")));
    std::vector<int> numbers;
    const std::string listed = list.str();
    const std::regex number(R"((^|[(,]\s*)(\d+) )");
    for (std::sregex_iterator it(listed.begin(), listed.end(), number), end; it != end; ++it)
        numbers.push_back(std::stoi((*it)[2]));
    std::vector<int> rows;
    for (const KindRow& row : KindTable()) rows.push_back(row.kind);
    EXPECT_EQ(numbers, rows) << listed;

    // The help page has a table row per kind: its label, then its fixed
    // extensions (or the media table's), in kind order.
    const std::string help = ReadText("res/peekar-help.html");
    ASSERT_FALSE(help.empty());
    std::vector<std::string> labels, extensions;
    const std::regex helpRow(R"(<tr><td>([^<]*)</td><td>([^<]*)</td>)");
    for (std::sregex_iterator it(help.begin(), help.end(), helpRow), end; it != end; ++it) {
        labels.push_back((*it)[1]);
        extensions.push_back((*it)[2]);
    }
    ASSERT_EQ(labels.size(), KindTable().size());
    for (const KindRow& row : KindTable()) {
        SCOPED_TRACE(row.kind);
        EXPECT_EQ(labels[static_cast<std::size_t>(row.kind)], row.label);
        std::string fixed;
        for (std::string_view p : row.patterns)
            if (!p.empty()) fixed += (fixed.empty() ? "" : " ") + std::string(p.substr(1));
        if (!fixed.empty()) {
            EXPECT_EQ(extensions[static_cast<std::size_t>(row.kind)], fixed);
        }
    }

    // The README's paragraph on --kind.
    std::string readme = ReadText("../README.md");
    ASSERT_FALSE(readme.empty());
    for (char& c : readme)
        if (c == '\n') c = ' ';
    std::string quoted;
    for (const KindRow& row : KindTable()) quoted += (quoted.empty() ? "" : ", ") + ("`" + std::string(row.name) + "`");
    EXPECT_NE(readme.find("KIND is a row " + KindRowRange() + " of the kind list or one of " + quoted + "."),
              std::string::npos);
}

}  // namespace
