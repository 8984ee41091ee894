/*
 * UTF-8 text helpers on ICU: code-point tests, decoding and encoding, trimming, lowercasing,
 * splitting, and locale-aware comparison and sort keys. Decoding goes through decodeUntil, which
 * reads an ill-formed sequence as U+FFFD, so containsAny, toCodePoints and trim's fallback treat
 * bad bytes alike. The whitespace-and-control set is built once, the collator once per thread, and
 * each falls back to per-code-point tests or byte comparison when ICU cannot make it.
 */
#include "TunnelKit/Text.h"

#include <memory>
#include <unicode/coll.h>
#include <unicode/uchar.h>
#include <unicode/uniset.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace tunnelkit::text {

namespace {

// Decodes `utf8` a code point at a time, an ill-formed sequence as U+FFFD, until `visit` answers
// true; whether it did.
template <class Visit> bool decodeUntil(std::string_view utf8, Visit visit) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
    const auto length = static_cast<int32_t>(utf8.size());
    int32_t i = 0;
    while (i < length) {
        UChar32 c;
        // Advances i past one whole sequence, ill-formed or not, so the loop always ends.
        U8_NEXT_OR_FFFD(bytes, i, length, c);
        if (visit(static_cast<char32_t>(c))) {
            return true;
        }
    }
    return false;
}

} // namespace

// Tab or a space separator (Zs); line breaks are not blanks.
bool isBlank(char32_t c) {
    return c == U'\t' || u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR;
}

bool isWhitespace(char32_t c) {
    return u_isUWhiteSpace(static_cast<UChar32>(c));
}

// LF, CR, VT, FF, NEL, LINE SEPARATOR and PARAGRAPH SEPARATOR.
bool isLineBreak(char32_t c) {
    return c == U'\n' || c == U'\r' || c == U'\v' || c == U'\f' || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isBlankOrLineBreak(char32_t c) {
    if (c == U'\t' || isLineBreak(c)) {
        return true;
    }
    const auto type = u_charType(static_cast<UChar32>(c));
    return type == U_SPACE_SEPARATOR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
}

// Tab and NUL are Cc, and a zero-width joiner is Cf; U+FFFD is in neither category.
bool isControl(char32_t c) {
    const auto type = u_charType(static_cast<UChar32>(c));
    return type == U_CONTROL_CHAR || type == U_FORMAT_CHAR;
}

bool isWellFormedUTF8(std::string_view bytes) {
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const auto length = static_cast<int32_t>(bytes.size());
    int32_t i = 0;
    while (i < length) {
        // ASCII bytes are skipped without decoding; U8_NEXT gives a negative value for an
        // ill-formed sequence.
        if (data[i] < 0x80) {
            ++i;
            continue;
        }
        UChar32 c;
        U8_NEXT(data, i, length, c);
        if (c < 0) {
            return false;
        }
    }
    return true;
}

std::u32string toCodePoints(std::string_view utf8) {
    std::u32string out;
    // The byte count is an upper bound on the number of code points.
    out.reserve(utf8.size());
    decodeUntil(utf8, [&out](char32_t c) {
        out.push_back(c);
        return false;
    });
    return out;
}

void appendCodePoint(std::string& out, char32_t c) {
    uint8_t buffer[4];
    int32_t length = 0;
    UBool failed = false;
    // failed is set for a value UTF-8 cannot hold, such as a surrogate or anything above 0x10FFFF;
    // it is then written as U+FFFD, which always encodes, so the recursion goes one level deep.
    U8_APPEND(buffer, length, 4, static_cast<UChar32>(c), failed);
    if (failed) {
        appendCodePoint(out, 0xFFFD);
        return;
    }
    out.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(length));
}

std::string fromCodePoints(std::u32string_view codePoints) {
    std::string out;
    // One byte per code point, a lower bound.
    out.reserve(codePoints.size());
    for (char32_t c : codePoints) {
        appendCodePoint(out, c);
    }
    return out;
}

bool containsAny(std::string_view utf8, CodePointTest test) {
    return decodeUntil(utf8, test);
}

namespace {

// Null when ICU can't make it.
const icu::UnicodeSet* whitespaceAndControls() {
    static const auto set = [] {
        UErrorCode status = U_ZERO_ERROR;
        auto made =
            std::make_unique<icu::UnicodeSet>(icu::UnicodeString(u"[[:White_Space:][:Cc:][:Cf:]]"), status);
        if (U_FAILURE(status)) {
            return std::unique_ptr<icu::UnicodeSet>();
        }
        // Freezing makes the set read-only.
        made->freeze();
        return made;
    }();
    return set.get();
}

} // namespace

bool containsWhitespaceOrControl(std::string_view utf8) {
    const auto* set = whitespaceAndControls();
    if (!set) {
        return containsAny(utf8, isWhitespace) || containsAny(utf8, isControl);
    }
    // The set reads an ill-formed sequence as U+FFFD, which it does not hold, as containsAny does.
    const auto length = static_cast<int32_t>(utf8.size());
    // The span is the length of the prefix holding no member: for "ab c" it is 2, below 4, so a
    // member is present.
    return set->spanUTF8(utf8.data(), length, USET_SPAN_NOT_CONTAINED) < length;
}

