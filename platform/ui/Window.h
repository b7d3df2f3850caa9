#pragma once
// A window: a view with a root view that fills it. A new window is neither key nor visible;
// makeKeyAndVisible makes it both. Main thread only; no lock is taken.

#include "platform/ui/View.h"

#include <memory>

namespace marvolen::ui {

class Window : public View {
public:
    explicit Window(Rect frame) : View(frame) {}

    const std::shared_ptr<View>& rootView() const { return rootView_; }
    // Keeps the view, releases the one it replaces and sizes the view to the whole window.
    void setRootView(std::shared_ptr<View> view);

    void makeKeyAndVisible();
    bool isKeyWindow() const { return key_; }
    bool isHidden() const { return hidden_; }

private:
    std::shared_ptr<View> rootView_;
    bool key_ = false;
    bool hidden_ = true;
};

} // namespace marvolen::ui
