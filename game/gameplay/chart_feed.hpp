// One lane's working copy of its chart, handed out one due entry per frame.
#pragma once

#include <deque>
#include <vector>

namespace lanefall {

class ChartFeed {
  public:
    // Notes are created this long before their chart time and fall 650 units in it (the
    // player's note speed may set another lead).
    static constexpr double kLead = 1.3;

    ChartFeed() = default;
    explicit ChartFeed(const std::vector<double>& chart) : entries_(chart.begin(), chart.end()) {}

    // Removes and reports the first entry when it is due at song time `time`: strictly
    // `entry - lead + offset < time`. At most one entry per call, so several due entries come
    // out one per frame, in chart order. `offset` delays the lane to match the sound as heard.
    bool take_due(double time, double offset = 0.0, double lead = kLead) {
        if (entries_.empty() || !(entries_.front() - lead + offset < time)) return false;
        entries_.pop_front();
        return true;
    }

    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }
    double front() const { return entries_.front(); }
    const std::deque<double>& entries() const { return entries_; }

  private:
    std::deque<double> entries_;
};

}  // namespace lanefall
