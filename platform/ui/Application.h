#pragma once
// The application object: the process's command line and its delegate. applicationMain makes one
// (of the default class or of a principal class derived from it) and keeps it, with its delegate,
// until the main run loop ends. Main thread only.

#include "platform/ui/Responder.h"

#include <memory>
#include <string>
#include <vector>

namespace marvolen::ui {

class ApplicationDelegate;

class Application : public Responder {
public:
    const std::vector<std::string>& arguments() const { return arguments_; }
    void setArguments(std::vector<std::string> arguments) { arguments_ = std::move(arguments); }

    const std::shared_ptr<ApplicationDelegate>& delegate() const { return delegate_; }
    void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { delegate_ = std::move(delegate); }

private:
    std::vector<std::string> arguments_;
    std::shared_ptr<ApplicationDelegate> delegate_;
};

} // namespace marvolen::ui
