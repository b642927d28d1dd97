#pragma once
// The promoted-games panel's link document: one store link per game, read by the JSON-to-record reader.
//
//   Credentials links;
//   if (read_record(body, links)) ... links.Gameurl1 ...

#include <pitstop/base/JsonRecord.h>

#include <string>

namespace pitstop {

struct Credentials {
    std::string Gameurl1;
    std::string Gameurl2;
    std::string Gameurl3;
    std::string Gameurl4;

    static void describe(RecordSchema<Credentials>& s)
    {
        s.field("Gameurl1", &Credentials::Gameurl1);
        s.field("Gameurl2", &Credentials::Gameurl2);
        s.field("Gameurl3", &Credentials::Gameurl3);
        s.field("Gameurl4", &Credentials::Gameurl4);
    }
};

}
