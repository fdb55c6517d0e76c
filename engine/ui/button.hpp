// Buttons: press-down (`button_down`) and activation (`pressed`) from the pointer or Enter/Space.
#pragma once

#include <string>

#include "engine/canvas/draw_list.hpp"
#include "engine/canvas/texture.hpp"
#include "engine/ui/control.hpp"

namespace lf {

class BaseButton : public Control {
  public:
    explicit BaseButton(std::string name = "Button");

    // The pointer went down on the button, or Enter/Space while it has the focus.
    Signal<BaseButton> button_down{this};
    // The press ended, wherever it ended.
    Signal<BaseButton> button_up{this};
    // Activation: released over the button, or the key that pressed it released.
    Signal<BaseButton> pressed{this};

    // Held down right now.
    bool is_pressed() const { return held_; }
    // Pressed and released at once, as Enter on the focused button would: button_down, button_up,
    // pressed. For code that plays for the player (the demo bot); nothing while disabled or held.
    void activate();

  protected:
    void pointer_down(Vec2 local) override;
    void pointer_up(Vec2 local, bool inside) override;
    bool key_input(const InputEvent& e) override;
    void cancel_press() override;
    bool shows_pressed() const override { return held_; }

  private:
    bool held_ = false;
    bool by_key_ = false;
};

// A button with a caption on a panel.
class Button : public BaseButton {
  public:
    explicit Button(std::string name = "Button", std::string caption = {});

    const std::string& caption() const { return caption_; }
    void set_caption(std::string c) { caption_ = std::move(c); }
    TextStyle& caption_style() { return style_; }
    const TextStyle& caption_style() const { return style_; }

    void draw(DrawContext& ctx) const override;

  private:
    std::string caption_;
    TextStyle style_;
};

// A button drawn with images; the normal image sets its size unless one is given.
class ImageButton : public BaseButton {
  public:
    explicit ImageButton(std::string name = "ImageButton", TextureRef normal = nullptr);

    void set_texture_normal(TextureRef t);
    void set_texture_hover(TextureRef t) { hover_ = std::move(t); }
    void set_texture_pressed(TextureRef t) { pressed_tex_ = std::move(t); }
    void set_texture_disabled(TextureRef t) { disabled_tex_ = std::move(t); }
    // Drawn over the others while focused; without it a focus ring shows.
    void set_texture_focused(TextureRef t) { focused_ = std::move(t); }
    const TextureRef& texture_normal() const { return normal_; }
    // The image drawn for the current state.
    const Texture* current_texture() const;

    void draw(DrawContext& ctx) const override;

  private:
    TextureRef normal_, hover_, pressed_tex_, disabled_tex_, focused_;
};

}  // namespace lf
