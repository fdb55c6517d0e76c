// The small notice that this game saves nothing.
#include "game/records/save_notice.hpp"
#include "game/lang/lang.hpp"

#include "engine/canvas/canvas.hpp"
#include "engine/canvas/canvas_item.hpp"
#include "engine/canvas/palette.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/ui/widgets.hpp"
#include "game/records/world_scr.hpp"

namespace lanefall {

namespace {

// Builds a hidden panel with one label, then compares the folder's lock state with the last one
// shown on each update. Only a change of state sets the text, sizes and visibility again. A change
// of the canvas view moves the panel without touching its text.
constexpr double kTextSize = 16;
constexpr double kHeight = 30;
constexpr double kPadding = 14;
constexpr double kMargin = 16;

}  // namespace

SaveNotice::SaveNotice() : lf::Node(kName) {
    set_freeze_mode(lf::FreezeMode::Exempt);
    layer_ = add<lf::CanvasLayer>("layer", kLayer);
    panel_ = layer_->add<lf::Panel>("panel", lf::Vec2{0, kHeight});
    // Half the height as radius rounds the ends into half circles.
    panel_->set_corner_radius(kHeight / 2);
    panel_->set_mouse_filter(lf::MouseFilter::Ignore);
    label_ = lf::add_label(*panel_, "text", "", {{kPadding, 0}, {0, kHeight}}, kTextSize,
                           lf::palette::gold);
    layer_->set_visible(false);
}

std::string SaveNotice::text_for(DataFolderLock::State state) {
    switch (state) {
        case DataFolderLock::State::Held:
            return {};
        case DataFolderLock::State::Busy:
            return tr("记录不会保存 · another copy is running");
        case DataFolderLock::State::Unavailable:
            return tr("记录不会保存 · the data folder cannot be locked");
    }
    return {};
}

bool SaveNotice::shown() const {
    return layer_->visible();
}

const std::string& SaveNotice::text() const {
    return label_->text();
}

void SaveNotice::on_enter() {
    auto& canvas = tree()->service<lf::Canvas>();
    // Needed because update returns early while the state is unchanged, so a new view size alone
    // would not move the panel.
    canvas.view_changed.connect(this, [this] { place(); });
    update(0);
}

void SaveNotice::place() {
    if (!tree()) return;
    const lf::Vec2 visible = tree()->service<lf::Canvas>().visible_size();
    // Bottom right corner: in a 1280 by 720 view, a panel 228 wide and 30 high lands at (1036,
    // 674).
    panel_->set_position(visible - lf::Vec2{kMargin, kMargin} - panel_->size());
}

void SaveNotice::update(double) {
    const WorldScr* world = WorldScr::of(this);
    // Without a WorldScr the state counts as Held, which keeps the notice hidden.
    const auto state = world ? world->lock_state() : DataFolderLock::State::Held;
    // `shown_for_` starts as Held, so `laid_out_` is what lets the first pass through in that
    // state.
    if (laid_out_ && state == shown_for_) return;
    shown_for_ = state;
    laid_out_ = true;
    const std::string text = text_for(state);
    layer_->set_visible(!text.empty());
    if (text.empty()) return;
    label_->set_text(text);
    // Measured after the text is set; place() comes last because it reads the panel's new size.
    const double w = label_->text_size().x;
    label_->set_size({w, kHeight});
    panel_->set_size({w + 2 * kPadding, kHeight});
    place();
}

}  // namespace lanefall
