#pragma once
// The wildcard match of the list filters: * any run, ? one character, # one
// digit, [list], [a-z] ranges and [!list] negation. Works on Unicode
// characters; a malformed pattern matches its characters literally.

#include <QString>

namespace data {

bool Like(const QString& text, const QString& pattern);

// A compiled pattern for filtering many rows with the same pattern.
class LikePattern {
public:
    explicit LikePattern(const QString& pattern);
    bool matches(const QString& text) const;

private:
    struct Token {
        enum Kind { Literal, AnyOne, Digit, AnyRun, Set } kind;
        char32_t ch = 0;
        bool negate = false;
        std::u32string set; // pairs: lo, hi
    };
    std::vector<Token> m_tokens;
    bool tokenMatches(const Token& t, char32_t c) const;
};

} // namespace data
