#pragma once

#include "core/model/EnumNames.h"
#include "core/values/FormulaError.h"
#include "core/values/FormulaValue.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace TarelBarcode::Core {

TAREL_ENUM(FormulaNodeKind, Literal, Reference, Call, Negate, Binary)
TAREL_ENUM(FormulaTokenKind, Number, Text, Reference, Identifier, Operator, OpenParen, CloseParen, Comma)

// A node of a parsed formula; immutable and compared by value.
struct FormulaNode {
    virtual ~FormulaNode() = default;
    FormulaNodeKind Kind() const { return kind_; }
    int32_t Position = 0;

protected:
    FormulaNode(FormulaNodeKind kind, int32_t position) : Position(position), kind_(kind) {}

private:
    FormulaNodeKind kind_;
};

using FormulaNodePtr = std::shared_ptr<const FormulaNode>;

struct LiteralNode : FormulaNode {
    static constexpr FormulaNodeKind StaticKind = FormulaNodeKind::Literal;
    LiteralNode(FormulaValue value, int32_t position) : FormulaNode(StaticKind, position), Value(std::move(value)) {}
    FormulaValue Value;
};

struct ReferenceNode : FormulaNode {
    static constexpr FormulaNodeKind StaticKind = FormulaNodeKind::Reference;
    ReferenceNode(QString name, int32_t position) : FormulaNode(StaticKind, position), Name(std::move(name)) {}
    QString Name;
};

struct CallNode : FormulaNode {
    static constexpr FormulaNodeKind StaticKind = FormulaNodeKind::Call;
    CallNode(QString name, std::vector<FormulaNodePtr> arguments, int32_t position)
        : FormulaNode(StaticKind, position),
          Name(std::move(name)),
          Arguments(std::move(arguments))
    {}
    QString Name;  // upper case
    std::vector<FormulaNodePtr> Arguments;
};

struct NegateNode : FormulaNode {
    static constexpr FormulaNodeKind StaticKind = FormulaNodeKind::Negate;
    NegateNode(FormulaNodePtr operand, int32_t position)
        : FormulaNode(StaticKind, position),
          Operand(std::move(operand))
    {}
    FormulaNodePtr Operand;
};

struct BinaryNode : FormulaNode {
    static constexpr FormulaNodeKind StaticKind = FormulaNodeKind::Binary;
    BinaryNode(QString op, FormulaNodePtr left, FormulaNodePtr right, int32_t position)
        : FormulaNode(StaticKind, position),
          Operator(std::move(op)),
          Left(std::move(left)),
          Right(std::move(right))
    {}
    QString Operator;
    FormulaNodePtr Left;
    FormulaNodePtr Right;
};

template <class T>
const T* NodeAs(const FormulaNode* node)
{
    return node && node->Kind() == T::StaticKind ? static_cast<const T*>(node) : nullptr;
}

bool operator==(const FormulaNode& a, const FormulaNode& b);

class FormulaParser {
public:
    using TokenKind = FormulaTokenKind;

    struct Token {
        TokenKind Kind = TokenKind::Number;
        QString Text;
        int32_t Position = 0;
        int32_t Length = 0;
        bool operator==(const Token&) const = default;
    };

    // Deeper nesting (parentheses, signs, arguments, operator chains) is a Syntax error at the
    // token that goes too deep, so that parsing and evaluating never exhaust the stack.
    static constexpr int MaxDepth = 128;

    // Throws FormulaException: Syntax, UnexpectedEnd, UnclosedText or UnclosedReference.
    static FormulaNodePtr Parse(const QString& formula);
    static std::vector<Token> Lex(const QString& formula);
    // The tokens before the first lexical error; never throws a formula error.
    static std::vector<Token> LexPartial(const QString& formula);
    // Referenced names in order of first appearance, each once (case ignored; first spelling kept).
    static QStringList References(const QString& formula);
    // Every reference to oldName (case ignored) becomes "[" + newName + "]"; all else is copied.
    static QString RenameReference(const QString& formula, const QString& oldName, const QString& newName);
};

}  // namespace TarelBarcode::Core
