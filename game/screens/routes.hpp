// The route table: every screen id of the game and the class that builds it.
#pragma once

namespace lanefall {

class Game;

// Registers the fixed screens and one play screen per song of the catalogue.
void register_routes(Game& game);

}  // namespace lanefall
