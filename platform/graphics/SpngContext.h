#pragma once
// Internal: the one owner of a libspng context.

#include <spng.h>

#include <memory>

namespace marvolen::graphics {

struct SpngContextDeleter {
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
using SpngContext = std::unique_ptr<spng_ctx, SpngContextDeleter>;

} // namespace marvolen::graphics
