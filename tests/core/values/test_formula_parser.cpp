/*
 * Follows formula text through the parser's stages: Lex turns it into tokens, Parse groups them
 * into a tree, and failures arrive as a FormulaException whose error holds a code, a detail and a
 * position. Show flattens a tree to one line so that grouping can be compared as plain text, and
 * ParseError turns the throw into a value for the error tables. Positions are zero-based offsets
 * into the formula. The later tests cover the helpers that work on half-typed formulas, listing
 * and renaming references without needing the text to lex to its end.
 */
#include "core/values/FormulaParser.h"

#include <gtest/gtest.h>

using namespace TarelBarcode::Core;
using Kind = FormulaParser::TokenKind;

namespace {

// Returns the error Parse throws, so that a table row can compare its fields one by one.
FormulaError ParseError(const QString& formula)
{
    try {
        FormulaParser::Parse(formula);
    } catch (const FormulaException& e) {
        return e.Error();
    }
    // ADD_FAILURE records a failure without leaving the function. The default error returned next
    // lets the caller's loop go on to its remaining cases.
    ADD_FAILURE() << "parsed: " << formula.toStdString();
    return {};
}

// A compact rendering of a tree: (op left right), -(x), NAME(args), [ref], literals as AsText.
QString Show(const FormulaNode& n)
{
    // Text is quoted so that the literal "1" and the number 1 render differently.
    if (auto l = NodeAs<LiteralNode>(&n)) {
        return l->Value.Kind() == FormulaValueKind::Text ? u'"' + l->Value.Text() + u'"' : l->Value.AsText();
    }
    if (auto r = NodeAs<ReferenceNode>(&n)) return u'[' + r->Name + u']';
    if (auto g = NodeAs<NegateNode>(&n)) return QStringLiteral("-(") + Show(*g->Operand) + u')';
    // The operator comes first and both operands sit inside its parentheses, so the string shows
    // the grouping with no precedence rules needed to read it.
    if (auto b = NodeAs<BinaryNode>(&n))
        return u'(' + b->Operator + u' ' + Show(*b->Left) + u' ' + Show(*b->Right) + u')';
    // Whatever reaches this point is taken to be a call, so a new node kind needs its own branch
    // above.
    auto c = NodeAs<CallNode>(&n);
    QStringList args;
    for (const auto& a : c->Arguments) args << Show(*a);
    return c->Name + u'(' + args.join(u',') + u')';
}

}  // namespace

TEST(FormulaParser, LexesTokensWithPositionsAndLengths)
{
    using T = FormulaParser::Token;
    // Length measures the source, not the token's text: [ Lote ] spans 8 characters from 7 though
    // its text is the trimmed "Lote", and the doubled quote makes a"b take 6. The semicolon yields
    // the same Comma token as a comma would. A second decimal point starts a new number, so 1.2.3
    // splits into 1.2 at 25 and .3 at 28.
    const auto tokens = FormulaParser::Lex(QStringLiteral("CONCAT([ Lote ];\"a\"\"b\")<=1.2.3"));
    const std::vector<T> expected = {
        {Kind::Identifier, "CONCAT", 0, 6}, {Kind::OpenParen, "(", 6, 1}, {Kind::Reference, "Lote", 7, 8},
        {Kind::Comma, ",", 15, 1},          {Kind::Text, "a\"b", 16, 6},  {Kind::CloseParen, ")", 22, 1},
        {Kind::Operator, "<=", 23, 2},      {Kind::Number, "1.2", 25, 3}, {Kind::Number, ".3", 28, 2},
    };
    EXPECT_EQ(tokens, expected);
    // A number may end in its point, <> is one operator rather than two, and a letter outside
    // ASCII can start an identifier.
    const auto trailing = FormulaParser::Lex(QStringLiteral("1. <> ñu_2"));
    ASSERT_EQ(trailing.size(), 3u);
    EXPECT_EQ(trailing[0].Text, "1.");
    EXPECT_EQ(trailing[1].Text, "<>");
    EXPECT_EQ(trailing[2].Kind, Kind::Identifier);
}

