#pragma once
// Runs a frame (the check after it) and expects the finding: none when `evidence` is empty, else a violation
// of `invariant` whose evidence holds `evidence`.

#include <pitstop/scenario/ScenarioSession.h>

#include <gtest/gtest.h>

#include <string>

inline void expect_finding(pitstop::ScenarioSession& session, const std::string& invariant, const std::string& evidence)
{
    (void)session.execute("frames 1");
    const auto& found = session.invariants()->violation();
    if (evidence.empty()) {
        EXPECT_FALSE(found) << found->name << ": " << found->evidence;
        return;
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(found->name, invariant);
    EXPECT_NE(found->evidence.find(evidence), std::string::npos) << found->evidence;
}
