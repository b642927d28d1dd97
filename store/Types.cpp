// Registers this folder's component types with the engine.

#include <pitstop/engine/Registry.h>
#include <pitstop/store/Store.h>
#include <pitstop/store/WatchVideoStore.h>

namespace pitstop {

// Describes both store screens to the registry in one call, with one builder chain for each type.
// The chains repeat those in the register_type methods of Store and WatchVideoStore entry for
// entry, so a member added, renamed or removed in one place has to be changed in the other as
// well, or the two registrations would describe different types.
void register_store_types(Registry& r)
{
    // Each entry ties a string to a member pointer. The compiler checks the pointer but not the
    // string, so a misspelt string still builds; the odd spellings here match the members and have
    // to stay in step with them. The index and the two owned lists are registered as state, apart
    // from the scene settings, because Store itself rewrites them while it runs.
    TypeBuilder<Store>(r, "Store")
        .field("Items", &Store::Items)
        .field("ItemName", &Store::ItemName)
        .field("price", &Store::price)
        .field("sprit_Detail", &Store::sprit_Detail)
        .field("allGunsBtnImage", &Store::allGunsBtnImage)
        .field("hoverImageGunBtn", &Store::hoverImageGunBtn)
        .field("normalImageGunBtn", &Store::normalImageGunBtn)
        .field("item_name", &Store::item_name)
        .field("priceText", &Store::priceText)
        .field("totalCoins", &Store::totalCoins)
        .field("ammo", &Store::ammo)
        .field("imageDetail", &Store::imageDetail)
        .field("buyButton", &Store::buyButton)
        .field("pricePannel", &Store::pricePannel)
        .field("selectButton", &Store::selectButton)
        .field("errorPannel", &Store::errorPannel)
        .field("weaponMenu", &Store::weaponMenu)
        .field("MainControl", &Store::MainControl)
        .field("levelSelection", &Store::levelSelection)
        .field("mainBg", &Store::mainBg)
        .field("gunSlectionBg", &Store::gunSlectionBg)
        .field("WatchVideoPannel", &Store::WatchVideoPannel)
        .field("gunStor", &Store::gunStor)
        .field("Xpbar", &Store::Xpbar)
        .field("soundmanager", &Store::soundmanager)
        .field("unlockGunDefult", &Store::unlockGunDefult)
        .state("index", &Store::index)
        .state("purchasedItemList", &Store::purchasedItemList)
        .state("purcaseItemindexList", &Store::purcaseItemindexList)
        .op("SelectedGun", &Store::SelectedGun)
        .op("Buy", &Store::Buy)
        .op("CancelBtn", &Store::CancelBtn)
        .op("WatchVideo", &Store::WatchVideo)
        .op("Close", &Store::Close)
        .op("SelectBtn", &Store::SelectBtn)
        .op("ResetItem", &Store::ResetItem);

    // This type registers no state. HandleShowResult has two overloads, one taking a string and
    // one taking a UnityShowResult, so its bare address would be ambiguous; the cast picks the
    // string one, which lowercases the text and passes the matching result on.
    TypeBuilder<WatchVideoStore>(r, "WatchVideoStore")
        .field("numberOfvideo", &WatchVideoStore::numberOfvideo)
        .field("watchVideoReward", &WatchVideoStore::watchVideoReward)
        .field("watchedVideosCountText", &WatchVideoStore::watchedVideosCountText)
        .field("TotalWatchVideoText", &WatchVideoStore::TotalWatchVideoText)
        .field("rewardTextWatchVideo", &WatchVideoStore::rewardTextWatchVideo)
        .field("money", &WatchVideoStore::money)
        .field("videoStore", &WatchVideoStore::videoStore)
        .field("mainPannel", &WatchVideoStore::mainPannel)
        .field("gunStore", &WatchVideoStore::gunStore)
        .field("erroPanel", &WatchVideoStore::erroPanel)
        .field("soundmanager", &WatchVideoStore::soundmanager)
        .op("WatchVideoBtnClicked", &WatchVideoStore::WatchVideoBtnClicked)
        .op("BtnClick", &WatchVideoStore::BtnClick)
        .op("HandleShowResult", static_cast<void (WatchVideoStore::*)(std::string)>(&WatchVideoStore::HandleShowResult))
        .op("WatchVideoSuccess", &WatchVideoStore::WatchVideoSuccess)
        .op("ShowRewardedAd", &WatchVideoStore::ShowRewardedAd)
        .op("UpdateWatchedVideosCountText", &WatchVideoStore::UpdateWatchedVideosCountText)
        .op("UpdateTotalWatchedVideosCountText", &WatchVideoStore::UpdateTotalWatchedVideosCountText);
}

}
