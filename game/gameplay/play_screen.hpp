// The play screen of one song: starts the song, keeps the song clock, turns the charts into notes
// 1.3 s ahead of their times, feeds the progress bar and raises `end_signal` at the song's end.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/audio/audio_stream.hpp"
#include "engine/audio/stream_player.hpp"
#include "engine/core/signal.hpp"
#include "game/catalogue/catalogue.hpp"
#include "game/gameplay/basic_scene.hpp"
#include "game/gameplay/chart_feed.hpp"
#include "game/gameplay/replay_feeder.hpp"
#include "game/gameplay/run_log.hpp"
#include "game/replay/replay.hpp"
#include "game/sound/sound_bank.hpp"

namespace lanefall {

class CountdownOverlay;
class SongClock;
class TimingMeter;
class PauseOverlay;
class PlayPreparation;

struct PlaySettings {
    std::filesystem::path content_root;
    // Hits, misses and ticks; none in silent tests. Shared: jobs fill it.
    std::shared_ptr<const SoundBank> sounds;
    // The player's own correction, added to the measured output latency (positive: later notes).
    // Nothing: the offset the calibration page kept (WorldScr), or none.
    std::optional<double> audio_offset_seconds;
    bool autoplay = false;
    // The song's speed (0.5 to 1.5): the music stretched with its pitch kept, the chart and the
    // clock with it. A run at another rate than 1 never becomes a best.
    double rate = 1.0;
    // A kept run to play back instead of the player's presses (its rate and offset apply).
    std::shared_ptr<const Replay> replay;
    // Where finished runs are kept (the data folder); empty: nowhere.
    std::filesystem::path data_dir;
};

class PlayScreen : public basic_scene {
  public:
    // `prepared`: the work started for this song ahead of the screen (PlayPreparation); without
    // it the screen does that work itself, the same way.
    PlayScreen(const SongEntry& entry, const PlaySettings& settings,
               std::shared_ptr<PlayPreparation> prepared = nullptr);

    // Working copies of the charts, consumed from the front.
    ChartFeed a_value;
    ChartFeed b_value;
    // The song clock: the play screen's frame time since the song started, each frame steered
    // by the recording as heard (SongClock).
    double time = 0.0;
    lf::Handle<lf::AnimationPlayer> song_player;  // holds "song"
    lf::Handle<lf::StreamPlayer> recording;
    std::string music_name;
    std::string score_his = "0";
    std::string hited = "0";

    lf::Signal<PlayScreen> end_signal{this};
    lf::Handle<CountdownOverlay> countdown;
    lf::Handle<PauseOverlay> pause_overlay;

    // Called by "song" at its end.
    void end();
    // Sets the progress bar to now / all.
    void bar_jindu(double all, double now);
    double jindu() const;

    const SongEntry& entry() const { return entry_; }
    double song_length() const;
    // Seconds the lanes wait after the beat as heard: the player's own correction; set on entry.
    double audio_offset() const { return offset_; }
    const lf::Handle<SongClock>& song_clock() const { return clock_; }
    const lf::Handle<TimingMeter>& timing_meter() const { return meter_; }

    // Notes and presses are timed on the song clock.
    double lane_clock() const override { return time; }

    void on_enter() override;
    void update(double dt) override;
    // The window is closing: a run whose results show is kept as 确定 would keep it (without the
    // fade); a run still playing keeps nothing, as the pause panel's back would.
    void on_quit_request() override;

    // The results panel's events: raise the beaten records, save, and fade out to the same
    // song (`again`) or to its album stage (`sure`).
    void _on_again();
    void _on_sure();
    // The retry key: the song again at once, from its countdown, without a fade; this run is
    // not kept.
    void _on_retry();
    const std::vector<RunEvent>& run_log() const { return run_log_; }

    // The results panel's replay button: this run played back through a new play screen.
    void _on_watch();

    double rate() const { return settings_.rate; }
    bool is_replay() const { return settings_.replay != nullptr; }
    // Every press judged so far, as the run's replay keeps it.
    const std::vector<Replay::Press>& presses() const { return presses_; }
    // The replay of this run, once the song has ended (null for a demo or a replay).
    const std::shared_ptr<const Replay>& finished_replay() const { return finished_; }

  protected:
    // The early/late meter and, with --verbose, the judgement log.
    void on_judged_hit(Lane lane, const Note& n, double offset) override;
    void on_judged_miss(Lane lane, const Note& n) override;
    double kept_moment(double t) const override;

  private:
    double measure_offset() const;
    // This run as a replay, and kept in the data folder when it is the player's own.
    void keep_replay();
    // A run that cannot become a best: another rate, or a replay.
    bool counts_for_records() const;
    // Queues the glyphs of every text that shows only later, to be drawn during the countdown.
    void warm_glyphs();
    void spawn_due(ChartFeed& chart, Lane lane);
    // Lays the screen out for a visible area other than the base one.
    void fit(lf::Vec2 visible);
    void record_bootstrap();
    // The song has ended: no pause from now on, the results panel, and the run's line in the log.
    void song_end();
    void record_update();
    void leave_for(const std::string& screen_id);

    SongEntry entry_;
    PlaySettings settings_;
    double offset_ = 0.0;
    lf::Handle<SongClock> clock_;
    lf::Handle<TimingMeter> meter_;
    double spawning_ = 0.0;          // the chart entry of the note being created
    std::vector<RunEvent> run_log_;  // every judged note, for the results
    std::vector<Replay::Press> presses_;
    std::optional<ReplayFeeder> feeder_;  // a replay's presses
    std::shared_ptr<const Replay> finished_;
};

}  // namespace lanefall
