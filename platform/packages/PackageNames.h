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

// The script names of the platform packages' stand-in modules, one each.
inline constexpr std::string_view fetchModuleName = "NetworkFetch";
inline constexpr std::string_view assetsModuleName = "BundledAssets";
inline constexpr std::string_view constantsModuleName = "AppConstants";
inline constexpr std::string_view installationIdModuleName = "InstallationIdentifier";
inline constexpr std::string_view fileSystemModuleName = "FileSystem";
inline constexpr std::string_view legacyFileSystemModuleName = "FileSystemLegacy";
inline constexpr std::string_view fontLoaderModuleName = "FontLoader";
inline constexpr std::string_view fontUtilsModuleName = "FontUtilities";
inline constexpr std::string_view hapticsModuleName = "Haptics";
inline constexpr std::string_view imagePickerModuleName = "ImagePicker";
inline constexpr std::string_view keepAwakeModuleName = "KeepAwake";
inline constexpr std::string_view linearGradientModuleName = "LinearGradient";
inline constexpr std::string_view mediaLibraryModuleName = "MediaLibrary";
inline constexpr std::string_view mediaLibraryNextModuleName = "MediaLibraryNext";
inline constexpr std::string_view sharingModuleName = "Sharing";
inline constexpr std::string_view updatesModuleName = "Updates";

// The over-the-air updates package's own name, the key of its host-delegate handler.
inline constexpr std::string_view updatesPackageName = "marvolen-updates";

} // namespace marvolen::packages