namespace {

// Well-formed UTF-8 encodes back to the very bytes it decodes from: its trimmed part is a slice.
std::string_view trimmedSlice(std::string_view utf8, CodePointTest test) {
    // Called only on well-formed input, so each U8_NEXT and U8_PREV reads a whole code point.
    const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
    const auto length = static_cast<int32_t>(utf8.size());
    int32_t first = 0;
    while (first < length) {
        int32_t next = first;
        UChar32 c;
        U8_NEXT(bytes, next, length, c);
        if (!test(static_cast<char32_t>(c))) {
            break;
        }
        first = next;
    }
    int32_t last = length;
    // The back scan stops at first, so an input made entirely of trimmed characters gives an empty
    // slice: "  ab " with isBlank keeps bytes 2 to 4, "ab".
    while (last > first) {
        int32_t previous = last;
        UChar32 c;
        U8_PREV(bytes, first, previous, c);
        if (!test(static_cast<char32_t>(c))) {
            break;
        }
        last = previous;
    }
    return utf8.substr(static_cast<size_t>(first), static_cast<size_t>(last - first));
}

} // namespace

std::string trim(std::string_view utf8, CodePointTest test) {
    if (isWellFormedUTF8(utf8)) {
        return std::string(trimmedSlice(utf8, test));
    }
    // Ill-formed input is decoded, trimmed per code point and encoded again, so its bad sequences
    // come back as U+FFFD.
    const auto points = toCodePoints(utf8);
    size_t first = 0;
    size_t last = points.size();
    while (first < last && test(points[first])) {
        ++first;
    }
    while (last > first && test(points[last - 1])) {
        --last;
    }
    return fromCodePoints(std::u32string_view(points).substr(first, last - first));
}

std::string lowercased(std::string_view utf8) {
    auto unicode =
        icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    // The root locale applies no language-specific rules, so the result does not depend on the
    // user's locale.
    unicode.toLower(icu::Locale::getRoot());
    std::string out;
    unicode.toUTF8String(out);
    return out;
}

// Only A to Z change; every other byte, including those of multibyte characters, is kept.
std::string asciiLowercased(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

// n separators give n+1 pieces, empty ones kept: "a,,b" gives "a", "", "b", and "" gives one empty
// piece.
std::vector<std::string> split(std::string_view s, char separator) {
    std::vector<std::string> pieces;
    size_t start = 0;
    while (true) {
        const auto end = s.find(separator, start);
        pieces.emplace_back(
            s.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) {
            return pieces;
        }
        start = end + 1;
    }
}

bool startsWith(std::string_view s, std::string_view prefix) {
    // substr clamps, so a string shorter than the prefix compares unequal.
    return s.substr(0, prefix.size()) == prefix;
}

bool endsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

namespace {

// ICU collators must not be shared between threads; each thread keeps its own.
icu::Collator* standardCollator() {
    thread_local std::unique_ptr<icu::Collator> collator = [] {
        // The C locale maps to en_US_POSIX, whose collation orders by code point; use the root
        // order there so that case is still ignored.
        auto locale = icu::Locale::getDefault();
        if (std::string_view(locale.getVariant()) == "POSIX") {
            locale = icu::Locale::getRoot();
        }
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> made(icu::Collator::createInstance(locale, status));
        if (U_FAILURE(status) || !made) {
            status = U_ZERO_ERROR;
            made.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
        }
        if (made) {
            status = U_ZERO_ERROR;
            // Secondary strength ignores case differences but keeps accent differences; numeric
            // collation orders "file2" before "file10".
            made->setStrength(icu::Collator::SECONDARY);
            made->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
        }
        return made;
    }();
    return collator.get();
}

} // namespace

// ICU's result is mapped to -1, 0 or 1; the byte-comparison fallbacks give only a sign.
int localizedStandardCompare(std::string_view a, std::string_view b) {
    auto* collator = standardCollator();
    if (!collator) {
        return a.compare(b);
    }
    UErrorCode status = U_ZERO_ERROR;
    const auto result =
        collator->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                              icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
    if (U_FAILURE(status)) {
        return a.compare(b);
    }
    return result == UCOL_LESS ? -1 : (result == UCOL_GREATER ? 1 : 0);
}

std::string localizedStandardSortKey(std::string_view text) {
    auto* collator = standardCollator();
    if (!collator) {
        // Without a collator the key is the text itself, so keys sort in byte order as compare's
        // fallback does.
        return std::string(text);
    }
    const auto unicode =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    // The first call, with no buffer, returns the length needed, closing zero included; the second
    // fills the key.
    std::string key(static_cast<size_t>(collator->getSortKey(unicode, nullptr, 0)), '\0');
    collator->getSortKey(unicode, reinterpret_cast<uint8_t*>(key.data()), static_cast<int32_t>(key.size()));
    // Without its closing zero byte, so that a key compares as the bytes it holds.
    if (!key.empty()) {
        key.pop_back();
    }
    return key;
}

} // namespace tunnelkit::text
