#pragma once
// Runs a script through the real module host factory, the way the application does: in a temporary
// package folder whose information names the bundle (CFBundleName), standing in for the main bundle,
// with the main run loop pumped until it is idle (every promise settled). The script collects what it
// wants checked in the global list `results`; run() answers its JSON text.

#include "platform/foundation/Bundle.h"
#include "platform/modules-core/ModuleHostFactory.h"
#include "tests/support/PngFixture.h"
#include "tests/support/ScopedLogCapture.h"
#include "tests/support/ScopedMainBundle.h"
#include "tests/support/TempDir.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace marvolen::testing {

class ScriptRun {
public:
    explicit ScriptRun(std::string_view bundleName);

    // Runs the source (a root "main" is registered after it) and answers JSON.stringify(results), or
    // "no host" when the host did not start. The lines logged since the run started, from any thread,
    // are kept in logLines.
    std::string run(std::string_view source);

    // The two halves of run(): start a new host (replacing the earlier one and its factory) without
    // running the loop, then pump the main run loop until it is idle and answer the results.
    void start(std::string_view source);
    std::string pump();

    const std::shared_ptr<modules::ModuleHostFactory>& factory() const { return factory_; }
    std::vector<std::string> logLines;

private:
    void keepLinesOfTheRun();

    // One capture for the object's life: a body on the shared pool may log between start() and pump().
    foundation::ScopedLogCapture capture_;
    std::size_t runBeganAtLine_ = 0;
    TempDir package_;
    std::optional<foundation::ScopedMainBundle> mainBundle_;
    std::shared_ptr<modules::ModuleHostFactoryDelegate> delegate_;
    std::shared_ptr<modules::ModuleHostFactory> factory_;
};

// A JSON text as a test writes it, with single quotes in place of double ones.
std::string json(std::string text);

} // namespace marvolen::testing
