/*
 * Draws one progress line on a terminal and erases it again, with a single mutex shared by the
 * redraw path, the clear path and a stream buffer that wraps the terminal. update() writes a
 * carriage return, the text from progressLine() and an erase-to-end code, then sets drawn_ so
 * later calls know something is on screen. Text sent through lines() passes through LineBuffer,
 * which erases a drawn line under that same lock before handing the bytes on. The destructor
 * clears, so no half line is left behind.
 */
#include "app/progress.h"

#include "base/unicodeText.h"

#include <cmath>
#include <cstdio>

namespace zentrimo {

namespace {

constexpr double kShowAfterSeconds = 1.0;  // short runs never see the line
constexpr double kRedrawSeconds = 0.1;     // redraw at most ten times a second
constexpr const char* kEraseLine = "\r\033[K";

// Seconds are rounded up, so 0.2 s shows "0:01". For 3725 s the hour form is used: 3725/3600 = 1,
// 3725/60%60 = 2, 3725%60 = 5, giving "1:02:05".
std::string clockTime(double seconds) {
    const long whole = static_cast<long>(std::ceil(seconds));
    char text[32];
    if (whole >= 3600) {
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", whole / 3600, whole / 60 % 60, whole % 60);
    } else {
        std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    }
    return text;
}

}  // namespace

std::string progressLine(const std::string& label, std::size_t done, std::size_t total, double seconds) {
    std::string line = label + ": " + std::to_string(done) + "/" + std::to_string(total) + " samples";
    // Without a finished sample or a positive duration there is no rate; !(seconds > 0) also turns
    // away a NaN.
    if (done == 0 || !(seconds > 0)) return line;
    const double rate = static_cast<double>(done) / seconds;
    char text[64];
    std::snprintf(text, sizeof text, ", %.1f samples/s", rate);
    line += text;
    // (total - done) / rate, in the order that keeps whole numbers whole.
    const double left = done < total ? static_cast<double>(total - done) * seconds / static_cast<double>(done) : 0.0;
    // With 40 of 96 done after 3.2 s: the rate is 12.5, and 56 * 3.2 / 40 = 4.48 s left, rounded
    // up to "0:05".
    line += ", " + clockTime(left) + " left";
    return line;
}

// Passes text to the terminal, removing the progress line first.
class ProgressDisplay::LineBuffer : public std::streambuf {
public:
    explicit LineBuffer(ProgressDisplay& display) : display_(display) {}

protected:
    int overflow(int c) override {
        // An EOF passed to overflow only asks for a flush; not_eof reports success without writing
        // anything.
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        const char ch = traits_type::to_char_type(c);
        // Single characters go through xsputn as well, so they also erase the line under the lock.
        return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
    }
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        // std::mutex is not recursive, so clearLocked() is called here and not clear(); a caller
        // writing to lines() must not already hold mutex_.
        std::lock_guard<std::mutex> lock(display_.mutex_);
        display_.clearLocked();
        // The line is not redrawn here; the next update() draws it below the text just written.
        return display_.terminal_.rdbuf()->sputn(text, count);
    }
    int sync() override {
        std::lock_guard<std::mutex> lock(display_.mutex_);
        return display_.terminal_.rdbuf()->pubsync();
    }

private:
    ProgressDisplay& display_;
};

// Initialisation follows declaration order: clock_ is moved in before runStart_ calls it, and
// buffer_ exists before lines_ is given its pointer.
ProgressDisplay::ProgressDisplay(std::ostream& terminal, Clock clock)
    : terminal_(terminal),
      clock_(std::move(clock)),
      runStart_(clock_()),
      fileStart_(runStart_),
      buffer_(std::make_unique<LineBuffer>(*this)),
      lines_(std::make_unique<std::ostream>(buffer_.get())) {}

ProgressDisplay::~ProgressDisplay() { clear(); }

void ProgressDisplay::beginFile(const std::string& label) {
    std::lock_guard<std::mutex> lock(mutex_);
    label_ = shownOnTerminal(label);
    // Only the rate restarts per file; the one-second delay still counts from runStart_.
    fileStart_ = clock_();
}

void ProgressDisplay::update(std::size_t done, std::size_t total) {
    std::lock_guard<std::mutex> lock(mutex_);
    const double now = clock_();
    // With <=, a run of exactly one second still shows nothing.
    if (now - runStart_ <= kShowAfterSeconds) return;
    // The first drawing happens at once, because drawn_ is false and lastDraw_ has not been read
    // yet.
    if (drawn_ && now - lastDraw_ < kRedrawSeconds) return;
    // The erase code goes after the text, so a shorter line leaves no tail from a longer earlier
    // one.
    terminal_ << '\r' << progressLine(label_, done, total, now - fileStart_) << "\033[K" << std::flush;
    drawn_ = true;
    lastDraw_ = now;
}

void ProgressDisplay::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    clearLocked();
}

void ProgressDisplay::clearLocked() {
    // Nothing is written when no line is drawn, so output without a progress line stays byte for
    // byte the same.
    if (!drawn_) return;
    terminal_ << kEraseLine << std::flush;
    drawn_ = false;
}

std::ostream& ProgressDisplay::lines() { return *lines_; }

}  // namespace zentrimo
