/*
 * Walks a MIDI file's chunks and track events without playing them and stops at the first one that
 * does not parse. CheckMidiFile picks the container, CheckSmf steps through the chunks, and
 * CheckTrack steps through the events of one track body, using ReadVlq for delta times and
 * lengths. A length read from the file is tested with RangeFits before the position moves over it.
 */
#include "media/midi_check.h"

#include <cstring>

namespace peekar {

namespace {

// Reads four bytes with no bounds check, so the caller proves the range first. SMF lengths are
// big-endian, while those of the RIFF wrapper are little-endian.
std::uint32_t Be32(const std::uint8_t* p) {
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
}

bool HasTag(ByteSpan bytes, std::size_t offset, const char* tag) {
    return RangeFits(bytes.size(), offset, 4) && std::memcmp(bytes.data() + offset, tag, 4) == 0;
}

// A variable-length quantity of at most four bytes.
bool ReadVlq(ByteSpan track, std::size_t& pos, std::uint32_t& value) {
    value = 0;
    for (int i = 0; i < 4; ++i) {
        if (pos >= track.size()) return false;
        const std::uint8_t byte = track[pos++];
        // Seven bits per byte, high group first: 0x81 0x48 gives (1 << 7) | 0x48 = 200.
        value = (value << 7) | (byte & 0x7F);
        if (!(byte & 0x80)) return true;
    }
    return false;
}

bool CheckTrack(ByteSpan track) {
    std::size_t pos = 0;
    std::uint8_t runningStatus = 0;
    while (pos < track.size()) {
        std::uint32_t delta = 0;
        if (!ReadVlq(track, pos, delta)) return false;
        if (pos >= track.size()) return false;
        std::uint8_t status = track[pos];
        if (status & 0x80) {
            ++pos;
        } else {
            if (runningStatus == 0) return false;  // data with no status to run on
            // pos stays where it is, because this byte is already the first data byte of the
            // repeated message.
            status = runningStatus;
        }
        if (status == 0xFF) {  // meta event
            if (pos >= track.size()) return false;
            const std::uint8_t type = track[pos++];
            std::uint32_t length = 0;
            if (!ReadVlq(track, pos, length) || !RangeFits(track.size(), pos, length)) return false;
            pos += length;
            if (type == 0x2F) return true;  // end of track: what follows is not played
        } else if (status == 0xF0 || status == 0xF7) {  // system exclusive
            std::uint32_t length = 0;
            if (!ReadVlq(track, pos, length) || !RangeFits(track.size(), pos, length)) return false;
            pos += length;
        } else if (status >= 0xF1) {
            return false;  // system common and real-time messages have no place in a file
        } else {
            // Here status lies in 0x80 to 0xEF, so zero is free to mean that no channel message
            // has come yet.
            runningStatus = status;
            // 0xC0 to 0xDF carry one data byte, the other channel messages two: 0xD3 & 0xE0 is
            // 0xC0, but 0xE3 & 0xE0 is 0xE0.
            const std::size_t dataBytes = (status & 0xE0) == 0xC0 ? 1 : 2;
            if (!RangeFits(track.size(), pos, dataBytes)) return false;
            for (std::size_t i = 0; i < dataBytes; ++i) {
                if (track[pos + i] & 0x80) return false;
            }
            pos += dataBytes;
        }
    }
    return true;
}

MidiCheck CheckSmf(ByteSpan smf) {
    if (!HasTag(smf, 0, "MThd") || !RangeFits(smf.size(), 8, 6)) return MidiCheck::Damaged;
    const std::uint32_t headerLength = Be32(smf.data() + 4);
    if (headerLength < 6 || !RangeFits(smf.size(), 8, headerLength)) return MidiCheck::Damaged;
    std::size_t pos = 8 + static_cast<std::size_t>(headerLength);
    int tracks = 0;
    while (RangeFits(smf.size(), pos, 8)) {
        const std::uint32_t length = Be32(smf.data() + pos + 4);
        if (!RangeFits(smf.size(), pos + 8, length)) return MidiCheck::Damaged;
        if (HasTag(smf, pos, "MTrk")) {
            if (!CheckTrack(smf.subspan(pos + 8, length))) return MidiCheck::Damaged;
            ++tracks;
        }
        pos += 8 + static_cast<std::size_t>(length);
    }
    return tracks > 0 ? MidiCheck::Playable : MidiCheck::Damaged;
}

}  // namespace

MidiCheck CheckMidiFile(ByteSpan bytes) {
    if (HasTag(bytes, 0, "MThd")) return CheckSmf(bytes);
    if (!HasTag(bytes, 0, "RIFF") || !HasTag(bytes, 8, "RMID")) return MidiCheck::NotMidi;
    std::size_t pos = 12;
    while (RangeFits(bytes.size(), pos, 8)) {
        std::uint32_t length = 0;
        ReadLe32(bytes, pos + 4, length);
        if (!RangeFits(bytes.size(), pos + 8, length)) return MidiCheck::Damaged;
        if (HasTag(bytes, pos, "data")) return CheckSmf(bytes.subspan(pos + 8, length));
        // RIFF pads odd chunks to an even size: length 5 moves on by 8 + 5 + 1 = 14.
        pos += 8 + static_cast<std::size_t>(length) + (length & 1);
    }
    return MidiCheck::Damaged;
}

}  // namespace peekar
