// The progress line on a terminal: samples done of total, rate and time left,
// redrawn in place. It appears only once the run has lasted a second, and it
// is removed before any other line is written to the same terminal, so the
// terminal ends up holding exactly the lines it would hold without it.
#ifndef ZENTRIMO_APP_PROGRESS_H
#define ZENTRIMO_APP_PROGRESS_H

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <streambuf>
#include <string>

namespace zentrimo {

// The text of the line, e.g. "plate.tsv: 40/96 samples, 12.5 samples/s, 0:05 left",
// for `done` of `total` samples after `seconds` spent on this file. The time
// left assumes the rate so far and is rounded up to whole seconds.
std::string progressLine(const std::string& label, std::size_t done, std::size_t total, double seconds);

class ProgressDisplay {
public:
    // Seconds since a fixed start; the display reads it, so tests can drive it.
    using Clock = std::function<double()>;

    // The run starts now (clock() at construction). Not owned: terminal.
    ProgressDisplay(std::ostream& terminal, Clock clock);
    ~ProgressDisplay();
    ProgressDisplay(const ProgressDisplay&) = delete;
    ProgressDisplay& operator=(const ProgressDisplay&) = delete;

    // A new file begins; its rate is measured from now.
    void beginFile(const std::string& label);
    // After each sample: redraws the line when the run has lasted over a
    // second and the last drawing is a tenth of a second old. May be called
    // from several threads.
    void update(std::size_t done, std::size_t total);
    // Removes the line, if it is drawn.
    void clear();
    // A stream onto the terminal for error and summary lines: the progress
    // line is removed before their text, and drawn again at the next update.
    std::ostream& lines();

private:
    class LineBuffer;
    void clearLocked();

    std::ostream& terminal_;
    Clock clock_;
    std::mutex mutex_;
    double runStart_;
    double fileStart_;
    double lastDraw_ = -1.0;
    bool drawn_ = false;
    std::string label_;
    std::unique_ptr<LineBuffer> buffer_;
    std::unique_ptr<std::ostream> lines_;
};

}  // namespace zentrimo

#endif
