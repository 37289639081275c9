// A structural check of Standard MIDI Files before they reach the MIDI
// parser of the media back end, which loops forever on some malformed tracks
// (system common and real-time status bytes inside a track) and would take
// the device, and the window waiting on it, down with it.
#pragma once

#include "codecs/byte_reader.h"

namespace peekar {

enum class MidiCheck {
    NotMidi,   // neither an SMF ("MThd") nor an RIFF RMID file
    Playable,  // every track parses event by event
    Damaged,   // a MIDI file whose header or tracks do not parse
};

// Checks the bytes of a file. RIFF RMID files are checked on their "data"
// chunk. Chunks other than "MTrk" are skipped; a track may end without its
// end-of-track event; running status carries across meta and system
// exclusive events.
MidiCheck CheckMidiFile(ByteSpan bytes);

}  // namespace peekar
