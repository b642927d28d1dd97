#pragma once
// Promotes one of the studio's other apps: its icon in `PromoImage`, its store page behind `PlayBtn` and
// `OkBtn`. The catalogue (descriptor) and one icon per app are cached in the persistent data folder, so the
// promotion fills from the cache at start; the server is asked once per app run (or at every start while
// nothing is cached), and a download replaces the cache only when its version is higher.
//
// Scene: { "type": "SelfCrossPromotionHandler", "configFileUrl": "${server}/promo/descriptor.json",
//          "logOn": true, "PromoImage": "@Panel/Icon#Image", "PlayBtn": "@Panel/Play#Button",
//          "OkBtn": "@Panel/Ok#Button" }
// Main thread only; `_updatesChecked` is shared by every instance of one app run.

#include <pitstop/engine/ui/Button.h>
#include <pitstop/engine/Component.h>
#include <pitstop/engine/ui/Image.h>
#include <pitstop/engine/Task.h>
#include <pitstop/promo/CrossPromoDescriptor.h>
#include <pitstop/promo/StoreLink.h>
#include <pitstop/promo/TaskWithData.h>
#include <pitstop/engine/Forward.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pitstop {

class SelfCrossPromotionHandler : public Component {
public:
    static void register_type(Registry& r); // its scene name, settings, state and operations

    using AppItem = pitstop::AppItem;
    using CrossPromoDescriptor = pitstop::CrossPromoDescriptor;
    using TaskWithData = pitstop::TaskWithData;

    static constexpr std::string_view KEY_VERSION = pitstop::KEY_VERSION;
    static constexpr std::string_view KEY_APPLIST = pitstop::KEY_APPLIST;
    static constexpr std::string_view KEY_ANDROID = pitstop::KEY_ANDROID;
    static constexpr std::string_view KEY_IOS = pitstop::KEY_IOS;
    static constexpr std::string_view DescriptorFileName = "Tarnwick_SelfCrossPromo.json";

    // Class-wide state of one app run.
    struct Globals {
        bool _updatesChecked = false;
    };

    // Settings.
    std::string configFileUrl;
    bool logOn = false;
    Ref<Image> PromoImage;
    Ref<Button> PlayBtn;
    Ref<Button> OkBtn;
    std::string storeWebHost { kDefaultStoreWebHost };

    // State.
    std::optional<CrossPromoDescriptor> _currentDesc;
    std::int32_t randomNumberofApps = 0;
    std::string id;

    void on_start() override;

    static std::string IconFileName(std::int32_t index);

    AppItem parseItem(const nlohmann::json& item) const;
    std::optional<CrossPromoDescriptor> parseResponse(std::string_view json) const;
    void loadConfig();
    void checkForUpdates();
    Task<> DownloadJsonDescriptor();
    Task<> updateMoreAppsPage(std::string responseJson);
    Task<> updateUI(bool forceReplace);
    Task<> downloadImage(std::int32_t index, TaskWithData::Yield yield);
    std::function<void()> getBtnAction(std::string_view packageId) const;

    // Entry points for scene buttons and scenarios: each starts the task of the same name.
    void startDownloadJsonDescriptor();
    void startUpdateMoreAppsPage(std::string responseJson);
    void startUpdateUI(bool forceReplace);

    bool updatesChecked() const;

private:
    std::string dataPath(std::string_view name) const;
    void showIcon(std::int32_t index);
    void bindButtons(std::function<void()> action);
    void info(std::string_view text) const; // informational lines, written only with logOn

    // The store action each button holds from the last fill, so a new fill replaces it.
    Ref<Button> boundPlay_, boundOk_;
    Button::ListenerId playListener_ = 0, okListener_ = 0;
};

}
