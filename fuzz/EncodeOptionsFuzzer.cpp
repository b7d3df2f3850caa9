// Builds option maps of random keys and kinds from the input and reads them as an "encode" request: no
// crash, no undefined conversion, and code 1 exactly when a required option is absent, of another kind,
// or a path holding a NUL.

#include "modules/image-sequence-encoder/EncodeFunction.h"
#include "platform/foundation/Log.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using marvolen::modules::Null;
using marvolen::modules::Value;
using marvolen::modules::ValueList;
using marvolen::modules::ValueMap;

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return pos_ >= size_; }
    std::uint8_t byte() { return empty() ? 0 : data_[pos_++]; }
    double number() {
        double d = 0;
        std::uint8_t raw[sizeof d] = {};
        for (auto& b : raw) b = byte();
        std::memcpy(&d, raw, sizeof d);
        return d;
    }
    std::string text() {
        std::string s;
        for (std::uint8_t n = byte() % 24; n > 0 && !empty(); --n) s.push_back(static_cast<char>(byte()));
        return s;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

constexpr const char* keys[] = {"folder", "fps", "width", "height", "output", "container", "Folder", "x"};

Value randomValue(Input& in, int depth) {
    switch (in.byte() % 6) {
    case 0: return Value(Null{});
    case 1: return Value(in.byte() % 2 == 0);
    case 2: return Value(in.number());
    case 3: return Value(in.text());
    case 4: {
        ValueList list;
        if (depth < 3)
            for (std::uint8_t n = in.byte() % 4; n > 0; --n) list.push_back(randomValue(in, depth + 1));
        return Value(std::move(list));
    }
    default: {
        ValueMap map;
        if (depth < 3)
            for (std::uint8_t n = in.byte() % 4; n > 0; --n) map[in.text()] = randomValue(in, depth + 1);
        return Value(std::move(map));
    }
    }
}

// A path option is usable only as a text without a NUL, which no path can hold.
bool has(const ValueMap& m, const char* key, bool wantPath) {
    const auto it = m.find(key);
    if (it == m.end()) return false;
    if (!wantPath) return it->second.asNumber() != nullptr;
    const std::string* text = it->second.asString();
    return text != nullptr && text->find('\0') == std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        (void)marvolen::foundation::setLogSink([](std::string_view) {});
        return true;
    }();
    (void)quiet;
    Input in(data, size);
    ValueMap options;
    while (!in.empty()) {
        const std::uint8_t k = in.byte();
        std::string key = k < 200 ? keys[k % 8] : in.text();
        options[std::move(key)] = randomValue(in, 0);
    }
    const bool valid = has(options, "folder", true) && has(options, "fps", false) && has(options, "width", false) &&
                       has(options, "height", false) && has(options, "output", true);
    const auto params = marvolen::encoder::readEncoderParams(options);
    if (params.ok() != valid) std::abort();
    if (!params.ok() && params.error().code() != 1) std::abort();
    return 0;
}
