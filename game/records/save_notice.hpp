// The small notice that this game saves nothing: another copy holds the data folder, or no lock
// can be had there.
#pragma once

#include <string>

#include "engine/core/node.hpp"
#include "game/records/data_folder_lock.hpp"

namespace lf {
class CanvasLayer;
class Label;
class Panel;
}  // namespace lf

namespace lanefall {

// A global service above every screen (and the transition layer), shown while WorldScr writes
// nothing and gone as soon as it takes the folder over.
class SaveNotice : public lf::Node {
  public:
    static constexpr const char* kName = "SaveNotice";
    static constexpr int kLayer = 1100;

    SaveNotice();

    // What the notice says in that state; empty when records are saved.
    static std::string text_for(DataFolderLock::State state);
    bool shown() const;
    const std::string& text() const;

    void on_enter() override;
    void update(double dt) override;

  private:
    void place();

    lf::CanvasLayer* layer_ = nullptr;
    lf::Panel* panel_ = nullptr;
    lf::Label* label_ = nullptr;
    DataFolderLock::State shown_for_ = DataFolderLock::State::Held;
    bool laid_out_ = false;
};

}  // namespace lanefall
