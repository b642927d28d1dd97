/*
 * Splits and validates the reward text with plain string views. Both checks split the text anew
 * and return the first problem as an error that quotes the whole text.
 */
#include <pitstop/ads/placement/AppLovinRewardText.h>

#include <cctype>

namespace pitstop {

// The views point into the caller's characters and must not outlive them. "A||B" gives "A", "" and
// "B"; an empty text gives one empty field, so the result is never empty.
std::vector<std::string_view> split_event_fields(std::string_view text)
{
    std::vector<std::string_view> fields;
    for (;;) {
        auto bar = text.find('|');
        fields.push_back(text.substr(0, bar));
        if (bar == std::string_view::npos)
            return fields;
        text.remove_prefix(bar + 1);
    }
}

// At least one digit is required: "5." and ".5" pass, while "", "-", "." and "1.2.3" fail.
bool is_decimal_number(std::string_view text)
{
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    bool digits = false, point = false;
    for (; i < text.size(); ++i) {
        // std::isdigit is undefined for negative values, which a plain char can hold.
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (std::isdigit(c))
            digits = true;
        else if (c == '.' && !point)
            point = true;
        else
            return false;
    }
    return digits;
}

Result<void> check_reward_amount(std::string_view text)
{
    auto fields = split_event_fields(text);
    if (fields.size() < 2)
        return Error { "AppLovin reward event without an amount: " + std::string(text) };
    if (!is_decimal_number(fields[1]))
        return Error { "AppLovin reward event with an amount that is not a number: " + std::string(text) };
    return {};
}

Result<void> check_reward_currency(std::string_view text)
{
    // Only the field's presence counts, so an empty third field passes.
    if (split_event_fields(text).size() < 3)
        return Error { "AppLovin reward event without a currency: " + std::string(text) };
    return {};
}

}
