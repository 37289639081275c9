// Every image an icon or a cursor frame offers, each at its own size: what
// an icon file saved in full colour holds.
#pragma once

#include <memory>
#include <vector>

#include "codecs/ani_reader.h"
#include "codecs/icon_bitmap.h"
#include "codecs/icon_byte_source.h"
#include "codecs/icon_image.h"

namespace peekar {

// The images of icon `index` of a file, numbered as ExtractIcon numbers
// them: every entry of an .ico or .cur file, every image a program's group
// icon lists, the picture of a PNG file, the images of an animated cursor's
// first step. Of several images of one size only the one the system shows
// on a true-colour screen is kept (the deepest; the first of equals); the
// images keep the order of their directory. Images that cannot be decoded
// are left out; empty when none can be.
std::vector<IconBitmap> ReadIconImages(const ByteSource& source, int index,
                                       IconDecodeBudget& budget);

// The images of each frame step of a cursor file. The file is read once;
// each step's images are decoded when asked for, within a budget of their
// own.
class CursorFrameImages {
public:
    // Over a source it keeps for reading a still file's images when asked
    // (an animated cursor is read whole at once); null gives no steps.
    explicit CursorFrameImages(std::unique_ptr<ByteSource> source);
    explicit CursorFrameImages(ByteSpan bytes);

    // The images step `step` shows, each at its own size: those of the frame
    // the step shows for an animated cursor, those of the file at step 0 of
    // a still cursor or icon. Empty when there is no such step or none of
    // its images can be decoded.
    std::vector<IconBitmap> Step(int step) const;

private:
    void Load(const ByteSource& source);

    std::unique_ptr<ByteSource> m_file;  // a still file, read when asked
    std::vector<std::uint8_t> m_bytes;   // an animated cursor, read whole
    AniLayout m_layout;
    bool m_animated = false;
};

// The images to save for an icon or a cursor step in full colour: those
// above, or, when the file no longer yields them, the image shown at that
// step (`shown`, as drawn). Empty only when `shown` has no such step.
std::vector<IconBitmap> ImagesToSave(std::vector<IconBitmap> images, const Icon& shown, int step);

}  // namespace peekar
