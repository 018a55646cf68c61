/*
 * Turns formula text into a shared, read-only node tree in two passes. LexInto cuts the text into
 * tokens, then Parser walks them by recursive descent, one method per precedence level: comparison
 * binds loosest, then &, then + and -, then * and /, then the sign, with literals, references,
 * calls and parentheses innermost. Lexing finishes before parsing starts, so an unclosed text late
 * in the formula is reported ahead of a syntax error earlier on. References and RenameReference
 * need just the tokens, so they also work on a formula that doesn't parse.
 */
#include "core/values/FormulaParser.h"

#include "core/values/TextComparison.h"

#include <algorithm>

namespace TarelBarcode::Core {

using Token = FormulaParser::Token;
using TokenKind = FormulaParser::TokenKind;

// Compares whole trees recursively. Positions count, so 1+2 and 1 + 2 differ: the operator sits at
// 1 in the first and at 2 in the second. Child pointers are dereferenced unchecked and must not be
// null; the trees Parse builds keep to that.
bool operator==(const FormulaNode& a, const FormulaNode& b)
{
    if (a.Kind() != b.Kind() || a.Position != b.Position) return false;
    switch (a.Kind()) {
    case FormulaNodeKind::Literal:
        return NodeAs<LiteralNode>(&a)->Value == NodeAs<LiteralNode>(&b)->Value;
    case FormulaNodeKind::Reference:
        return NodeAs<ReferenceNode>(&a)->Name == NodeAs<ReferenceNode>(&b)->Name;
    case FormulaNodeKind::Call: {
        const auto* x = NodeAs<CallNode>(&a);
        const auto* y = NodeAs<CallNode>(&b);
        // The four-iterator form of std::equal also compares the argument counts, so F(1) and
        // F(1,2) differ without reading past the shorter list.
        return x->Name == y->Name
            && std::equal(x->Arguments.begin(), x->Arguments.end(), y->Arguments.begin(), y->Arguments.end(),
                          [](const FormulaNodePtr& p, const FormulaNodePtr& q) { return *p == *q; });
    }
    case FormulaNodeKind::Negate:
        return *NodeAs<NegateNode>(&a)->Operand == *NodeAs<NegateNode>(&b)->Operand;
    case FormulaNodeKind::Binary: {
        const auto* x = NodeAs<BinaryNode>(&a);
        const auto* y = NodeAs<BinaryNode>(&b);
        return x->Operator == y->Operator && *x->Left == *y->Left && *x->Right == *y->Right;
    }
    }
    return false;
}

namespace {

// Narrower than QChar::isDigit, which also accepts the digits of other scripts; those may appear
// inside identifiers but never start or extend a number.
bool IsAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

Token Make(TokenKind kind, QString text, qsizetype position, qsizetype length)
{
    return Token{kind, std::move(text), static_cast<int32_t>(position), static_cast<int32_t>(length)};
}

// Lexes up to the first error; returns the error, if any, with the tokens before it in out.
std::optional<FormulaError> LexInto(const QString& f, std::vector<Token>& out)
{
    const qsizetype n = f.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = f[i];
        if (c.isSpace()) {
            // A point starts a number just when a digit follows: .5 is a number, while a lone
            // point falls through to the Syntax error at the end of the chain.
            ++i;
        } else if (IsAsciiDigit(c) || (c == u'.' && i + 1 < n && IsAsciiDigit(f[i + 1]))) {
            qsizetype j = i;
            while (j < n && IsAsciiDigit(f[j])) ++j;
            // One decimal point at most: 1.2.3 becomes the two numbers 1.2 and .3, and the parser
            // then fails at the second.
            if (j < n && f[j] == u'.') {
                ++j;
                while (j < n && IsAsciiDigit(f[j])) ++j;
            }
            out.push_back(Make(TokenKind::Number, f.mid(i, j - i), i, j - i));
            i = j;
        } else if (c == u'"') {
            QString text;
            qsizetype j = i + 1;
            bool closed = false;
            while (j < n) {
                // A doubled quote stands for one quote and a single one closes the text. The input
                // "a""b" gives the three characters a"b, while the token's length stays 6, the
                // span in the source.
                if (f[j] == u'"') {
                    if (j + 1 < n && f[j + 1] == u'"') {
                        text += u'"';
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                text += f[j++];
            }
            if (!closed) return FormulaError{FormulaErrorCode::UnclosedText, std::nullopt, static_cast<int32_t>(i)};
            out.push_back(Make(TokenKind::Text, text, i, j - i));
            i = j;
        } else if (c == u'[') {
            const qsizetype close = f.indexOf(u']', i + 1);
            if (close < 0)
                return FormulaError{FormulaErrorCode::UnclosedReference, std::nullopt, static_cast<int32_t>(i)};
            // Text holds the trimmed name, but position and length cover the brackets and inner
            // blanks too. RenameReference relies on this span to replace the whole reference.
            out.push_back(Make(TokenKind::Reference, f.mid(i + 1, close - i - 1).trimmed(), i, close - i + 1));
            i = close + 1;
        } else if (c.isLetter() || c == u'_') {
            qsizetype j = i + 1;
            while (j < n && (f[j].isLetter() || f[j].isDigit() || f[j] == u'_')) ++j;
            out.push_back(Make(TokenKind::Identifier, f.mid(i, j - i), i, j - i));
            i = j;
        } else if (c == u'(') {
            out.push_back(Make(TokenKind::OpenParen, QStringLiteral("("), i, 1));
            ++i;
        } else if (c == u')') {
            out.push_back(Make(TokenKind::CloseParen, QStringLiteral(")"), i, 1));
            ++i;
        } else if (c == u',' || c == u';') {
            // Both separators become the same token with the text ",", so the parser needn't tell
            // them apart.
            out.push_back(Make(TokenKind::Comma, QStringLiteral(","), i, 1));
            ++i;
        } else if (i + 1 < n
                   && ((c == u'<' && (f[i + 1] == u'=' || f[i + 1] == u'>')) || (c == u'>' && f[i + 1] == u'='))) {
            // Two-character operators must be tried before the single ones, or <= would come out
            // as < followed by =.
            out.push_back(Make(TokenKind::Operator, f.mid(i, 2), i, 2));
            i += 2;
        } else if (QStringView(u"&+-*/=<>").contains(c)) {
            out.push_back(Make(TokenKind::Operator, QString(c), i, 1));
            ++i;
        } else {
            return FormulaError{FormulaErrorCode::Syntax, QString(c), static_cast<int32_t>(i)};
        }
    }
    return std::nullopt;
}

struct Parsed {
    FormulaNodePtr node;
    // Levels of nodes in the subtree, 1 for a leaf. Carried beside the node so that the limit is
    // checked without walking the tree again.
    int height = 1;
};

class Parser {
public:
    Parser(const QString& formula, std::vector<Token> tokens)
        : length_(static_cast<int32_t>(formula.size())),
          tokens_(std::move(tokens))
    {}

    FormulaNodePtr Run()
    {
        Parsed p = Expression();
        // A complete expression must use up the tokens. In 1 2 the second number is left over and
        // becomes the Syntax error.
        if (const Token* t = Peek()) Fail(*t);
        return p.node;
    }

private:
    // Looks without consuming; null means the end of the formula. The pointer stays valid as next_
    // moves on, because tokens_ isn't changed after construction.
    const Token* Peek() const { return next_ < tokens_.size() ? &tokens_[next_] : nullptr; }
    bool PeekOperator(std::initializer_list<const char16_t*> ops) const
    {
        const Token* t = Peek();
        if (!t || t->Kind != TokenKind::Operator) return false;
        return std::any_of(ops.begin(), ops.end(), [&](const char16_t* op) { return t->Text == QStringView(op); });
    }

    [[noreturn]] static void Fail(const Token& t)
    {
        throw FormulaException(FormulaErrorCode::Syntax, t.Text, t.Position);
    }
    [[noreturn]] void FailEnd() const
    {
        // With no token to blame, the position is the length of the formula: 1+ fails at 2.
        throw FormulaException(FormulaErrorCode::UnexpectedEnd, std::nullopt, length_);
    }

    // Guards the recursion and the height of the tree at the token that would go deeper.
    struct Level {
        Parser& p;
        Level(Parser& parser, const Token& at) : p(parser)
        {
            // Counts the parentheses, calls and signs open at this moment; the 129th fails at its
            // own token. If Fail throws here the destructor doesn't run and depth_ stays raised,
            // which has no effect because the exception ends the parse.
            if (++p.depth_ > FormulaParser::MaxDepth) Fail(at);
        }
        ~Level() { --p.depth_; }
    };
    static void CheckHeight(int height, const Token& at)
    {
        // Operator chains are read in a loop and leave depth_ alone, yet each operator makes the
        // tree one level higher. 127 plus signs in a row give height 128 and pass; the 128th gives
        // 129 and fails at that sign.
        if (height > FormulaParser::MaxDepth) Fail(at);
    }

    Parsed Expression()
    {
        Parsed left = Concatenation();
        // An if, not a loop: comparisons don't chain. In 1<2<3 the second < stays unread, and Run,
        // or the closing parenthesis expected by Primary, rejects it.
        if (PeekOperator({u"=", u"<>", u"<", u">", u"<=", u">="})) {
            const Token op = tokens_[next_++];
            Parsed right = Concatenation();
            left = Join(op, left, right);
        }
        return left;
    }

    // Callers pass the tree built so far as left, which makes operators of equal rank group from
    // the left: 8-3-2 becomes (8-3)-2. The new node takes the operator's position, not that of its
    // left operand.
    Parsed Join(const Token& op, const Parsed& left, const Parsed& right)
    {
        const int height = std::max(left.height, right.height) + 1;
        CheckHeight(height, op);
        return {std::make_shared<BinaryNode>(op.Text, left.node, right.node, op.Position), height};
    }

    Parsed Concatenation()
    {
        Parsed left = Additive();
        while (PeekOperator({u"&"})) {
            const Token op = tokens_[next_++];
            left = Join(op, left, Additive());
        }
        return left;
    }

    Parsed Additive()
    {
        Parsed left = Multiplicative();
        while (PeekOperator({u"+", u"-"})) {
            const Token op = tokens_[next_++];
            left = Join(op, left, Multiplicative());
        }
        return left;
    }

    Parsed Multiplicative()
    {
        Parsed left = Unary();
        while (PeekOperator({u"*", u"/"})) {
            const Token op = tokens_[next_++];
            left = Join(op, left, Unary());
        }
        return left;
    }

    // Signs bind tighter than * and /, so -2*3 is (-2)*3, and 2*-3 is accepted because
    // Multiplicative reads its right side here. Repeated signs recurse, hence the Level.
    Parsed Unary()
    {
        if (PeekOperator({u"-", u"+"})) {
            const Token sign = tokens_[next_++];
            Level level(*this, sign);
            Parsed operand = Unary();
            // A plus leaves no node behind: +5 gives the same node as 5 alone, with the position
            // of the 5.
            if (sign.Text == u"+") return operand;
            CheckHeight(operand.height + 1, sign);
            return {std::make_shared<NegateNode>(operand.node, sign.Position), operand.height + 1};
        }
        return Primary();
    }

    // Consumes the next token if it has the given kind; otherwise fails at that token, or at the
    // end of the formula when none is left.
    void Require(TokenKind kind)
    {
        const Token* t = Peek();
        if (!t) FailEnd();
        if (t->Kind != kind) Fail(*t);
        ++next_;
    }

    Parsed Primary()
    {
        const Token* current = Peek();
        if (!current) FailEnd();
        const Token t = *current;
        // The token is consumed before its kind is looked at, so the cases below see what follows
        // it through Peek.
        ++next_;
        switch (t.Kind) {
        case TokenKind::Number: {
            const auto number = Decimal::Parse(t.Text);
            if (!number) Fail(t);  // more digits than a decimal holds
            return {std::make_shared<LiteralNode>(FormulaValue::FromNumber(*number), t.Position)};
        }
        case TokenKind::Text:
            return {std::make_shared<LiteralNode>(FormulaValue::FromText(t.Text), t.Position)};
        case TokenKind::Reference:
            return {std::make_shared<ReferenceNode>(t.Text, t.Position)};
        case TokenKind::Identifier: {
            const Token* after = Peek();
            // The parenthesis is tested before the TRUE and FALSE words, so TRUE() is a call named
            // TRUE and TRUE alone is a literal. Names aren't checked against a list of functions
            // here.
            if (after && after->Kind == TokenKind::OpenParen) {
                ++next_;
                Level level(*this, *after);
                std::vector<FormulaNodePtr> arguments;
                int height = 1;
                if (const Token* close = Peek(); close && close->Kind == TokenKind::CloseParen) {
                    ++next_;
                } else {
                    while (true) {
                        // A separator must be followed by another argument: F(1,) goes back to
                        // Expression, which fails at the closing parenthesis. The empty list F()
                        // is handled above.
                        Parsed argument = Expression();
                        height = std::max(height, argument.height + 1);
                        arguments.push_back(argument.node);
                        if (const Token* sep = Peek(); sep && sep->Kind == TokenKind::Comma) {
                            ++next_;
                            continue;
                        }
                        Require(TokenKind::CloseParen);
                        break;
                    }
                }
                CheckHeight(height, t);
                return {std::make_shared<CallNode>(t.Text.toUpper(), std::move(arguments), t.Position), height};
            }
            if (t.Text.compare(u"TRUE", Qt::CaseInsensitive) == 0)
                return {std::make_shared<LiteralNode>(FormulaValue::FromBool(true), t.Position)};
            if (t.Text.compare(u"FALSE", Qt::CaseInsensitive) == 0)
                return {std::make_shared<LiteralNode>(FormulaValue::FromBool(false), t.Position)};
            Fail(t);
        }
        case TokenKind::OpenParen: {
            Level level(*this, t);
            // Parentheses add to the recursion depth but not to the height, as they make no node:
            // ((1)) still has height 1.
            Parsed inner = Expression();
            Require(TokenKind::CloseParen);
            return inner;
        }
        case TokenKind::Operator:
        case TokenKind::CloseParen:
        case TokenKind::Comma:
            Fail(t);
        }
        Fail(t);
    }

    int32_t length_;
    std::vector<Token> tokens_;
    // Index of the first unconsumed token; it only moves forward, as the grammar never backtracks.
    size_t next_ = 0;
    int depth_ = 0;
};

}  // namespace

std::vector<Token> FormulaParser::Lex(const QString& formula)
{
    std::vector<Token> tokens;
    if (auto error = LexInto(formula, tokens)) throw FormulaException(*error);
    return tokens;
}

std::vector<Token> FormulaParser::LexPartial(const QString& formula)
{
    // The tokens before an error are exactly those of the text before it.
    std::vector<Token> tokens;
    // The returned error is dropped on purpose; out already holds the tokens read before it.
    LexInto(formula, tokens);
    return tokens;
}

FormulaNodePtr FormulaParser::Parse(const QString& formula)
{
    return Parser(formula, Lex(formula)).Run();
}

QStringList FormulaParser::References(const QString& formula)
{
    QStringList names;
    if (formula.isEmpty()) return names;
    for (const Token& t : LexPartial(formula)) {
        if (t.Kind != TokenKind::Reference) continue;
        // Names inside a text literal don't count, since the lexer takes them as part of that
        // text. For [A]&[a]&"[B]" the result is just A.
        const bool seen =
            std::any_of(names.begin(), names.end(), [&](const QString& n) { return SameName(n, t.Text); });
        if (!seen) names.push_back(t.Text);
    }
    return names;
}

QString FormulaParser::RenameReference(const QString& formula, const QString& oldName, const QString& newName)
{
    if (formula.isEmpty()) return formula;
    QString out;
    qsizetype copied = 0;
    for (const Token& t : LexPartial(formula)) {
        if (t.Kind != TokenKind::Reference || !SameName(t.Text, oldName)) continue;
        // Copies the untouched stretch since the last replacement, then skips the old reference.
        // Renaming b to C in [A]+[b] copies [A]+ up to position 4, adds [C] and moves copied to 7.
        out += QStringView(formula).mid(copied, t.Position - copied);
        out += u'[' + newName + u']';
        copied = t.Position + t.Length;
    }
    // Carries over the rest, including whatever follows a lexical error; references in that part
    // keep their old name.
    out += QStringView(formula).mid(copied);
    return out;
}

}  // namespace TarelBarcode::Core
