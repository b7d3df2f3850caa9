#pragma once
// A rectangle of the interface. Views are used on the main thread only and take no lock.

#include "platform/ui/Geometry.h"
#include "platform/ui/Responder.h"

namespace marvolen::ui {

class View : public Responder {
public:
    View() = default;
    explicit View(Rect frame) : frame_(frame) {}

    Rect frame() const { return frame_; }
    void setFrame(Rect frame) { frame_ = frame; }

private:
    Rect frame_;
};

} // namespace marvolen::ui
