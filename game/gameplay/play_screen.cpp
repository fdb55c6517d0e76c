#include "game/gameplay/play_screen.hpp"

#include <algorithm>

#include "engine/audio/audio_service.hpp"
#include "engine/audio/time_stretch.hpp"
#include "engine/canvas/canvas.hpp"
#include "engine/canvas/text.hpp"
#include "engine/log/log.hpp"
#include "engine/ui/widgets.hpp"
#include "game/gameplay/autoplay.hpp"
#include "game/gameplay/countdown_overlay.hpp"
#include "game/gameplay/glyph_warmup.hpp"
#include "game/gameplay/pause_overlay.hpp"
#include "game/gameplay/play_layout.hpp"
#include "game/gameplay/play_preparation.hpp"
#include "game/gameplay/replay_feeder.hpp"
#include "game/gameplay/results_panel.hpp"
#include "game/gameplay/song_clock.hpp"
#include "game/gameplay/timing_meter.hpp"
#include "game/lang/lang.hpp"
#include "game/records/record_text.hpp"
#include "game/records/world_scr.hpp"
#include "game/replay/replay_store.hpp"
#include "game/replay/run_plan.hpp"
#include "game/replay/run_texts.hpp"
#include "game/transition/zhuanchang_world.hpp"

namespace lanefall {

namespace {

// Several players so quick hits overlap instead of cutting each other off. The pool plays at
// an output frame (-1: at once).
std::function<void(std::int64_t)> sound_pool(lf::Node& owner, const std::string& name,
                                             std::shared_ptr<const lf::AudioStream> sound,
                                             int voices, double volume_db) {
    if (!sound) return {};
    std::vector<lf::Handle<lf::StreamPlayer>> players;
    for (int i = 0; i < voices; ++i) {
        auto* p = owner.add<lf::StreamPlayer>(name + std::to_string(i), sound);
        p->set_bus(lf::Bus::Sfx);
        p->set_volume_db(volume_db);
        players.push_back(p->handle<lf::StreamPlayer>());
    }
    auto next = std::make_shared<std::size_t>(0);
    return [players, next](std::int64_t at) {
        if (lf::StreamPlayer* p = players[(*next)++ % players.size()].get()) p->play_at(at);
    };
}

// A chart as the run's clock meets it: at rate r its moments come r times sooner.
std::vector<double> at_rate(const std::vector<double>& chart, double rate) {
    if (rate == 1.0) return chart;
    std::vector<double> out;
    out.reserve(chart.size());
    for (double t : chart) out.push_back(t / rate);
    return out;
}

// A replay's settings win over the run's own: it is judged as it was played.
PlaySettings with_replay(PlaySettings s) {
    if (s.replay) {
        s.rate = s.replay->rate;
        s.audio_offset_seconds = s.replay->offset_ms / 1000.0;
        s.autoplay = false;
    }
    s.rate = RunPlan::clamp_rate(s.rate);
    return s;
}

}  // namespace

PlayScreen::PlayScreen(const SongEntry& entry, const PlaySettings& settings,
                       std::shared_ptr<PlayPreparation> prepared)
    : a_value(at_rate(entry.a_value, with_replay(settings).rate)),
      b_value(at_rate(entry.b_value, with_replay(settings).rate)),
      music_name(entry.music_name),
      entry_(entry),
      settings_(with_replay(settings)) {
    set_name("play_screen");
    const auto& root = settings_.content_root;

    // Work prepared for another file (the catalogue is the same, so never in practice) is unused.
    if (prepared && prepared->music() != root / entry.music) prepared.reset();
    std::string error;
    auto stream = prepared ? prepared->take_stream(&error) : open_song_stream(root, entry, &error);
    if (!stream) lf::log_error("cannot load %s: %s", (root / entry.music).c_str(), error.c_str());
    std::shared_ptr<const lf::AudioStream> heard = stream;
    // Stretched on the decoder thread: the recording's positions, and so the clock, count the
    // stretched song.
    if (stream && settings_.rate != 1.0)
        heard = std::make_shared<lf::StretchedStream>(stream, settings_.rate);
    auto* music = add<lf::StreamPlayer>("recording", heard);
    music->set_bus(lf::Bus::Music);
    recording = music->handle<lf::StreamPlayer>();

    PlayLook look;
    look.title = entry.music_name;
    if (settings_.replay)
        look.mark = tr(run_text::kReplayMark);
    else if (settings_.rate != 1.0)
        look.mark = std::string(tr(run_text::kRate)) + " " + run_text::rate(settings_.rate);
    std::string bad;
    if (prepared) {
        look.background = prepared->picture();
        bad = prepared->picture_fault();
        if (auto still = prepared->take_still())
            look.still_work = std::make_shared<StillWork>(std::move(*still));
    } else if (!entry.picture.empty() && std::filesystem::exists(root / entry.picture)) {
        look.background = lf::load_texture_or_placeholder(root / entry.picture, &bad);
    }
    if (!bad.empty()) lf::log_error("%s; showing a plain picture instead", bad.c_str());
    auto sound = [this](const char* file) {
        return settings_.sounds ? settings_.sounds->get(file) : nullptr;
    };
    // The clock follows the recording as heard, so the notes wait only for the player's own
    // correction; it comes before the bot, which reads it after the notes' steps.
    clock_ = add<SongClock>(recording->handle<lf::StreamPlayer>(), 0.0)->handle<SongClock>();
    auto hit = sound_pool(*this, "hit_sound", sound(content::hit), 4, -4.0);
    look.hit_sound = [this, hit](const Note& n) {
        const SongClock* c = clock_.get();
        // A hit known ahead lands on the very sample of its beat; a press plays at once, from
        // the first frame the mixer has not mixed yet.
        if (hit) hit(n.sound_at >= 0 && c ? c->output_frame_of(n.sound_at) : -1);
    };
    if (auto miss = sound_pool(*this, "miss_sound", sound(content::miss), 2, -3.0))
        look.miss_sound = [miss] { miss(-1); };
    build_play_layout(*this, look);
    // Under the hit zones, between the lanes' pads and the bottom edge.
    lf::Node* field = find("stage/field");
    auto* meter = (field ? field : this)->add<TimingMeter>();
    meter->set_position({640, 703});
    meter_ = meter->handle<TimingMeter>();
    // Each note learns its chart entry and starts where the clock says it is by now.
    HIT = [inner = HIT, this](Lane lane) {
        auto note = inner(lane);
        if (note) {
            note->chart_time = spawning_;
            note->line_time = spawning_ + offset_;
            note->speed = note_speed();
            if (const SongClock* c = clock_.get()) c->place(*note, spawning_, note_time());
        }
        return note;
    };

    auto* song = add<lf::AnimationPlayer>("song_player");
    lf::Animation song_anim("song", song_length());
    song_anim.call(song_length(), [this] { end(); });
    song->add(std::move(song_anim));
    song_player = song->handle<lf::AnimationPlayer>();

    auto* results = add<ResultsPanel>(entry.music_name);
    results->again.connect(this, &PlayScreen::_on_again);
    results->sure.connect(this, &PlayScreen::_on_sure);
    results->watch.connect(this, &PlayScreen::_on_watch);
    anima_end = results->handle<ResultsPanel>();
    end_signal.connect(this, &PlayScreen::song_end);
    note_missed.connect(this, [this](Lane, Note* n) {
        if (n && n->chart_time >= 0) run_log_.push_back({n->chart_time, 0.0, true});
    });

    // Built with the screen so that its entry freezes the screen before the screen's own entry.
    auto* counter = add<CountdownOverlay>(sound(content::tick), sound(content::tick_go));
    countdown = counter->handle<CountdownOverlay>();
    pause_overlay = add<PauseOverlay>(counter)->handle<PauseOverlay>();
    pause_overlay->retry.connect(this, &PlayScreen::_on_retry);

    if (settings_.autoplay) add<Autoplay>();
    on_judged = [this](const Press& p) {
        presses_.push_back({p.lane == Lane::right, Replay::ticks(p.song_time)});
    };
    if (settings_.replay) {
        // The kept presses play the lanes; the player can still pause.
        lanes_from_player = false;
        feeder_.emplace(settings_.replay);
    }
}

double PlayScreen::kept_moment(double t) const {
    // At the precision a replay keeps, so the run and its replay judge the very same moment.
    return Replay::seconds(Replay::ticks(t));
}

bool PlayScreen::counts_for_records() const {
    return settings_.rate == 1.0 && !settings_.replay;
}

double PlayScreen::song_length() const {
    if (recording && recording->stream()) return recording->stream()->length_seconds();
    // Without its recording the song still runs for as long as its charts do.
    double last = 0.0;
    if (!entry_.a_value.empty()) last = std::max(last, entry_.a_value.back());
    if (!entry_.b_value.empty()) last = std::max(last, entry_.b_value.back());
    return last / settings_.rate + 3.0;
}

double PlayScreen::measure_offset() const {
    // The clock already stands where the recording is heard: only the player's correction, from
    // the command line or else as the calibration kept it.
    if (settings_.audio_offset_seconds) return *settings_.audio_offset_seconds;
    if (const auto* world = WorldScr::of(this); world && world->calibration_offset_ms)
        return *world->calibration_offset_ms / 1000.0;
    return 0.0;
}

void PlayScreen::fit(lf::Vec2 visible) {
    fit_play_layout(*this, visible);
    countdown->center_in(visible);
    pause_overlay->center_in(visible);
    anima_end->center_in(visible);
}

void PlayScreen::on_enter() {
    // The player's own keys on the lanes' pads, and their note speed.
    if (const auto* world = WorldScr::of(this)) {
        set_note_time(world->settings.play.note_time_s);
        judgement = world->settings.play.judgement;
        for (Binding b : {Binding::left, Binding::right}) {
            const std::string side = b == Binding::left ? "left" : "right";
            if (auto* key = find_as<lf::Text>("stage/field/lane_button_" + side + "/pad/key"))
                key->set_text(key_hint(world->settings.controls, b));
        }
    }
    // A replay is judged as it was played.
    if (settings_.replay)
        if (auto j = judgement_of(*settings_.replay)) judgement = *j;
    auto& canvas = tree()->service<lf::Canvas>();
    fit(canvas.visible_size());
    warm_glyphs();
    canvas.view_changed.connect(this, [this, &canvas] { fit(canvas.visible_size()); });
    // The reveal, unless the retry key brought the song back at once.
    auto* world = WorldScr::of(this);
    if (world && world->quick_restart)
        world->quick_restart = false;
    else
        basic_scene::on_enter();
    if (world && !world->settings.display.timing_meter && meter_) meter_->hide();
    // The song animation and its recording start together; under the countdown both are held at
    // their first moment until the freeze lifts.
    song_player->play("song");
    recording->play();
    record_bootstrap();
    offset_ = measure_offset();
    if (SongClock* c = clock_.get()) c->set_note_offset(offset_);
}

void PlayScreen::warm_glyphs() {
    // In the order they are first needed: the first hit, a pause, the song's end.
    auto* warm = add<GlyphWarmup>();
    auto size_of = [this](const char* path) {
        if (auto* t = find_as<lf::Text>(path)) return t->style().size;
        if (auto* l = find_as<lf::Label>(path)) return l->style().size;
        return 0.0;
    };
    warm->add("GOODMISS", size_of("hud/over_field/judge_left"));
    warm->add(ongoing_label->text(), ongoing_label->style().size);
    if (meter_) warm->add_texts_under(*meter_.get());
    warm->add("+-ms", size_of("stage/field/timing_meter/last"));
    warm->add_texts_under(*pause_overlay.get());
    // The key hints as they read with either button focused.
    warm->add(
        std::string(tr("Enter 返回 · Esc 继续 · Tab 切换")) + tr("Enter / Esc 继续 · Tab 切换"),
        size_of("pause/ui_pause/hint"));
    warm->add_texts_under(*anima_end.get());
    warm->add(std::string(tr("再来一次")) + tr("确定") + tr("Tab 切换"),
              size_of("anima_end/panel/hint"));
    warm->add(trf("命中 {}   ·   失误 {}   ·   音符 {}", {"0123456789"}), 18);
    warm->add(trf("早 {}   ·   准 {}   ·   晚 {}", {"%.+-ms"}), 18);
    warm->add(trf("平均 {}   ·   离散 {}", {}), 18);
    warm->add("0123456789.%", 44);
    if (auto* world = WorldScr::of(this); world && world->read_only())
        warm->add(tr("记录不会保存"), 20);
}

void PlayScreen::record_bootstrap() {
    auto* world = WorldScr::of(this);
    if (!world) return;
    // A strict run is measured against the strict bests, kept apart from the standard ones.
    score_his = bootstrap_record(world->max_score_for(judgement), music_name, score_his);
    hited = bootstrap_record(world->high_hited_for(judgement), music_name, hited);
}

void PlayScreen::record_update() {
    auto* world = WorldScr::of(this);
    if (!world) return;
    // Another rate and a replay are shown, never kept as bests (the save still runs, as it
    // would for a run that beat nothing).
    if (!counts_for_records()) {
        if (!settings_.autoplay) world->save_game();
        return;
    }
    // Against the bests as read at entry, with the figures as they stand at the press.
    if (count_from_text(score_his) < score)
        world->max_score_for(judgement)[music_name] = count_to_text(score);
    if (count_from_text(hited) < high_hited)
        world->high_hited_for(judgement)[music_name] = count_to_text(high_hited);
    // A demo run is shown like any other but never becomes a best on disk.
    if (!settings_.autoplay) world->save_game();
}

void PlayScreen::keep_replay() {
    if (settings_.autoplay || settings_.replay) return;
    auto run = std::make_shared<Replay>();
    run->song = music_name;
    run->chart_hash = chart_hash(entry_);
    run->rate = settings_.rate;
    run->mode = mode_text(judgement);
    run->offset_ms = offset_ * 1000.0;
    run->finished_at = utc_now_text();
    run->score = score;
    run->combo = high_hited;
    run->presses = presses_;
    finished_ = run;
    const auto* world = WorldScr::of(this);
    // A second game on the same folder writes nothing there.
    if (settings_.data_dir.empty() || !world || world->read_only()) return;
    const bool best = counts_for_records() && count_from_text(score_his) < score;
    ReplayStore(settings_.data_dir, world->replays_keep.value_or(ReplayStore::kDefaultKeep))
        .save(*run, best);
}

void PlayScreen::song_end() {
    pause_overlay->lock();
    if (ResultsPanel* panel = anima_end.get())
        panel->show_run(run_log_,
                        static_cast<std::int64_t>(entry_.a_value.size() + entry_.b_value.size()),
                        song_length(), judgement == Judgement::strict);
    // A second copy of the game stores nothing (unless the first has quit by now): its results
    // must not claim a new record. A demo is shown like any other run.
    if (auto* world = WorldScr::of(this); world && anima_end && !settings_.autoplay)
        anima_end->set_records_saved(world->can_save() && counts_for_records());
    keep_replay();
    if (anima_end) {
        if (settings_.replay)
            anima_end->set_mark(tr(run_text::kReplayMark));
        else if (settings_.rate != 1.0)
            anima_end->set_mark(std::string(tr(run_text::kRate)) + " " +
                                run_text::rate(settings_.rate) + " · " + tr(run_text::kNotABest));
        if (finished_) anima_end->offer_replay();
    }
    anima_end_play(score_his, hited, std::to_string(score), std::to_string(high_hited));
    lf::log_info("run finished: \"%s\" score %lld, best combo %lld, %zu notes", music_name.c_str(),
                 static_cast<long long>(score), static_cast<long long>(high_hited),
                 entry_.a_value.size() + entry_.b_value.size());
}

void PlayScreen::on_quit_request() {
    if (anima_end && anima_end->shown()) record_update();
}

void PlayScreen::leave_for(const std::string& screen_id) {
    record_update();
    pause_overlay->lock();
    if (auto* layer = ZhuanchangWorld::of(this))
        layer->play_bleak(screen_id);
    else
        tree()->change_screen(screen_id);
}

void PlayScreen::_on_again() {
    leave_for(entry_.play_screen);
}

void PlayScreen::_on_retry() {
    if (pause_overlay->locked()) return;
    pause_overlay->lock();
    if (auto* world = WorldScr::of(this)) world->quick_restart = true;
    // The flag outlives the screen; the new one freezes itself again for its countdown.
    tree()->set_frozen(false);
    tree()->change_screen(entry_.play_screen);
}

void PlayScreen::_on_sure() {
    if (auto* world = WorldScr::of(this)) world->last_played = music_name;
    leave_for(entry_.album_stage);
}

void PlayScreen::on_judged_hit(Lane lane, const Note& n, double offset) {
    // A hit known ahead (the bot) is heard where it was planned: on its beat.
    if (n.sound_at >= 0) offset = n.sound_at + offset_ - n.line_time;
    if (n.chart_time >= 0) {
        run_log_.push_back({n.chart_time, 1000.0 * offset, false});
        if (TimingMeter* m = meter_.get()) m->record(1000.0 * offset, lane);
    }
    // The note as the catalogue has it, whatever the rate; the offset in the run's own time.
    lf::log_info("hit: lane=%s note=%.3f offset_ms=%+.1f", lane_letter(lane),
                 n.chart_time * settings_.rate, 1000.0 * offset);
}

void PlayScreen::on_judged_miss(Lane lane, const Note& n) {
    lf::log_info("miss: lane=%s note=%.3f", lane_letter(lane), n.chart_time * settings_.rate);
}

void PlayScreen::_on_watch() {
    if (!finished_) return;
    if (auto* plan = tree()->find_service<RunPlan>()) plan->set_replay(finished_);
    leave_for(entry_.play_screen);
}

void PlayScreen::update(double dt) {
    time += dt;
    // A replay's presses up to now, before this frame's misses pass them.
    if (feeder_) feeder_->feed(*this, time);
    basic_scene::update(dt);
    bar_jindu(song_player->length(), song_player->position());
    spawn_due(a_value, Lane::left);
    spawn_due(b_value, Lane::right);
}

void PlayScreen::spawn_due(ChartFeed& chart, Lane lane) {
    if (chart.empty()) return;
    spawning_ = chart.front();
    if (!chart.take_due(time, offset_, note_time())) return;
    if (lane == Lane::left)
        left_hit();
    else
        right_hit();
}

void PlayScreen::end() {
    end_signal.emit();
}

double PlayScreen::jindu() const {
    return jindu_bar->value();
}

void PlayScreen::bar_jindu(double all, double now) {
    if (all > 0) jindu_bar->set_value(now / all);
}

}  // namespace lanefall
