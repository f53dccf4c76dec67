#pragma once

#include <memory>
#include <string>
#include <vector>

namespace TheTovrik {

// A parsed piece of a connection URL; owns its child tokens.
class Token {
public:
    // Thrown (value kNoName) when a module has no name, or a URL cannot be split into modules.
    enum InvalidToken { kNoName = 0 };

    Token() = default;
    virtual ~Token() = default;
    Token(const Token&) = delete;
    Token& operator=(const Token&) = delete;

    const std::vector<std::unique_ptr<Token>>& GetChildren() const { return children_; }

protected:
    void AddChild(std::unique_ptr<Token> child) { children_.push_back(std::move(child)); }

private:
    std::vector<std::unique_ptr<Token>> children_;
};

// A token with one text; a null text is the empty one.
class StringToken : public Token {
public:
    explicit StringToken(const char* text) : text_(text ? text : "") {}

    const std::string& GetText() const { return text_; }

private:
    std::string text_;
};

} // namespace TheTovrik
