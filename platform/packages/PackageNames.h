#pragma once
// The names under which the class runtime and the script host know the stand-in packages.

#include <string_view>

namespace marvolen::packages {

// The web view's native module; the class of the same name is its own module provider.
inline constexpr std::string_view webPageModuleName = "WebPageModule";
// The web view component; its view class has the same name.
inline constexpr std::string_view webPageViewName = "WebPageView";

inline constexpr std::string_view safeAreaProviderComponentName = "SafeAreaProvider";
inline constexpr std::string_view safeAreaProviderViewClassName = "SafeAreaProviderComponentView";
inline constexpr std::string_view safeAreaViewComponentName = "SafeAreaView";
inline constexpr std::string_view safeAreaViewClassName = "SafeAreaViewComponentView";

// The media library's loader of images by URL.
inline constexpr std::string_view mediaLibraryImageLoaderClassName = "MediaLibraryImageLoader";

} // namespace marvolen::packages
