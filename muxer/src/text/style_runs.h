#pragma once

// Builds tx3g style runs while a reader writes out a cue's characters one by one:
// each change of face or colour closes the run before it. Runs in the plain style
// (no face flags, opaque white) are left out, as tx3g shows them so by default.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "text/text_tracks.h"

namespace mp4mux {

struct RunStyle {
    uint8_t faceFlags = 0;
    uint32_t colourRgba = 0xFFFFFFFF;
    bool plain() const { return faceFlags == 0 && colourRgba == 0xFFFFFFFF; }
    bool operator==(const RunStyle& o) const {
        return faceFlags == o.faceFlags && colourRgba == o.colourRgba;
    }
};

class StyleRuns {
  public:
    // Appends UTF-8 text (whole code points) shown in `style`.
    void append(const std::string& utf8, const RunStyle& style) {
        for (char c : utf8) {
            if ((static_cast<uint8_t>(c) & 0xC0) != 0x80) {
                if (!(style == current_)) {
                    close();
                    current_ = style;
                    start_ = index_;
                }
                ++index_;
            }
            text_ += c;
        }
    }
    // The text and its runs; trailing line breaks are dropped.
    void finish(std::string& text, std::vector<TextStyle>& styles) {
        close();
        while (!text_.empty() && (text_.back() == '\n' || text_.back() == ' ')) {
            text_.pop_back();
            --index_;
        }
        for (TextStyle& s : runs_)
            s.endChar = uint16_t(std::min<size_t>(s.endChar, index_));
        runs_.erase(std::remove_if(runs_.begin(), runs_.end(),
                                   [](const TextStyle& s) { return s.endChar <= s.startChar; }),
                    runs_.end());
        text = std::move(text_);
        styles = std::move(runs_);
    }

  private:
    void close() {
        // tx3g offsets have 16 bits; a run past them cannot be described.
        if (!current_.plain() && index_ > start_ && start_ < 0xFFFF)
            runs_.push_back(TextStyle{uint16_t(start_), uint16_t(std::min<size_t>(index_, 0xFFFF)),
                                      current_.faceFlags, current_.colourRgba});
        start_ = index_;
    }
    std::string text_;
    std::vector<TextStyle> runs_;
    RunStyle current_;
    size_t start_ = 0;
    size_t index_ = 0;
};

} // namespace mp4mux
