/*
 * Runs the gun store screen around one number, index, the gun that the buttons act on. SelectedGun
 * sets it and show_gun draws it; Buy then charges for that gun and SelectBtn stores it as the
 * choice. Ownership is judged from purchasedItemList, a cached copy that is read again from
 * GameData before a decision rests on it. A purchase and the free starting gun are each gathered
 * in a PrefBatch and committed once, and Buy shows the gun as owned after that commit.
 */
#include <pitstop/store/Store.h>

#include <pitstop/base/PlantedFault.h>

#include <pitstop/services/Trace.h>
#include <pitstop/data/Data_GT.h>
#include <pitstop/data/GameData.h>
#include <pitstop/data/GlobalConstant.h>
#include <pitstop/engine/Engine.h>
#include <pitstop/engine/GameObject.h>
#include <pitstop/services/PrefStore.h>
#include <pitstop/store/CommitWithHeldRewards.h>
#include <pitstop/store/PrefBatch.h>

#include <pitstop/store/ScreenHelpers.h>
#include <pitstop/engine/Registry.h>

#include <algorithm>

namespace pitstop {

namespace {

using store::at;
using store::set_active;
using store::set_text;

bool contains(const std::vector<int>& list, int value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

}

void Store::click()
{
    if (auto* s = soundmanager.get())
        s->btnClickSound();
}

// Answers from the cached purchasedItemList without reading the store, so a caller refreshes that
// list first. With an empty list no gun is owned.
bool Store::owned(int gun) const { return contains(purchasedItemList, gun); }

// One flag sets all three objects, which keeps Buy and the price together and never beside Select.
void Store::show_owned_state(bool is_owned)
{
    set_active(buyButton, !is_owned);
    set_active(pricePannel, !is_owned);
    set_active(selectButton, is_owned);
}

void Store::hide_items()
{
    for (auto& item : Items)
        set_active(item, false);
}

// The number of guns is the size of Items, and a mismatch is only reported here. Lookups in the
// other arrays go through at, so with 5 Items and 4 prices gun 4 can still be shown, but Buy finds
// no price for it and refuses.
void Store::on_create()
{
    auto n = Items.size();
    if (ItemName.size() != n || price.size() != n || sprit_Detail.size() != n || allGunsBtnImage.size() != n)
        log_error("Store: the catalogue arrays do not hold one entry per gun");
}

void Store::on_enable()
{
    auto* data = GameData::Instance(engine());
    if (!data) {
        log_error("Store: no GameData in the scene");
        return;
    }
    int stored = data->GetSelectedGun();
    if (stored < 0 || stored >= gun_count()) {
        // With 6 guns a stored 9 becomes 5 and a stored -1 becomes 0. The max keeps the upper
        // bound at 0 for an empty catalogue, because std::clamp needs a low bound no greater than
        // the high one.
        int clamped = std::clamp(stored, 0, std::max(gun_count() - 1, 0));
        log_error("Store: the chosen gun " + std::to_string(stored) + " is outside the catalogue; showing gun "
            + std::to_string(clamped));
        stored = clamped;
    }
    SelectedGun(stored);
}

void Store::on_start()
{
    auto* data = GameData::Instance(engine());
    if (!data) {
        log_error("Store: no GameData in the scene");
        return;
    }
    // Zero marks a player whose free gun has not been recorded; once the 1 below is stored, later
    // starts skip the whole block.
    if (data->GetDefultGun() == 0) {
        // The marker and the grant go together: a failed write must not mark a gun granted that is not owned.
        PrefBatch grant(*services().prefs);
        PlayerPrefsOver player(grant, engine().log());
        player.SetDefultGun(1);
        auto list = player.GetPurchaseItemList();
        // A refused grant is made again on a later start, by when the player may have bought the gun: it is
        // then marked granted, not listed twice.
        if (!contains(list, unlockGunDefult))
            list.push_back(unlockGunDefult);
#ifdef PITSTOP_PLANTED_FAULTS
        if (planted_fault("starting-gun-replaces-list"))
            list = { unlockGunDefult }; // the grant written as the whole list
#endif
        player.SetPurchasedItemList(list);
        if (!commit_with_held_rewards(engine(), grant))
            log_error("Store: the starting gun could not be saved");
    }
    if (auto* bar = Xpbar.get())
        bar->value = static_cast<float>(services().prefs->get_int("UnlockLevel", 1));

    // The name and picture of gun 0 are set directly because the owned branch at the end switches
    // only the buttons.
    index = 0;
    if (const auto* name = at(ItemName, 0))
        set_text(item_name, *name);
    if (const auto* detail = at(sprit_Detail, 0))
        if (auto* image = imageDetail.get())
            image->sprite = *detail;
    GlobalConstant::get(engine()).isbuyItem = false;

    // Read after the grant above, so that a starting gun just stored already counts as owned.
    purcaseItemindexList = data->GetPurchaseItemList();
    purchasedItemList = purcaseItemindexList;
    set_text(totalCoins, std::to_string(data->GetCoins()));

    // Gun 0 need not be the free gun, since unlockGunDefult is 1 unless the scene sets it. If gun
    // 0 is not owned, SelectedGun draws it with its price.
    if (!owned(0))
        SelectedGun(0);
    else
        show_owned_state(true);
}

void Store::on_update()
{
    // A clock stopped at 0 is set running again by the next update of this screen.
    if (engine().time_scale() <= 0)
        engine().set_time_scale(1);
    if (auto* data = GameData::Instance(engine()))
        set_text(totalCoins, std::to_string(data->GetCoins()));
    // show_gun does not write the name label, so this line makes the name follow index after a new
    // selection.
    if (const auto* name = at(ItemName, index))
        set_text(item_name, *name);
    set_text(ammo, std::to_string(GlobalConstant::get(engine()).ammoCount));
}

void Store::SelectedGun(int gun)
{
    auto* data = GameData::Instance(engine());
    if (!data) {
        log_error("SelectedGun: no GameData in the scene");
        return;
    }
    if (gun < 0) {
        // The index falls back to the first gun, so the screen must show that gun too: a Buy after this
        // acts on what the player sees.
        log_error("SelectedGun: gun " + std::to_string(gun) + " is outside the catalogue");
        index = 0;
        show_gun(*data);
        return;
    }
    index = gun;
    // The stored number counts from 1, so gun 0 is saved as 1. No upper limit has been checked
    // yet, and saturating_add keeps the largest int from overflowing.
    data->SetCurrentGunIndex(saturating_add(gun, 1));
    // With 5 guns, a call for gun 7 leaves index at 4 and returns before the redraw and the click
    // sound. The max gives 0 for an empty catalogue, where the last index would be -1.
    if (index > gun_count() - 1) {
        index = std::max(gun_count() - 1, 0);
        return;
    }
    show_gun(*data);
    click();
}

void Store::show_gun(GameData& data)
{
    // In an empty catalogue even index 0 is past the end, and the direct access to Items further
    // down would read outside the list.
    if (index >= gun_count())
        return;
    if (const auto* detail = at(sprit_Detail, index))
        if (auto* image = imageDetail.get())
            image->sprite = *detail;
    // Every gun is switched off before one is switched on, so the gun shown before needs no
    // tracking. The button pictures follow the same order.
    hide_items();
    for (auto& button : allGunsBtnImage)
        if (auto* image = button.get())
            image->sprite = normalImageGunBtn;
    if (const auto* button = at(allGunsBtnImage, index))
        if (auto* image = button->get())
            image->sprite = hoverImageGunBtn;
    set_active(Items[static_cast<std::size_t>(index)], true);

    purchasedItemList = data.GetPurchaseItemList();
    if (!owned(index)) {
        show_owned_state(false);
        if (const auto* cost = at(price, index))
            set_text(priceText, std::to_string(*cost));
    } else {
        show_owned_state(true);
    }
}

// Refuses in turn a gun without a price, a gun already owned and a balance that is too small, each
// before anything is written. Every way out plays the click sound.
void Store::Buy()
{
    auto* data = GameData::Instance(engine());
    const int* cost = at(price, index);
    // The price list can be longer than Items, so finding a price does not prove that the gun
    // exists.
    if (!data || !cost || index >= gun_count()) {
        log_error("Buy: gun " + std::to_string(index) + " has no price in the catalogue");
        click();
        return;
    }
    // The index can name an owned gun while the screen still offers it for sale (the past-the-last-gun clamp
    // does not redraw): an owned gun is never charged again nor listed twice, and the screen is brought back
    // to the gun the press acted on.
    purchasedItemList = data->GetPurchaseItemList();
    if (owned(index)) {
        log_error("Buy: gun " + std::to_string(index) + " is already owned");
        show_gun(*data);
        click();
        return;
    }
    int balance = data->GetCoins();
#ifdef PITSTOP_PLANTED_FAULTS
    if (planted_fault("purchase-at-chosen-price"))
        if (const int* chosen = at(price, data->GetSelectedGun()))
            cost = chosen; // the price of the gun played with, not of the one shown
#endif
    // A balance equal to the price is enough: 500 coins buy a gun for 500 and leave 0.
    if (balance < *cost) {
        set_active(errorPannel, true);
        click();
        return;
    }

    // The charge, the last bought gun and the owned list are written in one batch, so a failed write can
    // neither take the coins without the gun nor give the gun without the charge.
    bool charged = false;
#ifdef PITSTOP_PLANTED_FAULTS
    if (planted_fault("purchase-in-two-steps")) {
        start_task(charge_later(clamp_to_int32(std::int64_t(balance) - *cost))); // the charge saved a frame later
        charged = true;
    }
#endif
    // Without the planted faults, charged and apart both stay false, so the batch below carries
    // the charge and a failed commit ends the purchase.
    bool apart = false;
#ifdef PITSTOP_PLANTED_FAULTS
    if (planted_fault("purchase-list-written-apart")) {
        // The charge saved on its own first, and the gun's write then taken for granted.
        PlayerPrefsOver(*services().prefs, engine().log()).SetCoins(clamp_to_int32(std::int64_t(balance) - *cost));
        charged = apart = true;
    }
#endif
    PrefBatch purchase(*services().prefs);
    PlayerPrefsOver player(purchase, engine().log());
    // The subtraction is done in 64 bits and then clamped, so an extreme price cannot overflow an
    // int; 800 coins less 500 gives 300.
    if (!charged)
        player.SetCoins(clamp_to_int32(std::int64_t(balance) - *cost));
    player.SetGuns(index);
    // The append needs no search for a duplicate, because an owned gun has already been turned
    // away above.
    auto list = player.GetPurchaseItemList();
    list.push_back(index);
    player.SetPurchasedItemList(list);
    if (!commit_with_held_rewards(engine(), purchase) && !apart) {
        log_error("Buy: the purchase of gun " + std::to_string(index) + " could not be saved");
        click();
        return;
    }

    // Recorded after the commit, so the balance in the trace is the one left after paying.
    record_event(services().trace,
        { .kind = TraceKind::Purchase, .name = "gun bought",
            .args = { { "gun", std::to_string(index) }, { "price", std::to_string(*cost) },
                { "balance", std::to_string(data->GetCoins()) } } });
    show_owned_state(true);
    // The list is moved from here and must not be used below; purchasedItemList is read back from
    // the store instead.
    purcaseItemindexList = std::move(list);
    GlobalConstant::get(engine()).isbuyItem = true;
    purchasedItemList = data->GetPurchaseItemList();
    click();
}

#ifdef PITSTOP_PLANTED_FAULTS
// The caller works out the new balance and passes it by value, so it survives the wait of one
// frame before it is written.
Task Store::charge_later(int coins)
{
    co_await next_frame();
    PlayerPrefsOver(*services().prefs, engine().log()).SetCoins(coins);
}
#endif

// Dismisses the notice that Buy raises for a lack of coins. The index is untouched, so the same
// gun stays selected.
void Store::CancelBtn()
{
    set_active(errorPannel, false);
    click();
}

void Store::WatchVideo()
{
    set_active(WatchVideoPannel, true);
    // WatchVideoStore reads this flag on btnCancel: when it is true, the gun store is reopened
    // instead of the main panel.
    GlobalConstant::get(engine()).isGunStor = true;
    set_active(gunStor, false);
    click();
}

// Leaves without storing a choice, so a gun that was only looked at does not replace the chosen
// one; SelectBtn is what writes it.
void Store::Close()
{
    hide_items();
    set_active(weaponMenu, false);
    set_active(MainControl, true);
    if (auto* bg = mainBg.get())
        bg->sprite = gunSlectionBg;
    click();
}

void Store::SelectBtn()
{
    if (auto* data = GameData::Instance(engine()))
        data->SetSelectedGun(index);
    hide_items();
    set_active(weaponMenu, false);
    set_active(levelSelection, true);
    click();
}

// If gun 3 is shown but not owned, the screen goes back to gun 0. An owned gun stays, and just its
// buttons are set again.
void Store::ResetItem()
{
    if (auto* data = GameData::Instance(engine()))
        purchasedItemList = data->GetPurchaseItemList();
    if (!owned(index))
        SelectedGun(0);
    else
        show_owned_state(true);
}

void Store::register_type(Registry& r)
{
    // Scene settings are registered as fields, the values this class rewrites while it runs as
    // state, and the button handlers as ops.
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
}

}
