// The real binary through the menus as a player goes, by the keyboard alone and by the mouse
// alone: the start screen, the options (the master volume moved and saved), the thanks, and quit.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/e2e/run.hpp"

namespace lanefall::e2e {
namespace {

namespace fs = std::filesystem;

// A script of input lines, each a fixed number of frames after the one before.
class Script {
  public:
    explicit Script(int start) : frame_(start) {}
    Script& after(double seconds, const std::string& action) {
        frame_ += static_cast<int>(std::lround(seconds * 60));
        text_ << frame_ << " " << action << "\n";
        return *this;
    }
    int frame() const { return frame_; }
    std::string text() const { return text_.str(); }

  private:
    int frame_;
    std::ostringstream text_;
};

// Canvas units to window pixels for the 1280x720 window the journeys run in.
std::string at(double x, double y) {
    return std::to_string(int(std::lround(x))) + " " + std::to_string(int(std::lround(y)));
}

std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Journey {
    Result result;
    fs::path data;
    fs::path last_look;  // a screenshot taken just before quit: its time marks that moment
};

Journey run_journey(const std::string& name,
                    const std::function<void(Script&, const fs::path&)>& steps) {
    Journey j;
    const fs::path dir = scratch_dir(name);
    j.data = dir / "data";
    j.last_look = dir / "before_quit.png";
    Script s(20);
    steps(s, j.last_look);
    j.result = run_game("--mute --verbose --step-dt 0.0166667 --frames " +
                            std::to_string(s.frame() + 120) + " --window 1280x720 --data-dir '" +
                            j.data.string() + "' " + input_script(dir, s.text()),
                        true);
    return j;
}

// The screens in the order the journey passed them.
std::vector<std::string> screens_of(const Result& r) {
    std::vector<std::string> out;
    std::istringstream in(r.output);
    for (std::string line; std::getline(in, line);)
        if (const auto at = line.find("screen: "); at != std::string::npos)
            out.push_back(line.substr(at + 8));
    return out;
}

void expect_menus_journey(const Journey& j) {
    ASSERT_EQ(j.result.status, 0) << j.result.output;
    EXPECT_EQ(screens_of(j.result),
              (std::vector<std::string>{"ui_bujian/start", "scene/options", "ui_bujian/start",
                                        "scene/thanks", "ui_bujian/start"}))
        << j.result.output;
    const std::string config = read(j.data / "config.ini");
    EXPECT_NE(config.find("[audio]"), std::string::npos) << config;
    EXPECT_EQ(config.find("master=0.5\n"), std::string::npos) << "master moved\n" << config;
    // Nothing was written at quit: both files are older than the last look before it.
    ASSERT_TRUE(fs::exists(j.last_look)) << j.result.output;
    EXPECT_LE(fs::last_write_time(j.data / "config.ini"), fs::last_write_time(j.last_look));
    EXPECT_FALSE(fs::exists(j.data / "data.sav")) << "no song was played, so nothing saved";
}

// Where things stand at 1280x720, in canvas units (one unit a pixel here).
constexpr double kMenuX = 261;  // the start screen's buttons, middle of each
constexpr double kStartY = 323, kOptionsY = 401, kThanksY = 479, kQuitY = 557;

TEST(Journey, ThroughTheMenusByKeyboardAlone) {
    const Journey j = run_journey("menus_keys", [](Script& s, const fs::path& look) {
        s.after(1.0, "key Down")  // 开始 → 设置
            .after(0.3, "key Return")
            .after(1.2, "key Right")  // the master slider has the focus
            .after(0.2, "key Right")
            .after(0.2, "key Right")
            .after(0.5, "key Escape")  // straight back to the start screen
            .after(1.2, "key Down")
            .after(0.2, "key Down")  // 致谢
            .after(0.3, "key Return")
            .after(1.2, "key Down")  // the credits scroll
            .after(0.2, "key Down")
            .after(0.5, "key Escape")
            .after(1.2, "key Down")  // down to 退出
            .after(0.2, "key Down")
            .after(0.2, "key Down")
            .after(0.5, "screenshot " + look.string())
            .after(0.2, "key Return");
    });
    expect_menus_journey(j);
    const std::string config = read(j.data / "config.ini");
    EXPECT_NE(config.find("master=0.65"), std::string::npos) << config;
}

TEST(Journey, ThroughTheMenusByMouseAlone) {
    const Journey j = run_journey("menus_mouse", [](Script& s, const fs::path& look) {
        // The master slider runs from 468 to 864 across its track at y 296: a click at 80 %.
        s.after(1.2, "click " + at(kMenuX, kOptionsY))
            .after(1.5, "click " + at(468 + 396 * 0.8, 296))
            .after(0.5, "click " + at(640, 551))  // 返回
            .after(1.2, "click " + at(kMenuX, kThanksY))
            .after(1.5, "wheel -2")
            .after(0.5, "click " + at(640, 668))  // 返回
            .after(1.2, "move " + at(kMenuX, kQuitY))
            .after(0.5, "screenshot " + look.string())
            .after(0.2, "click " + at(kMenuX, kQuitY));
    });
    expect_menus_journey(j);
    const std::string config = read(j.data / "config.ini");
    EXPECT_NE(config.find("master=0.8"), std::string::npos) << config;
}

}  // namespace
}  // namespace lanefall::e2e
