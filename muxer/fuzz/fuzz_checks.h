#pragma once

// The fuzz checks of the muxer's readers of outside input (see fuzz/fuzz_check.h).

#include "fuzz_check.h"

namespace mp4mux::fuzz {

// The "-add" argument parser; the first byte picks which prefixes count as files.
std::string checkAddArgument(const uint8_t* data, size_t size);
// OGG chapter text: what is accepted survives a round trip through the writer.
std::string checkChapterText(const uint8_t* data, size_t size);
// The Annex-B scanner, as H.264 and as HEVC: every frame lies inside the input, frames
// are in file order and do not overlap; the frames then go through display ordering
// and the length-prefixed conversion.
std::string checkAnnexB(const uint8_t* data, size_t size);
// SRT with its encoding detection: the text is UTF-8 without CR, cues end after they
// start and come in time order.
std::string checkSrt(const uint8_t* data, size_t size);
// TTXT: UTF-8 cues of positive length in time order. For both, each cue's style,
// highlight and blinking records cover something, in text order, without overlapping.
std::string checkTtxt(const uint8_t* data, size_t size);
// VobSub: the .idx text, the line "@@sub@@", then the .sub bytes. Every subpicture is
// as long as it says, starts no earlier than 0 and the packets come in time order.
std::string checkVobSub(const uint8_t* data, size_t size);

// ASS/SSA scripts: refused with a reason, or cues of positive length from 0 on in time
// order, UTF-8, with styles inside their text and warnings that name their line. The
// same bytes then go through the reader of Matroska ASS tracks.
std::string checkAss(const uint8_t* data, size_t size);
// WebVTT: as for ASS; the same bytes then go through the cue text reader of WebVTT tracks.
std::string checkWebVtt(const uint8_t* data, size_t size);
// MicroDVD: frames from 0 on, each cue ending after it starts, UTF-8 text with its styles.
std::string checkMicroDvd(const uint8_t* data, size_t size);
// Matroska XML chapters: refused with a reason, or chapters from 0 on in time order with
// UTF-8 names that survive a round trip through chapter text.
std::string checkMatroskaChapters(const uint8_t* data, size_t size);
// The Matroska track list: no more tracks than the bytes can hold.
std::string checkMatroskaTracks(const uint8_t* data, size_t size);

const std::vector<fuzzing::NamedCheck>& checks();

} // namespace mp4mux::fuzz
