#pragma once
// The gun store screen: the player browses the guns of the scene's catalogue, buys them with coins and
// chooses the one to play with. Gun numbers are indices into the catalogue arrays (`Items`, `ItemName`,
// `price`, `sprit_Detail`, `allGunsBtnImage`, one entry per gun); ownership, the balance and the chosen gun
// live in the preference store (GameData).
//
// Buttons: `SelectedGun(n)` per gun, `Buy`, `CancelBtn` (dismisses the not-enough-coins notice),
// `WatchVideo` (opens the rewarded-video panel, which then returns here), `Close`, `SelectBtn`.
//
// A purchase writes the new balance, the last bought gun and the owned list in one batch: a failed write
// changes none of them. A negative gun number, or a stored chosen gun outside the catalogue, is refused with
// an error line and clamped to the catalogue; `Buy` refuses a gun that is already owned.

#include <pitstop/engine/Component.h>
#include <pitstop/engine/Task.h>
#include <pitstop/engine/ui/Image.h>
#include <pitstop/base/Picture.h>
#include <pitstop/engine/Ref.h>
#include <pitstop/engine/ui/Slider.h>
#include <pitstop/engine/ui/SpriteRenderer.h>
#include <pitstop/engine/ui/Text.h>
#include <pitstop/shell/SoundManager.h>
#include <pitstop/engine/Forward.h>

#include <string>
#include <vector>

namespace pitstop {

class GameData;

class Store : public Component {
public:
    static void register_type(Registry& r); // its scene name, settings, state and operations

    // Catalogue, one entry per gun.
    std::vector<ObjectRef> Items;
    std::vector<std::string> ItemName;
    std::vector<int> price;
    std::vector<PictureRef> sprit_Detail;
    std::vector<Ref<Image>> allGunsBtnImage;
    PictureRef hoverImageGunBtn;
    PictureRef normalImageGunBtn;

    // Screen.
    Ref<Text> item_name;
    Ref<Text> priceText;
    Ref<Text> totalCoins;
    Ref<Text> ammo;
    Ref<Image> imageDetail;
    ObjectRef buyButton;
    ObjectRef pricePannel;
    ObjectRef selectButton;
    ObjectRef errorPannel;
    ObjectRef weaponMenu;
    ObjectRef MainControl;
    ObjectRef levelSelection;
    Ref<SpriteRenderer> mainBg;
    PictureRef gunSlectionBg;
    ObjectRef WatchVideoPannel;
    ObjectRef gunStor;
    Ref<Slider> Xpbar;
    Ref<SoundManager> soundmanager;
    int unlockGunDefult = 1; // granted free on the first start

    // Working state.
    int index = 0;                        // the gun shown
    std::vector<int> purchasedItemList;    // the owned list as last read
    std::vector<int> purcaseItemindexList; // working copy used to append before storing

    void on_create() override;
    void on_enable() override;
    void on_start() override;
    void on_update() override;

    void SelectedGun(int gun);
    void Buy();
    void CancelBtn();
    void WatchVideo();
    void Close();
    void SelectBtn();
    void ResetItem();

private:
#ifdef PITSTOP_PLANTED_FAULTS
    Task<> charge_later(int coins);
#endif
    int gun_count() const { return static_cast<int>(Items.size()); }
    bool owned(int gun) const;
    void show_gun(GameData& data); // the gun at `index`: picture, buttons, owned or for sale
    void show_owned_state(bool is_owned);
    void hide_items();
    void click();
};

}
