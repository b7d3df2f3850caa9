/*
 * Sizes a new root view to the window's width and height at origin zero. makeKeyAndVisible sets
 * the window both key and shown.
 */
#include "platform/ui/Window.h"

namespace marvolen::ui {

void Window::setRootView(std::shared_ptr<View> view) {
    if (view) {
        const Rect bounds{0, 0, frame().width, frame().height};
        view->setFrame(bounds);
    }
    rootView_ = std::move(view);
}

void Window::makeKeyAndVisible() {
    key_ = true;
    hidden_ = false;
}

} // namespace marvolen::ui
