#include "core/convert/replace_rules.h"

#include <utility>

#include "core/convert/line_matcher.h"

namespace rowsmith {

ReplaceRuleError::ReplaceRuleError(Kind kind, std::size_t rule, std::string message,
                                   std::size_t byteOffset, std::string detail)
    : Error(message), kind_(kind), rule_(rule), byteOffset_(byteOffset),
      detail_(std::move(detail)) {}

void CheckReplaceRules(std::span<const ReplaceRule> rules, Encoding held) {
    for (std::size_t i = 0; i < rules.size(); ++i) {
        const ReplaceRule& rule = rules[i];
        const std::string number = std::to_string(i + 1);
        if (!rule.regex && rule.from.empty())
            throw ReplaceRuleError(ReplaceRuleError::Kind::EmptyText, i,
                                   "置換 " + number + " の検索する文字列が空です。");
        if (rule.regex) {
            try {
                LineMatcher check(MatchRule{MatchKind::RegularExpression, rule.from, false},
                                  Encoding::Utf8);
            } catch (const PatternError& e) {
                throw ReplaceRuleError(ReplaceRuleError::Kind::BadPattern, i,
                                       "置換 " + number + ": " + e.what(), e.byteOffset(),
                                       e.reason());
            }
        }
        const std::string character = FirstUnencodable(held, rule.to);
        if (!character.empty())
            throw ReplaceRuleError(ReplaceRuleError::Kind::NotInEncoding, i,
                                   "置換 " + number + " の置換後の文字列「" + rule.to + "」には " +
                                       std::string(EncodingName(held)) + " で表せない文字「" +
                                       character + "」があります。",
                                   0, character);
    }
}

} // namespace rowsmith
