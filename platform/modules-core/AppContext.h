#pragma once
// The application context that the module framework makes and hands to every module it creates.

namespace marvolen::modules {

class AppContext {
public:
    AppContext() = default;
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;
    virtual ~AppContext() = default;
};

} // namespace marvolen::modules
