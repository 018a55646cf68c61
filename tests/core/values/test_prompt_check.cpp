/*
 * Checks the answers an operator types at a prompt, before they are used. Both functions return an
 * empty optional when the value is accepted, and otherwise a PromptProblem with a message key and,
 * for length rules, the limit as text. Keyboard reports just the first rule broken, so the order
 * of its rules is part of what is tested.
 */
#include "core/values/PromptCheck.h"

#include <gtest/gtest.h>

using namespace TarelBarcode::Core;

TEST(PromptCheck, KeyboardRulesInOrder)
{
    struct Case {
        const char* name;
        bool required;
        std::optional<int32_t> maxLength;
        bool fixed;
        const char* allowed;
        InputDataType type;
        const char* value;
        std::optional<PromptProblem> expected;
    };
    const auto problem = [](const char* key, std::optional<QString> arg = std::nullopt) {
        return std::optional<PromptProblem>(PromptProblem{QString::fromUtf8(key), std::move(arg)});
    };
    // Several rows break more than one rule to pin the order. An empty value is settled first:
    // refused if required, otherwise accepted without looking at length, characters or type.
    // "bbbb" is both too long and made of disallowed characters, and length wins. The number check
    // applies to Decimal and Currency, and takes blanks around the value, group commas and a
    // trailing minus, but not a currency sign or a second point.
    const Case cases[] = {
        {"required and empty", true, 3, true, "x", InputDataType::Decimal, "", problem("PromptRequired")},
        {"empty and optional passes every rule", false, 3, true, "x", InputDataType::Decimal, "", std::nullopt},
        {"too long", false, 3, false, nullptr, InputDataType::Text, "abcd",
         problem("PromptTooLong", QStringLiteral("3"))},
        {"too long before bad characters", false, 3, true, "a", InputDataType::Text, "bbbb",
         problem("PromptTooLong", QStringLiteral("3"))},
        {"exact length", false, 3, true, nullptr, InputDataType::Text, "ab",
         problem("PromptExactLength", QStringLiteral("3"))},
        {"bad characters", false, std::nullopt, false, "0123456789", InputDataType::Text, "12a",
         problem("PromptBadCharacters")},
        {"not a number", false, std::nullopt, false, nullptr, InputDataType::Decimal, "1,5.0.1",
         problem("PromptNotNumber")},
        {"currency must be a number", false, std::nullopt, false, nullptr, InputDataType::Currency, "$5",
         problem("PromptNotNumber")},
        {"a number with groups and a trailing sign", false, std::nullopt, false, nullptr, InputDataType::Decimal,
         " 1,234.5- ", std::nullopt},
        {"text is not checked as a number", false, std::nullopt, false, nullptr, InputDataType::Text, "abc",
         std::nullopt},
        {"fits exactly", true, 3, true, "abc", InputDataType::Text, "cab", std::nullopt},
    };
    for (const auto& c : cases) {
        KeyboardInputVariable v;
        v.Required = c.required;
        v.Input.MaxLength = c.maxLength;
        v.Input.FixedLength = c.fixed;
        // A null in the table leaves AllowedCharacters at its default, which restricts nothing.
        if (c.allowed) v.Input.AllowedCharacters = QString::fromUtf8(c.allowed);
        v.DataType = c.type;
        EXPECT_EQ(PromptCheck::Keyboard(v, QString::fromUtf8(c.value)), c.expected) << c.name;
    }
}

TEST(PromptCheck, CounterStartMustBeWhole)
{
    EXPECT_FALSE(PromptCheck::CounterStart(QStringLiteral(" -42 ")));
    EXPECT_FALSE(PromptCheck::CounterStart(QStringLiteral("+7")));
    // The form matters, not just the value: "4.0" and "1,000" are refused although they stand for
    // whole numbers. The last entry has 20 digits, more than a 64-bit integer can hold.
    for (const char* bad : {"4.0", "4x", "", "1,000", "99999999999999999999"})
        EXPECT_EQ(PromptCheck::CounterStart(QString::fromUtf8(bad)),
                  (PromptProblem{QStringLiteral("PromptNotNumber"), std::nullopt}))
            << bad;
}
