#include "tests/support/ScriptRun.h"

#include "platform/foundation/Log.h"
#include "platform/script/JsOwners.h"
#include "platform/ui/RunLoop.h"

#include <algorithm>
#include <fstream>

#if defined(__SANITIZE_THREAD__)
// The engine is not built for ThreadSanitizer: its collector's threads synchronise through atomics the
// sanitizer cannot see, so the allocations and locks the engine makes itself (once a script allocates
// enough to start a parallel collection) would read as races. Only calls made from within the engine's
// library are left unwatched; everything of ours, including what the engine calls, stays watched.
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libjavascriptcoregtk-4.1.so\n";
}
#endif

namespace marvolen::testing {
namespace {

class PackageDelegate : public modules::ModuleHostFactoryDelegate {
public:
    explicit PackageDelegate(foundation::Url url) : url_(std::move(url)) {}
    std::optional<foundation::Url> bundleURL() const override { return url_; }

private:
    foundation::Url url_;
};

} // namespace

ScriptRun::ScriptRun(std::string_view bundleName) {
    std::ofstream(package_ / std::string(foundation::Bundle::infoFileName))
        << foundation::Bundle::bundleNameKey << " = " << bundleName << "\n";
    mainBundle_.emplace(foundation::Bundle::atPath(package_.str()));
}

std::string ScriptRun::run(std::string_view source) {
    start(source);
    return pump();
}

void ScriptRun::start(std::string_view source) {
    const std::filesystem::path bundle = package_ / "main.jsbundle";
    std::ofstream(bundle) << "var results = [];\n" << source << "\nhost.registerRoot('main', function () {});\n";
    delegate_ = std::make_shared<PackageDelegate>(foundation::Url::fileURLWithPath(bundle.string()));
    factory_ = std::make_shared<modules::ModuleHostFactory>(delegate_);

    runBeganAtLine_ = capture_.lines().size();
    factory_->startRootComponent("main", nullptr, std::nullopt);
    keepLinesOfTheRun();
}

std::string ScriptRun::pump() {
    ui::mainRunLoop().run();
    keepLinesOfTheRun();
    if (factory_->host() == nullptr) return "no host";

    const script::JsString expression("JSON.stringify(results)");
    JSValueRef value = JSEvaluateScript(factory_->host()->context(), expression.get(), nullptr, nullptr, 1, nullptr);
    return value ? script::valueToString(factory_->host()->context(), value, nullptr).value_or("no text") : "no value";
}

void ScriptRun::keepLinesOfTheRun() {
    const std::vector<std::string> lines = capture_.lines();
    logLines.assign(lines.begin() + static_cast<std::ptrdiff_t>(runBeganAtLine_), lines.end());
}

std::string json(std::string text) {
    std::replace(text.begin(), text.end(), '\'', '"');
    return text;
}

} // namespace marvolen::testing
