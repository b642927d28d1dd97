// The cross-promotion catalogue under each download fault. An earlier run cached descriptor version 1
// and both icons; the next run fills from that cache, then asks the server again:
// - when the descriptor download fails, or arrives damaged, the cache stays byte for byte and the
//   promotion keeps showing the cached app;
// - when a newer descriptor arrives but its icons fail, the new descriptor is taken and every cached icon
//   file stays as it was.
// Without a cache, a failed first download writes nothing, and the next start downloads again.
#include "tests/fault/FaultCases.h"
#include "tests/fault/FaultScenes.h"
#include "tests/fault/FaultWorld.h"

#include <gtest/gtest.h>

namespace pitstop::fault {
namespace {

class FaultCatalogueBase : public testing::Test {
protected:
    // An earlier run that downloaded version 1 and its two icons; the app has quit since.
    void cache_version_1()
    {
        world.seed_player_state();
        world.server.serve("/promo/v1.json",
            SimRoute { .body = descriptor(1, world.url("/icons/alpha.png"), world.url("/icons/bravo.png")) });
        world.server.serve("/icons/alpha.png", SimRoute { .body = red });
        world.server.serve("/icons/bravo.png", SimRoute { .body = green });
        auto earlier = place_catalogue(world, world.url("/promo/v1.json"));
        ASSERT_TRUE(world.run_until([&] { return earlier.filled(); }, kPlatformTimeout)) << world.lines_since_mark();
        auto files = world.folder();
        // Picture bytes are not text: they must reach the cache unchanged.
        ASSERT_EQ(files[kIcon0], red);
        ASSERT_EQ(files[kIcon1], green);
        stored = world.stored();
        cached = std::move(files);
        world.restart();
        world.mark();
    }

    void expect_store_page_opened(const CatalogueScene& promo)
    {
        auto before = world.opener.opened.size();
        promo.play->press();
        ASSERT_EQ(world.opener.opened.size(), before + 1);
        EXPECT_EQ(world.opener.opened.back(), "https://play.google.com/store/apps/details?id=" + promo.handler->id);
    }

