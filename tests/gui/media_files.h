// Small media files made at test time, byte by byte: PCM WAV tones and
// standard MIDI files.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cmath>
#include <cstdint>
#include <initializer_list>

namespace media_test {

inline void PutLe(QByteArray& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

inline void PutBe(QByteArray& out, std::uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

inline QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values) out.append(static_cast<char>(v));
    return out;
}

// A 16-bit mono 8000 Hz PCM WAV of a 440 Hz tone, `ms` milliseconds long.
inline QByteArray MakeWav(int ms) {
    const std::uint32_t samples = 8 * static_cast<std::uint32_t>(ms);
    QByteArray out("RIFF");
    PutLe(out, 36 + samples * 2, 4);
    out.append("WAVEfmt ");
    PutLe(out, 16, 4);
    PutLe(out, 1, 2);      // PCM
    PutLe(out, 1, 2);      // mono
    PutLe(out, 8000, 4);   // rate
    PutLe(out, 16000, 4);  // bytes per second
    PutLe(out, 2, 2);      // block align
    PutLe(out, 16, 2);     // bits
    out.append("data");
    PutLe(out, samples * 2, 4);
    for (std::uint32_t i = 0; i < samples; ++i) {
        const double v = std::sin(2.0 * M_PI * 440.0 * i / 8000.0) * 8000.0;
        PutLe(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(v)), 2);
    }
    return out;
}

// The events of a track: middle C for a quarter note at 120 beats a minute
// (0.5 s), 96 ticks a quarter.
inline const QByteArray kNoteTrack = Bytes({
    0x00, 0xC0, 0x00,        // program change: piano
    0x00, 0x90, 0x3C, 0x64,  // note on C4
    0x60, 0x80, 0x3C, 0x40,  // 96 ticks later, note off
    0x00, 0xFF, 0x2F, 0x00,  // end of track
});

// Middle C held for eight quarters (4 s).
inline const QByteArray kLongNoteTrack = Bytes({
    0x00, 0xC0, 0x00,              // program change: piano
    0x00, 0x90, 0x3C, 0x64,        // note on C4
    0x86, 0x00, 0x80, 0x3C, 0x40,  // 768 ticks later, note off
    0x00, 0xFF, 0x2F, 0x00,        // end of track
});

// A type 0 standard MIDI file of one track.
inline QByteArray MakeMidi(const QByteArray& track = kNoteTrack) {
    QByteArray out("MThd");
    PutBe(out, 6, 4);
    PutBe(out, 0, 2);   // format 0
    PutBe(out, 1, 2);   // one track
    PutBe(out, 96, 2);  // division
    out.append("MTrk");
    PutBe(out, static_cast<std::uint32_t>(track.size()), 4);
    out.append(track);
    return out;
}

inline bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace media_test
