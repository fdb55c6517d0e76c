// The gameplay page (from the options screen): keys, note speed, judgement, language, display.
// Every change is put to work and written to config.ini at once.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/handle.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/widgets.hpp"
#include "game/records/game_settings.hpp"

namespace lanefall {

class MenuButton;
class NightBackdrop;

// A small glass button of the page: a key slot or a choice. `on_key` sees a key or button event
// before the button's own handling and takes it by returning true; `on_wheel` the same for the
// wheel.
class PageButton : public lf::Button {
  public:
    PageButton(std::string name, std::string caption, lf::Color accent);
    std::function<bool(const lf::InputEvent&)> on_key;
    std::function<bool(double)> on_wheel;
    bool listening = false;  // drawn lit, waiting for a key
    bool key_input(const lf::InputEvent& e) override;
    bool wheel(double steps) override { return on_wheel && on_wheel(steps); }
    void draw(lf::DrawContext& ctx) const override;

  private:
    lf::Color accent_;
};

class GameplayScreen : public lf::Container {
  public:
    GameplayScreen();

    void on_enter() override;
    void input(lf::InputEvent& e) override;
    void _on_back_button_down();

    // What the page shows and keeps (the service's, or its own when there is none).
    const GameSettings& settings() const { return draft_; }
    const std::string& message() const;
    PageButton* slot(Binding b, bool pad, std::size_t i) const;
    PageButton* choice(const std::string& name) const;
    MenuButton* back_button() const { return back_button_.get(); }

  private:
    struct Slot {
        Binding binding;
        bool pad;
        std::size_t index;
        lf::Handle<PageButton> button;
    };
    struct Choice {
        std::string name;
        lf::Handle<PageButton> button;
        std::function<std::vector<std::string>()> labels;
        std::function<int()> current;
        std::function<void(int)> pick;
    };

    void build_keys(lf::Panel& panel);
    void build_choices(lf::Panel& panel);
    void add_choice(lf::Panel& panel, double y, const char* caption, std::string name,
                    std::function<std::vector<std::string>()> labels, std::function<int()> current,
                    std::function<void(int)> pick);
    void step_choice(Choice& c, int by);
    void refresh();
    void listen(Slot& s);
    bool take_key(Slot& s, const lf::InputEvent& e);
    void keep();
    void say(const std::string& text, bool fault = false);
    void lay_out();

    GameSettings draft_;
    std::vector<Slot> slots_;
    std::vector<Choice> choices_;
    lf::Handle<NightBackdrop> backdrop_;
    lf::Handle<lf::Container> header_;
    lf::Handle<lf::Panel> panel_;
    lf::Handle<MenuButton> reset_button_;
    lf::Handle<MenuButton> back_button_;
    lf::Handle<lf::Label> message_;
    lf::Handle<lf::Label> hint_;
};

// How a binding is named on the page and in its messages.
const char* binding_caption(Binding b);

}  // namespace lanefall
