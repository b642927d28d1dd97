/*
 * Checks the full status line for known codes, and that a code without a standard reason ends at
 * its number with no trailing space.
 */
#include <pitstop/services/Http.h>

#include <gtest/gtest.h>

namespace pitstop {
namespace {

TEST(Http, StatusLineCarriesTheStandardReason)
{
    EXPECT_EQ(http_status_line(404), "HTTP/1.1 404 Not Found");
    EXPECT_EQ(http_status_line(500), "HTTP/1.1 500 Internal Server Error");
    EXPECT_EQ(http_status_line(503), "HTTP/1.1 503 Service Unavailable");
    EXPECT_EQ(http_status_line(418), "HTTP/1.1 418 I'm a teapot");
    EXPECT_EQ(http_status_line(599), "HTTP/1.1 599");
}

}
}