TEST(FormulaParser, GroupsByPrecedence)
{
    struct Case {
        const char* formula;
        const char* tree;
    };
    // The trees fix the binding order from loosest to tightest: comparison, &, addition and
    // subtraction, multiplication, unary minus. Equal operators group to the left, so 1 - 2 - 3
    // means (1 - 2) - 3. A unary plus leaves no node, function names come out in upper case, and
    // TRUE is a literal unless parentheses follow, when it is a call.
    const Case cases[] = {
        {"1 + 2 & 3 * 4", "(& (+ 1 2) (* 3 4))"},
        {"-2 * 3", "(* -(2) 3)"},
        {"+[a]", "[a]"},
        {"1 - 2 - 3", "(- (- 1 2) 3)"},
        {"(1 + 2) * 3", "(* (+ 1 2) 3)"},
        {"[a] & \"b\" = 1 + 1", "(= (& [a] \"b\") (+ 1 1))"},
        {"concat(1;2)", "CONCAT(1,2)"},
        {"true & False", "(& TRUE FALSE)"},
        {"TRUE()", "TRUE()"},
        {"FOO(1, IF(1 > 2, 1, 0))", "FOO(1,IF((> 1 2),1,0))"},
        {"--1", "-(-(1))"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Show(*FormulaParser::Parse(QString::fromUtf8(c.formula))), QString::fromUtf8(c.tree)) << c.formula;
}

TEST(FormulaParser, NodesCarryTheirTokenPositionsAndCompareByValue)
{
    const auto tree = FormulaParser::Parse(QStringLiteral("LEFT([x], 2) & -1"));
    const auto* concat = NodeAs<BinaryNode>(tree.get());
    ASSERT_TRUE(concat);
    // A binary node takes the position of its operator, here the & at 13, not the start of its
    // left operand. The call on the left starts at 0 and the negation on the right at its minus
    // sign, 15.
    EXPECT_EQ(concat->Position, 13);
    EXPECT_EQ(concat->Left->Position, 0);
    EXPECT_EQ(NodeAs<CallNode>(concat->Left.get())->Arguments[0]->Position, 5);
    EXPECT_EQ(concat->Right->Position, 15);
    // The two trees come from separate parses and share no nodes, so equality must come from their
    // contents. Changing one argument from 2 to 3 is enough to break it.
    EXPECT_TRUE(*tree == *FormulaParser::Parse(QStringLiteral("LEFT([x], 2) & -1")));
    EXPECT_FALSE(*tree == *FormulaParser::Parse(QStringLiteral("LEFT([x], 3) & -1")));
}

TEST(FormulaParser, ErrorsCarryCodeDetailAndPosition)
{
    struct Case {
        const char* name;
        const char* formula;
        FormulaErrorCode code;
        // Holds the offending token's text for Syntax errors. Errors about an end or an unclosed
        // token have no detail.
        std::optional<QString> detail;
        int32_t position;
    };
    // UnexpectedEnd points just past the last character, so "1 +" gives 3 and the empty formula 0.
    // An unclosed text or reference is reported where it opens, not where the input runs out.
    // Comparisons do not chain, so in "1 = 2 = 3" the second sign, at 6, is refused.
    const Case cases[] = {
        {"empty formula", "", FormulaErrorCode::UnexpectedEnd, std::nullopt, 0},
        {"unclosed text", "1 & \"abc", FormulaErrorCode::UnclosedText, std::nullopt, 4},
        {"unclosed reference", "[Name", FormulaErrorCode::UnclosedReference, std::nullopt, 0},
        {"unknown character", "$", FormulaErrorCode::Syntax, QStringLiteral("$"), 0},
        {"two values", "1 2", FormulaErrorCode::Syntax, QStringLiteral("2"), 2},
        {"missing parenthesis at the end", "(1", FormulaErrorCode::UnexpectedEnd, std::nullopt, 2},
        {"chained comparison", "1 = 2 = 3", FormulaErrorCode::Syntax, QStringLiteral("="), 6},
        {"bare name", "Lote & 1", FormulaErrorCode::Syntax, QStringLiteral("Lote"), 0},
        {"operator where a value belongs", "1 + * 2", FormulaErrorCode::Syntax, QStringLiteral("*"), 4},
        {"empty argument", "CONCAT(1,)", FormulaErrorCode::Syntax, QStringLiteral(")"), 9},
        {"argument list not closed by a value", "LEFT(1 2)", FormulaErrorCode::Syntax, QStringLiteral("2"), 7},
        {"argument list cut short", "LEFT(1,", FormulaErrorCode::UnexpectedEnd, std::nullopt, 7},
        {"operator at the end", "1 +", FormulaErrorCode::UnexpectedEnd, std::nullopt, 3},
        {"stray close", ")", FormulaErrorCode::Syntax, QStringLiteral(")"), 0},
        {"number beyond the decimal range", "99999999999999999999999999999999", FormulaErrorCode::Syntax,
         QStringLiteral("99999999999999999999999999999999"), 0},
    };
    for (const auto& c : cases) {
        const FormulaError e = ParseError(QString::fromUtf8(c.formula));
        EXPECT_EQ(e.Code, c.code) << c.name;
        EXPECT_EQ(e.Detail, c.detail) << c.name;
        EXPECT_EQ(e.Position, c.position) << c.name;
    }
}

TEST(FormulaParser, DeepNestingIsAnErrorAtTheTokenThatGoesTooDeep)
{
    struct Case {
        const char* name;
        QString formula;
        QString detail;
        int32_t position;
    };
    // The count must exceed MaxDepth, or the cases would parse and ParseError would record a
    // failure.
    const int n = 10000;
    QString chain = QStringLiteral("1");
    for (int i = 0; i < n; ++i) chain += QStringLiteral("+1");
    // Positions are zero-based, so the opening parenthesis at MaxDepth is number MaxDepth + 1. In
    // the nested calls, parenthesis k, from zero, sits at 4k + 3 because "ABS(" is four characters
    // long. A chain nests to the left, one level for each operator: plus sign i sits at 1 + 2i,
    // and the one refused has i = MaxDepth - 1.
    const Case cases[] = {
        {"parentheses", QString(n, u'(') + u'1' + QString(n, u')'), QStringLiteral("("), FormulaParser::MaxDepth},
        {"unary minus", QString(n, u'-') + u'1', QStringLiteral("-"), FormulaParser::MaxDepth},
        {"nested calls", QStringLiteral("ABS(").repeated(n) + u'1' + QString(n, u')'), QStringLiteral("("),
         4 * FormulaParser::MaxDepth + 3},
        {"long operator chain", chain, QStringLiteral("+"), 1 + 2 * (FormulaParser::MaxDepth - 1)},
    };
    for (const auto& c : cases) {
        const FormulaError e = ParseError(c.formula);
        EXPECT_EQ(e.Code, FormulaErrorCode::Syntax) << c.name;
        EXPECT_EQ(e.Detail, c.detail) << c.name;
        EXPECT_EQ(e.Position, c.position) << c.name;
    }
    // Just inside the limit still parses.
    EXPECT_NO_THROW(FormulaParser::Parse(QString(FormulaParser::MaxDepth - 1, u'(') + u'1'
                                         + QString(FormulaParser::MaxDepth - 1, u')')));
}

TEST(FormulaParser, ReferencesAndRenaming)
{
    // Duplicates are dropped ignoring case, and the first spelling and order of appearance are
    // kept. An unclosed reference adds nothing but does not lose those before it, and brackets
    // inside quoted text are not references.
    EXPECT_EQ(FormulaParser::References(QStringLiteral("[A] & [a] & [B]")), QStringList({"A", "B"}));
    EXPECT_EQ(FormulaParser::References(QStringLiteral("[A] & [B")), QStringList({"A"}));
    EXPECT_EQ(FormulaParser::References(QStringLiteral("\"[A]\" & [ C ]")), QStringList({"C"}));
    EXPECT_TRUE(FormulaParser::References(QString()).isEmpty());

    struct Case {
        const char* name;
        const char* formula;
        const char* expected;
    };
    // The replacement covers the whole bracketed token, which drops blanks inside the brackets,
    // while spacing outside them and quoted text stay as typed.
    const Case cases[] = {
        {"every spelling", "[Old]&[OLD]&[Other]", "[New]&[New]&[Other]"},
        {"blanks inside the brackets", "LEFT([  Old ], 2)", "LEFT([New], 2)"},
        {"spacing and text kept", "  [Old]  &  \"[Old]\"", "  [New]  &  \"[Old]\""},
        {"an unclosed reference is left alone", "[Old] & [Old", "[New] & [Old"},
        {"empty", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            FormulaParser::RenameReference(QString::fromUtf8(c.formula), QStringLiteral("Old"), QStringLiteral("New")),
            QString::fromUtf8(c.expected))
            << c.name;
}

TEST(FormulaParser, LexPartialStopsBeforeTheError)
{
    // Two tokens, [A] and &, come before the $. Lexing does not resume after the bad character, so
    // [B] is not returned.
    EXPECT_EQ(FormulaParser::LexPartial(QStringLiteral("[A] & $ [B]")).size(), 2u);
    EXPECT_TRUE(FormulaParser::LexPartial(QStringLiteral("\"open")).empty());
    EXPECT_THROW(FormulaParser::Lex(QStringLiteral("[A] & $")), FormulaException);
}
