#pragma once

// What FFmpeg reports about damaged input while the write stage reads it. A demuxer
// or parser that meets data it cannot use says so at error level and skips it; the
// skipped data is lost from the output, so each report becomes a warning line naming
// the input, and the run counts them so it can fail instead of calling the output
// complete. Reports outside reading (there are none at error level on sound inputs)
// go to the muxer's holder of FFmpeg's lines (common/library_log.h) as before.

#include <cstdarg>
#include <cstdint>
#include <string>

namespace mp4mux {

class DamageLog {
  public:
    DamageLog();
    ~DamageLog(); // gives FFmpeg's lines back to that holder
    DamageLog(const DamageLog&) = delete;
    DamageLog& operator=(const DamageLog&) = delete;

    // Reports from here on are about this input, until stopReading().
    void startReading(const std::string& input);
    void stopReading();
    // A packet the demuxer flagged as damaged.
    void noteDamagedPacket(const std::string& input);

    int64_t damaged() const { return damaged_; }
    const std::string& firstDamagedInput() const { return firstInput_; }

  private:
    static void callback(void* avcl, int level, const char* format, va_list args);
    void note(const std::string& input, const std::string& what);

    std::string reading_;
    bool active_ = false;
    int64_t damaged_ = 0;
    std::string firstInput_;
};

// "hh:mm:ss.mmm", for messages.
std::string clockText(int64_t ms);

} // namespace mp4mux
