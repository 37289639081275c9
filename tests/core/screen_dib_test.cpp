// A JPEG on the screen is held once, as the screen's pixels; the copy and
// drag commands make its 24-bit packed DIB from them when asked. That DIB
// must be byte for byte the one the full decode hands out (header, row
// order, padding), for files of our decoder and of libjpeg alike.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codecs/dib_output.h"
#include "codecs/jpeg_any.h"
#include "jpeg_test_files.h"

namespace peekar {
namespace {

TEST(ScreenDib, MadeFromTheScreenPictureEqualsTheDecodersDib) {
    // Odd sizes (padding), grey, progressive and CMYK (libjpeg), restarts.
    const char* const names[] = {
        "testorig.jpg",           "testorig-crop-17x13-420.jpg", "peacock.grayscale.jpeg",
        "peacock.progressive.jpeg", "32x32x8_cmyk_interleaved.jpg", "testorig-restart-every-3-mcus.jpg",
    };
    for (const char* name : names) {
        const std::vector<std::uint8_t> file = jpegtest::ReadAll(std::string(PEEKAR_TEST_DATA_DIR "/jpeg/") + name);
        ASSERT_FALSE(file.empty()) << name;
        const ByteSpan bytes(file.data(), file.size());
        DeviceContext dc;
        Raster bitmap;
        Palette palette;
        PackedDib expected;
        ASSERT_EQ(DecodeAnyJpeg(bytes, &dc, &bitmap, &palette, 0, nullptr, &expected), 0) << name;
        Raster picture;
        ASSERT_EQ(DecodeAnyJpegPicture(bytes, picture), 0) << name;
        PackedDib made;
        ASSERT_TRUE(MakePackedDib24(picture, made)) << name;
        EXPECT_EQ(made.bytes, expected.bytes) << name;
    }
}

TEST(ScreenDib, NoPictureGivesNoDib) {
    PackedDib made;
    made.bytes = {1, 2, 3};
    EXPECT_FALSE(MakePackedDib24(Raster{}, made));
    EXPECT_TRUE(made.empty());
}

}  // namespace
}  // namespace peekar
