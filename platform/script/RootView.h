#pragma once
// The view of a started root component, which the host factory puts into its window.

#include "platform/ui/View.h"

#include <string>

namespace marvolen::script {

class RootView : public ui::View {
public:
    explicit RootView(std::string moduleName) : moduleName_(std::move(moduleName)) {}
    const std::string& moduleName() const { return moduleName_; }

private:
    std::string moduleName_;
};

} // namespace marvolen::script