    FaultWorld world;
    const std::string red = png(255, 0, 0);
    const std::string green = png(0, 255, 0);
    StoredValues stored;
    FolderFiles cached;
};

class FaultCatalogue : public FaultCatalogueBase, public testing::WithParamInterface<FaultCase> {};

TEST_P(FaultCatalogue, FailedDescriptorKeepsTheCache)
{
    const auto& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(cache_version_1());

    std::string newer = descriptor(2, world.url("/icons/alpha2.png"), world.url("/icons/bravo2.png"));
    std::string damaged = descriptor(2, world.url("/icons/alpha2.png"), world.url("/icons/bravo2.png"), "\xed\xa0\x80");
    world.server.serve("/promo/v2.json", fault_route(c, newer, damaged));
    auto promo = place_catalogue(world, fault_url(world, c, "/promo/v2.json"));

    std::string failure = c.error.empty() ? "SelfCrossPromo: Error parsing downloaded descriptor file"
                                          : "SelfCrossPromo: WWW error: " + c.error;
    ASSERT_TRUE(world.run_until([&] { return world.logged_error(failure); }, kPlatformTimeout + kMargin))
        << world.lines_since_mark();
    world.run_for(0.2); // nothing may follow the failure
    EXPECT_EQ(world.http().in_flight(), 0u);
    if (c.error.empty()) {
        EXPECT_TRUE(world.logged_error("SelfCrossPromo: Json parse error"));
    }

    EXPECT_EQ(world.folder(), cached);
    EXPECT_EQ(world.stored(), stored) << describe(world.stored());
    EXPECT_EQ(world.server.requests("/icons/alpha2.png") + world.server.requests("/icons/bravo2.png"), 0);
    EXPECT_EQ(world.server.requests("/icons/alpha.png") + world.server.requests("/icons/bravo.png"), 2);

    // The promotion still shows the cached app, and its buttons still lead to it.
    ASSERT_TRUE(promo.handler->_currentDesc);
    EXPECT_EQ(promo.handler->_currentDesc->Version, 1);
    ASSERT_TRUE(promo.filled());
    EXPECT_TRUE(promo.icon->sprite->downloaded);
    EXPECT_TRUE(promo.icon->enabled());
    expect_store_page_opened(promo);
}

INSTANTIATE_TEST_SUITE_P(, FaultCatalogue, testing::ValuesIn(document_faults()), case_name);

class FaultCatalogueIcons : public FaultCatalogueBase, public testing::WithParamInterface<FaultCase> {};

TEST_P(FaultCatalogueIcons, FailedIconsKeepTheirCachedFiles)
{
    const auto& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(cache_version_1());

    std::string newer = descriptor(2, fault_url(world, c, "/icons/alpha2.png"), fault_url(world, c, "/icons/bravo2.png"));
    world.server.serve("/promo/v2.json", SimRoute { .body = newer });
    const std::string blue = png(0, 0, 255), yellow = png(255, 255, 0);
    world.server.serve("/icons/alpha2.png", fault_route(c, blue, garbage_bytes()));
    world.server.serve("/icons/bravo2.png", fault_route(c, yellow, cut_png(yellow)));
    auto promo = place_catalogue(world, world.url("/promo/v2.json"));

    // The two icons are fetched one after the other; the fill that follows the last one ends the task.
    auto settled = [&] {
        if (c.error.empty())
            return world.line_starting("SelfCrossPromo: Icon file is not a picture ") != nullptr;
        return world.count("SelfCrossPromo: Failded to load image", LogLevel::Error) == 2;
    };
    ASSERT_TRUE(world.run_until(settled, 2 * kPlatformTimeout + kMargin)) << world.lines_since_mark();
    world.run_for(0.2);
    EXPECT_EQ(world.http().in_flight(), 0u);

    auto expected = cached;
    expected[kDescriptorFile] = newer; // the newer version itself arrived whole and is taken
    if (c.error.empty()) {
        // A body that arrives whole is what the server has for the icon; it is kept as it came and never
        // shown as a picture.
        expected[kIcon0] = garbage_bytes();
        expected[kIcon1] = cut_png(yellow);
    } else {
        EXPECT_EQ(world.count("SelfCrossPromo: WWW error: " + c.error, LogLevel::Error), 2) << world.lines_since_mark();
    }
    EXPECT_EQ(world.folder(), expected);
    EXPECT_EQ(world.stored(), stored) << describe(world.stored());

    ASSERT_TRUE(promo.handler->_currentDesc);
    EXPECT_EQ(promo.handler->_currentDesc->Version, 2);
    if (c.error.empty()) {
        EXPECT_EQ(promo.icon->sprite, nullptr);
    } else {
        ASSERT_TRUE(promo.filled()) << "the cached icon of the chosen app is still shown";
        EXPECT_TRUE(promo.icon->sprite->downloaded);
    }
    expect_store_page_opened(promo);
}

INSTANTIATE_TEST_SUITE_P(, FaultCatalogueIcons, testing::ValuesIn(picture_faults()), case_name);

class FaultCatalogueFirstRun : public FaultCatalogueBase {};

TEST_F(FaultCatalogueFirstRun, CutFirstDownloadWritesNothingAndTheNextStartTriesAgain)
{
    world.seed_player_state();
    const auto stored = world.stored();
    const auto files = world.folder();
    world.mark();
    std::string doc = descriptor(1, world.url("/icons/alpha.png"), world.url("/icons/bravo.png"));
    world.server.serve("/promo/v1.json", SimRoute { .kind = SimRoute::Kind::Truncate, .body = doc, .cut = doc.size() / 2 });
    world.server.serve("/icons/alpha.png", SimRoute { .body = red });
    world.server.serve("/icons/bravo.png", SimRoute { .body = green });
    auto promo = place_catalogue(world, world.url("/promo/v1.json"));
    ASSERT_TRUE(world.run_until([&] { return world.logged_error("SelfCrossPromo: WWW error: Transferred a partial file"); },
        kPlatformTimeout + kMargin))
        << world.lines_since_mark();
    world.run_for(0.2);

    EXPECT_EQ(world.folder(), files) << "no descriptor, no icon, no left-over file";
    EXPECT_EQ(world.stored(), stored) << describe(world.stored());
    EXPECT_FALSE(promo.filled());
    EXPECT_EQ(promo.play->listener_count(), 0u);
    EXPECT_EQ(world.server.requests("/icons/alpha.png") + world.server.requests("/icons/bravo.png"), 0);

    world.restart();
    world.server.serve("/promo/v1.json", SimRoute { .body = doc });
    auto next = place_catalogue(world, world.url("/promo/v1.json"));
    ASSERT_TRUE(world.run_until([&] { return next.filled(); }, kPlatformTimeout)) << world.lines_since_mark();
    auto after = world.folder();
    EXPECT_EQ(after[kDescriptorFile], doc);
    EXPECT_EQ(after[kIcon0], red);
    EXPECT_EQ(after[kIcon1], green);
    EXPECT_EQ(world.server.requests("/promo/v1.json"), 2);
}

}
}
