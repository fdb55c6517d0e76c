/*
 * Spreads glyph work over frames. add() splits texts into characters and puts each new character
 * and size pair on two lists; update() hands the first list to the canvas in one batch, then
 * measures one entry of the second per frame.
 */
#include "game/gameplay/glyph_warmup.hpp"

#include "engine/canvas/canvas.hpp"
#include "engine/canvas/text.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/widgets.hpp"

namespace lanefall {

GlyphWarmup::GlyphWarmup() : lf::Node("glyph_warmup") {
    // The countdown's frames, frozen and light, are where the work goes.
    set_freeze_mode(lf::FreezeMode::Exempt);
}

void GlyphWarmup::add(const std::string& text, double size) {
    if (size <= 0) return;
    for (std::size_t i = 0; i < text.size();) {
        // One UTF-8 character.
        std::size_t n = 1;
        // The lead byte gives the length: 0xE5 means three bytes. A sequence cut off at the end
        // yields what is left and ends the loop.
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead >= 0xF0)
            n = 4;
        else if (lead >= 0xE0)
            n = 3;
        else if (lead >= 0xC0)
            n = 2;
        std::pair<std::string, double> item{text.substr(i, n), size};
        i += n;
        // Entries stay in seen_ after they are filed, so adding the same text again later queues
        // nothing, while another size does.
        if (item.first == " " || !seen_.insert(item).second) continue;
        to_ask_.push_back(item);
        queue_.push_back(std::move(item));
    }
}

// Looks at descendants only; root's own text is not added.
void GlyphWarmup::add_texts_under(const lf::Node& root) {
    for (const auto& c : root.children()) {
        if (auto* t = dynamic_cast<const lf::Text*>(c.get())) add(t->text(), t->style().size);
        if (auto* l = dynamic_cast<const lf::Label*>(c.get())) add(l->text(), l->style().size);
        if (auto* b = dynamic_cast<const lf::Button*>(c.get()))
            add(b->caption(), b->caption_style().size);
        add_texts_under(*c);
    }
}

void GlyphWarmup::update(double) {
    if (queue_.empty() || !tree()) return;
    auto* canvas = tree()->find_service<lf::Canvas>();
    // Nothing is dropped without a canvas; the next frame tries again.
    if (!canvas) return;
    lf::TextStyle style;
    // Rasterised meanwhile on the glyph source's own thread; the frames after only file them.
    for (const auto& [text, size] : to_ask_) {
        style.size = size;
        canvas->ask_ahead(text, style);
    }
    to_ask_.clear();
    style.size = queue_.front().second;
    // Called for its effect on the glyph store; the measured size is not used.
    canvas->measure(queue_.front().first, style);
    queue_.pop_front();
}

}  // namespace lanefall
