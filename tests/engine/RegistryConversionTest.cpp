// Operation arguments and scene settings are converted strictly: what does not fit the parameter or field
// is refused with the reason, never cast, truncated or read as 0.

#include <pitstop/engine/Registry.h>

#include <gtest/gtest.h>

namespace pitstop {
namespace {

// The members are 0 and 3 with a gap between them, so numbers such as 1 or 1000 fit an integer but
// name no member.
enum class Shade { Red = 0, Blue = 3 };
// The unnamed parameter is never read; its type alone picks this overload for Shade.
std::span<const EnumMember<Shade>> enum_members(Shade)
{
    // Static, because the returned span only points at this array and would dangle if the array
    // ended with the call.
    static constexpr EnumMember<Shade> members[] = { { Shade::Red, "Red" }, { Shade::Blue, "Blue" } };
    return members;
}

// Each operation writes the parameter it received into last, so a test can compare what arrived
// after conversion. The fields start at zero or Red.
class Target : public Component {
public:
    void take_int(int v) { last = Json(v); }
    void take_float(float v) { last = Json(v); }
    void take_text(std::string v) { last = Json(v); }
    void take_bool(bool v) { last = Json(v); }
    void take_nothing() { last = Json("nothing"); }
    int count = 0;
    float ratio = 0;
    std::int64_t total = 0;
    Shade shade = Shade::Red;
    Json last;
};

// GoogleTest builds a new fixture for each test, so no test sees another's registry. The names
// registered here matter to the expectations: an operation's name opens its error text, as in "Int
// takes a whole-number argument".
class Conversion : public testing::Test {
protected:
    Conversion()
    {
        TypeBuilder<Target>(registry, "Target")
            .op("Int", &Target::take_int)
            .op("Float", &Target::take_float)
            .op("Text", &Target::take_text)
            .op("Bool", &Target::take_bool)
            .op("Nothing", &Target::take_nothing)
            .field("count", &Target::count)
            .field("ratio", &Target::ratio)
            .field("total", &Target::total)
            .field("shade", &Target::shade);
        // The builder is a temporary that ends with the statement above, so the lookup comes after
        // all operations and fields have been added.
        type = registry.find("Target");
    }
    Registry registry;
    const TypeInfo* type = nullptr;
};

struct WordCase {
    const char* op;
    const char* word; // nullptr: no argument given
    // Compared as a whole, so a change in the wording of an error needs a change here too.
    const char* result; // the JSON handed to the operation, or the error
    bool ok;
};

// A given word goes through argument_from_word; a missing one goes to convert_argument as a null
// Json. That null is refused by Int with "got none", but is what Nothing accepts, and it dumps as
// "null".
TEST_F(Conversion, OperationArgumentsFromWords)
{
    // 4294967296 is 2 to the 32nd and would become 0 if cut to 32 bits. 1e30 is echoed as the
    // parsed number, 1e+30, while 1e999 is too large for a double and is echoed as written. Quotes
    // in an error mark a word that is no number.
    const WordCase cases[] = {
        { "Int", "12", "12", true },
        { "Int", "-2147483648", "-2147483648", true },
        { "Int", "3.0", "3", true },
        { "Int", "4294967296", "Int takes a whole-number argument from -2147483648 to 2147483647; 4294967296 is out of range", false },
        { "Int", "1e30", "Int takes a whole-number argument from -2147483648 to 2147483647; 1e+30 is out of range", false },
        { "Int", "1e999", "Int takes a whole-number argument from -2147483648 to 2147483647; 1e999 is out of range", false },
        { "Int", "+-5", "Int takes a whole-number argument from -2147483648 to 2147483647; got \"+-5\"", false },
        { "Int", "-0", "0", true },
        { "Int", "1.5", "Int takes a whole-number argument from -2147483648 to 2147483647; got the fraction 1.5", false },
        { "Int", "ten", "Int takes a whole-number argument from -2147483648 to 2147483647; got \"ten\"", false },
        { "Int", nullptr, "Int takes a whole-number argument from -2147483648 to 2147483647; got none", false },
        { "Float", "0.25", "0.25", true },
        { "Float", "1e39", "Float takes a number argument; 1e+39 is out of range", false },
        { "Float", "nan", "Float takes a number argument; got \"nan\"", false },
        { "Text", "12", "\"12\"", true }, // a text parameter takes the word as written
        { "Bool", "true", "true", true },
        { "Bool", "1", "Bool takes a true / false argument; got \"1\"", false },
        { "Nothing", nullptr, "null", true },
        { "Nothing", "5", "Nothing takes no argument; got \"5\"", false },
    };
    for (const auto& c : cases) {
        const auto* op = type->operation(c.op);
        // Stops the test here, since op is dereferenced on the next line.
        ASSERT_NE(op, nullptr) << c.op;
        auto arg = c.word ? op->argument_from_word(c.word) : op->convert_argument(Json());
        // The outcome is settled before the text, so a case with the wrong outcome prints the
        // value or error it actually got. It also ends the test, leaving later rows unchecked.
        ASSERT_EQ(arg.ok(), c.ok) << c.op << " " << (c.word ? c.word : "(none)") << ": "
                                  << (arg ? arg->dump() : arg.error());
        EXPECT_EQ(arg ? arg->dump() : arg.error(), c.result) << c.op << " " << (c.word ? c.word : "(none)");
    }
}

// Conversion and call are two steps: call is handed the converted value, not the Json the caller
// started with. Here 7.0 goes in and the operation's int parameter stores 7.
TEST_F(Conversion, AcceptedArgumentReachesTheOperation)
{
    Target target;
    const auto* op = type->operation("Int");
    auto arg = op->convert_argument(Json(7.0));
    ASSERT_TRUE(arg);
    op->call(target, *arg);
    EXPECT_EQ(target.last, Json(7));
}

struct FieldCase {
    const char* field;
    const char* json;
    const char* error; // nullptr: taken
};

// Looks nothing up and returns text unchanged, which is enough because the fields set in these
// tests are numbers and an enumeration.
class NoContext : public LoadContext {
public:
    GameObject* find_object(std::string_view) override { return nullptr; }
    PictureRef picture(std::string_view) override { return nullptr; }
    AudioClipRef clip(std::string_view) override { return nullptr; }
    std::string expand(std::string_view text) override { return std::string(text); }
};

// Field errors carry neither the field's name nor a lead-in, unlike the operation errors above;
// the name appears only in the failure message.
TEST_F(Conversion, SceneFieldsRefuseWhatDoesNotFit)
{
    // Limits follow the field's own type: 2147483648 is one too many for count but would fit
    // total, and 1e39 fits a double but not the float ratio.
    const FieldCase cases[] = {
        { "count", "2147483647", nullptr },
        { "count", "4.0", nullptr },
        { "count", "2147483648", "2147483648 is out of range (-2147483648 to 2147483647)" },
        { "count", "1e30", "1e+30 is out of range (-2147483648 to 2147483647)" },
        { "count", "-1e30", "-1e+30 is out of range (-2147483648 to 2147483647)" },
        { "count", "2.5", "expected a whole number, got 2.5" },
        { "count", "\"3\"", "expected a whole number, got \"3\"" },
        { "total", "9223372036854775807", nullptr },
        { "total", "18446744073709551615",
            "18446744073709551615 is out of range (-9223372036854775808 to 9223372036854775807)" },
        { "total", "9.3e18", "9.3e+18 is out of range (-9223372036854775808 to 9223372036854775807)" },
        { "ratio", "0.5", nullptr },
        { "ratio", "1e39", "1e+39 is out of range (-3.4028234663852886e+38 to 3.4028234663852886e+38)" },
        { "ratio", "true", "expected a number, got true" },
    };
    NoContext context;
    for (const auto& c : cases) {
        Target target;
        // A value taken by mistake is compared as "(taken)" with the expected error, so the
        // failure says what happened.
        auto taken = type->field(c.field)->set(target, Json::parse(c.json), context);
        if (!c.error)
            EXPECT_TRUE(taken) << c.field << " " << c.json << ": " << taken.error();
        else
            EXPECT_EQ(taken ? "(taken)" : taken.error(), c.error) << c.field << " " << c.json;
    }
}

// One rule for a JSON integer, whether a scene file sets a field, a button binding hands an argument or a
// scenario calls an operation: a whole value is taken however it is written, nothing else is.
TEST_F(Conversion, FieldsAndArgumentsTakeTheSameIntegers)
{
    struct Case {
        const char* json;
        // Compared with the dumped value, so it is spelled as an integer: 1e3 has to come back as
        // 1000.
        const char* taken; // the value as the field and the operation hold it; nullptr: refused
        // Only the end of the message; the part shared by all refusals is put in front when
        // comparing. Null for the accepted rows.
        const char* argument_error;
    };
    const Case cases[] = {
        { "3", "3", nullptr },
        { "3.0", "3", nullptr },
        { "-0", "0", nullptr },
        { "-0.0", "0", nullptr },
        { "1e3", "1000", nullptr },
        { "3.5", nullptr, "got the fraction 3.5" },
        { "9223372036854775808", nullptr, "9223372036854775808 is out of range" },
        { "\"3\"", nullptr, "got \"3\"" },
        { "null", nullptr, "got none" },
    };
    NoContext context;
    const auto* op = type->operation("Int");
    for (const auto& c : cases) {
        Target target;
        auto json = Json::parse(c.json);
        // The field and the operation get the same parsed Json, so any difference between them
        // comes from the conversion.
        auto taken = type->field("count")->set(target, json, context);
        auto argument = op->convert_argument(json);
        EXPECT_EQ(taken.ok(), c.taken != nullptr) << c.json;
        // An enumeration's member by number too: Blue is 3, Red 0.
        auto member = type->field("shade")->set(target, json, context);
        // Being a whole number is not enough for shade: 1e3 is taken by count as 1000 but must be
        // refused here, while 3.0 and -0.0 come out as 3 and 0 and name Blue and Red.
        bool names_a_member = c.taken && (std::string(c.taken) == "3" || std::string(c.taken) == "0");
        EXPECT_EQ(member.ok(), names_a_member) << c.json;
        // An assertion rather than an expectation, because the branches below read the argument's
        // value or its error.
        ASSERT_EQ(argument.ok(), c.taken != nullptr) << c.json;
        if (c.taken) {
            EXPECT_EQ(Json(target.count).dump(), c.taken) << c.json;
            op->call(target, *argument);
            EXPECT_EQ(target.last.dump(), c.taken) << c.json;
        } else {
            EXPECT_EQ(argument.error(), std::string("Int takes a whole-number argument from -2147483648 to 2147483647; ")
                    + c.argument_error) << c.json;
        }
    }
}

}
}
