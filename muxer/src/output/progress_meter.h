#pragma once

// Progress lines in MP4Box's form on stderr:
//   "Importing AVC-H264: |=========           | (45/100)\r"
// A stage opens with exactly one "(00/100)" line and writes a line only when the
// percentage changes; it closes with "(100/100)" and a line end.

#include <cstdio>
#include <string>

namespace mp4mux {

class ProgressMeter {
  public:
    explicit ProgressMeter(FILE* out = stderr) : out_(out) {}

    void begin(const std::string& title);
    // done/total, clamped to 0..99 while the stage runs.
    void update(double done, double total);
    void end();

  private:
    void write(int percent);

    FILE* out_;
    std::string title_;
    int last_ = -1;
    bool open_ = false;
};

} // namespace mp4mux
