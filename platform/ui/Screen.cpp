/*
 * Builds the main screen once, from the fixed headless bounds, and returns that same object.
 */
#include "platform/ui/Screen.h"

namespace marvolen::ui {

const Screen& Screen::mainScreen() {
    static const Screen main(headlessMainBounds);
    return main;
}

} // namespace marvolen::ui
