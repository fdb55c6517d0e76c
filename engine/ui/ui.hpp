// Every interface control in one include.
#pragma once

#include "engine/ui/button.hpp"
#include "engine/ui/control.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/ui_manager.hpp"
#include "engine/ui/widgets.hpp"
