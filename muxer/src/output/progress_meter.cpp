/*
 * Draws a one-line percentage bar per stage, redrawn in place through a carriage return: begin
 * opens at 0, update redraws on each new percentage, and end finishes at 100 with a line end.
 */
#include "output/progress_meter.h"

namespace mp4mux {

void ProgressMeter::begin(const std::string& title) {
    if (open_)
        end();
    title_ = title;
    open_ = true;
    last_ = -1;
    write(0);
}

void ProgressMeter::update(double done, double total) {
    if (!open_ || total <= 0)
        return;
    int percent = int(done * 100.0 / total);
    if (percent < 0)
        percent = 0;
    // Capped at 99 so that only end writes 100.
    if (percent > 99)
        percent = 99;
    if (percent != last_)
        write(percent);
}

void ProgressMeter::end() {
    if (!open_)
        return;
    if (last_ != 100)
        write(100);
    std::fputs("\n", out_);
    std::fflush(out_);
    open_ = false;
}

void ProgressMeter::write(int percent) {
    last_ = percent;
    char bar[21];
    // Each '=' stands for five percent: 45 fills 9 of the 20 cells.
    const int filled = percent / 5;
    for (int i = 0; i < 20; ++i)
        bar[i] = i < filled ? '=' : ' ';
    bar[20] = '\0';
    std::fprintf(out_, "%s: |%s| (%02d/100)\r", title_.c_str(), bar, percent);
    std::fflush(out_);
}

} // namespace mp4mux
