#pragma once
// The house promotion's document: the first promoted game's package id and both games' store links.
// One document with "FirstGameBundleID" and "Gameurl1" to "Gameurl4" serves this and the panel's links.
//
//   ChartBoostCredentials doc;
//   if (read_record(body, doc)) ... doc.FirstGameBundleID ...

#include <pitstop/base/JsonRecord.h>

#include <string>

namespace pitstop {

struct ChartBoostCredentials {
    std::string FirstGameBundleID;
    std::string Gameurl1;
    std::string Gameurl2;

    static void describe(RecordSchema<ChartBoostCredentials>& s)
    {
        s.field("FirstGameBundleID", &ChartBoostCredentials::FirstGameBundleID);
        s.field("Gameurl1", &ChartBoostCredentials::Gameurl1);
        s.field("Gameurl2", &ChartBoostCredentials::Gameurl2);
    }
};

}
