#pragma once
// The one owner of a pixman image. Internal to graphics.

#include <pixman.h>

#include <memory>

namespace marvolen::graphics {

struct PixmanImageDeleter {
    void operator()(pixman_image_t* image) const { pixman_image_unref(image); }
};
using PixmanImage = std::unique_ptr<pixman_image_t, PixmanImageDeleter>;

} // namespace marvolen::graphics
