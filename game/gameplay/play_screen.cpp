#include "game/gameplay/play_screen.hpp"

#include <algorithm>
#include <cstdio>

#include "engine/audio/audio_service.hpp"
#include "engine/canvas/color_rect.hpp"
#include "engine/canvas/palette.hpp"
#include "game/gameplay/autoplay.hpp"
#include "game/gameplay/play_layout.hpp"

namespace lanefall {

namespace {

// Several players so quick hits overlap instead of cutting each other off.
std::function<void()> sound_pool(lf::Node& owner, const std::string& name,
                                 std::shared_ptr<const lf::AudioStream> sound, int voices,
                                 double volume_db) {
    if (!sound) return {};
    std::vector<lf::StreamPlayer*> players;
    for (int i = 0; i < voices; ++i) {
        auto* p = owner.add<lf::StreamPlayer>(name + std::to_string(i), sound);
        p->set_bus("SFX");
        p->set_volume_db(volume_db);
        players.push_back(p);
    }
    auto next = std::make_shared<std::size_t>(0);
    // The players belong to the screen, as do the notes that call this.
    return [players, next] { players[(*next)++ % players.size()]->play(); };
}

std::shared_ptr<const lf::AudioStream> load_sound(const std::filesystem::path& file) {
    std::string error;
    auto s = lf::Sound::load_vorbis(file, &error);
    if (!s) std::fprintf(stderr, "lanefall: cannot load sound %s: %s\n", file.c_str(), error.c_str());
    return s;
}

}  // namespace

PlayScreen::PlayScreen(const SongEntry& entry, const PlaySettings& settings)
    : a_value(entry.a_value),
      b_value(entry.b_value),
      music_name(entry.music_name),
      entry_(entry),
      settings_(settings) {
    set_name("play_screen");
    const auto& root = settings_.content_root;

    std::string error;
    auto stream = lf::VorbisStream::load(root / entry.music, &error);
    if (!stream)
        std::fprintf(stderr, "lanefall: cannot load %s: %s\n", (root / entry.music).c_str(), error.c_str());
    recording = add<lf::StreamPlayer>("recording", stream);
    recording->set_bus("MUSIC");

    PlayLook look;
    look.title = entry.music_name;
    if (!entry.picture.empty() && std::filesystem::exists(root / entry.picture))
        look.background = lf::load_texture(root / entry.picture);
    look.hit_sound = sound_pool(*this, "hit_sound", load_sound(root / content::hit), 4, -4.0);
    look.miss_sound = sound_pool(*this, "miss_sound", load_sound(root / content::miss), 2, -3.0);
    build_play_layout(*this, look);

    // The progress bar: a thin line across the top that fills with the song.
    auto* track = bar_health->add<lf::ColorRect>("jindu_track", lf::Vec2{1280, 4},
                                                 lf::Color(1, 1, 1, 0.12f));
    jindu_fill_ = track->add<lf::ColorRect>("jindu_bar", lf::Vec2{0, 4}, lf::palette::gold);

    song_player = add<lf::AnimationPlayer>("song_player");
    lf::Animation song("song", song_length());
    song.call(song_length(), [this] { end(); });
    song_player->add(std::move(song));

    if (settings_.autoplay) add<Autoplay>();
}

double PlayScreen::song_length() const {
    if (recording && recording->stream()) return recording->stream()->length_seconds();
    // Without its recording the song still runs for as long as its charts do.
    double last = 0.0;
    if (!entry_.a_value.empty()) last = std::max(last, entry_.a_value.back());
    if (!entry_.b_value.empty()) last = std::max(last, entry_.b_value.back());
    return last + 3.0;
}

double PlayScreen::audio_offset() const {
    double latency = 0.0;
    if (auto* svc = lf::AudioService::of(this); svc && svc->has_engine())
        latency = svc->engine()->output_latency_seconds();
    return latency + settings_.audio_offset_seconds;
}

void PlayScreen::on_enter() {
    // The song animation and its recording start together; under the countdown both are held at
    // their first moment until the freeze lifts.
    song_player->play("song");
    recording->play();
}

void PlayScreen::update(double dt) {
    time += dt;
    bar_jindu(song_player->length(), song_player->position());
    const double offset = audio_offset();
    if (a_value.take_due(time, offset)) left_hit();
    if (b_value.take_due(time, offset)) right_hit();
}

void PlayScreen::end() { end_signal.emit(); }

void PlayScreen::bar_jindu(double all, double now) {
    jindu_ = all > 0 ? std::clamp(now / all, 0.0, 1.0) : 0.0;
    if (jindu_fill_) jindu_fill_->set_size({1280 * jindu_, 4});
}

}  // namespace lanefall
